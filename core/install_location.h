// Where the program runs from, and what that allows. Installed by the package (or anywhere else under
// /usr) the program writes nothing beside itself, so removing the package leaves nothing behind: its
// settings go to the user's configuration folder. Run from a build folder or a folder of its own, it
// keeps them beside itself as designed.
#pragma once

#include <string>

namespace kavelora {

// True when programFolder lies under /usr ("/usr" itself included), after "." and ".." are resolved.
bool isSystemInstall(const std::string& programFolder);

}  // namespace kavelora
