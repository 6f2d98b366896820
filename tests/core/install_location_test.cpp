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

}  // namespace
}  // namespace kavelora
