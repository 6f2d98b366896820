// Where the program runs from, and what that allows. Installed by the package (or anywhere else under
// /usr) the program writes nothing beside itself, so removing the package leaves nothing behind: its
// settings go to the user's configuration folder. Run from a build folder or a folder of its own, it
// keeps them beside itself as designed.
#pragma once

#include <string>
#include <vector>

namespace kavelora {

// True when programFolder lies under /usr ("/usr" itself included), after "." and ".." are resolved.
bool isSystemInstall(const std::string& programFolder);

// Where the page about the program (its README) may lie, most fitting first: beside an installed
// program <prefix>/share/doc/kavelora/README.md; for a program run from a build folder, also the
// checkout one folder up and the checkout it was built from (sourceFolder, empty when unknown), as a
// build folder may lie anywhere. An installed program never looks outside its prefix.
std::vector<std::string> aboutPageCandidates(const std::string& programFolder, const std::string& sourceFolder);

}  // namespace kavelora
