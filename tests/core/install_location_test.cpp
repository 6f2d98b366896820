// Which folders count as an installed program's: /usr and everything under it.
#include <gtest/gtest.h>

#include "core/install_location.h"
#include "tests/support/testutil.h"

namespace kavelora {
namespace {

TEST(InstallLocation, UnderUsrIsASystemInstall) {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/usr", "/usr/", "/usr/./bin", "/usr/games/../bin"})
        EXPECT_TRUE(isSystemInstall(folder)) << folder;
    for (const char* folder : {"/home/ann/kavelora/build", "/opt/kavelora/bin", "/usrx/bin", "/usr/../home/ann/bin",
                               "usr/bin", "", "/"})
        EXPECT_FALSE(isSystemInstall(folder)) << folder;
}

// An installed program links only its own prefix's README; one run from a build folder, wherever that
// lies, also the checkout above it and the one it was built from.
TEST(InstallLocation, AboutPageCandidates) {
    using Pages = std::vector<std::string>;
    EXPECT_EQ(aboutPageCandidates("/usr/bin", "/home/ann/kavelora"), Pages{"/usr/share/doc/kavelora/README.md"});
    EXPECT_EQ(aboutPageCandidates("/home/ann/kavelora/build", "/home/ann/kavelora"),
              (Pages{"/home/ann/kavelora/share/doc/kavelora/README.md", "/home/ann/kavelora/README.md",
                     "/home/ann/kavelora/README.md"}));
    EXPECT_EQ(aboutPageCandidates("/tmp/build-asan", "/home/ann/kavelora"),
              (Pages{"/tmp/share/doc/kavelora/README.md", "/tmp/README.md", "/home/ann/kavelora/README.md"}));
    EXPECT_EQ(aboutPageCandidates("/opt/kavelora/bin", ""),
              (Pages{"/opt/kavelora/share/doc/kavelora/README.md", "/opt/kavelora/README.md"}));
}

}  // namespace
}  // namespace kavelora
