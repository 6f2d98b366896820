// Language files beside the program come first, then those the package installs in ../share/kavelora.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "i18n/language.h"
#include "i18n/language_folders.h"
#include "tests/support/testutil.h"

namespace kavelora {
namespace {

TEST(LanguageFolders, BesideTheProgramThenShare) {
    EXPECT_EQ(languageSearchFolders("/usr/bin"), (std::vector<std::string>{"/usr/bin", "/usr/share/kavelora"}));
    EXPECT_EQ(languageSearchFolders("/opt/k/bin/"), (std::vector<std::string>{"/opt/k/bin/", "/opt/k/share/kavelora"}));
}

// An installed tree: bin/ with one file of its own and one that shadows share/kavelora's.
class InstalledTree : public testing::Test {
protected:
    test::TempDir root;
    std::string bin = root.file("bin");
    std::string share = root.file("share/kavelora");
    void SetUp() override {
        ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(root.file("share").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(share.c_str(), 0755), 0);
        test::writeBytes(bin + "/KaveloraNL.lng", "<NL>Beside\r\n<01>Naast\r\n");
        test::writeBytes(bin + "/KaveloraXX.lng", "<XX>Own\r\n<01>Eigen\r\n");
        test::writeBytes(share + "/KaveloraNL.lng", "<NL>Shared\r\n<01>Gedeeld\r\n");
        test::writeBytes(share + "/KaveloraDE.lng", "<DE>Deutsch\r\n<01>Datei\r\n");
    }
    std::string firstMenu(const std::string& language) {
        TextTable table;
        loadLanguageTable(table, bin, language);
        return table[1];
    }
};

TEST_F(InstalledTree, ANameInBothIsListedOnceFromBesideTheProgram) {
    std::vector<std::string> texts;
    for (const auto& item : listLanguageFiles(languageSearchFolders(bin))) texts.push_back(item.text);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Beside - KaveloraNL.lng", "Deutsch - KaveloraDE.lng", "Own - KaveloraXX.lng"}));
}

TEST_F(InstalledTree, TableLoadsFromTheFirstFolderThatHasTheFile) {
    EXPECT_EQ(firstMenu("KaveloraNL.lng"), "Naast");
    EXPECT_EQ(firstMenu("KaveloraDE.lng"), "Datei");
    EXPECT_EQ(firstMenu("KaveloraXX.lng"), "Eigen");
    EXPECT_EQ(firstMenu("KaveloraFR.lng"), "File");  // nowhere: the built-in text stays
    EXPECT_EQ(findLanguageFile(languageSearchFolders(bin), "../share/kavelora/KaveloraDE.lng"), "");
}

}  // namespace
}  // namespace kavelora
