// Language files beside the program come first, then those the package installs in ../share/kavelora.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "i18n/language.h"
#include "i18n/language_folders.h"
#include "tests/support/testutil.h"

namespace kavelora {
namespace {

// A trailing slash is kept in the first entry as given, and the share path is built from the
// parent without a doubled slash: "/opt/k/bin/" gives "/opt/k/share/kavelora".
TEST(LanguageFolders, BesideTheProgramThenShare) {
    EXPECT_EQ(languageSearchFolders("/usr/bin"), (std::vector<std::string>{"/usr/bin", "/usr/share/kavelora"}));
    EXPECT_EQ(languageSearchFolders("/opt/k/bin/"), (std::vector<std::string>{"/opt/k/bin/", "/opt/k/share/kavelora"}));
}

// An installed tree: bin/ with one file of its own and one that shadows share/kavelora's.
class InstalledTree : public testing::Test {
protected:
    test::TempDir root;
    // bin and share are built from root, so root must stay declared above them, because members
    // are initialised in declaration order.
    std::string bin = root.file("bin");
    std::string share = root.file("share/kavelora");
    void SetUp() override {
        ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
        // share is made before share/kavelora because mkdir does not create missing parent
        // folders.
        ASSERT_EQ(::mkdir(root.file("share").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(share.c_str(), 0755), 0);
        // KaveloraNL.lng stands in both folders with a different header and entry 1, so each
        // result shows which copy was read. XX is only in bin and DE only in share.
        test::writeBytes(bin + "/KaveloraNL.lng", "<NL>Beside\r\n<01>Naast\r\n");
        test::writeBytes(bin + "/KaveloraXX.lng", "<XX>Own\r\n<01>Eigen\r\n");
        test::writeBytes(share + "/KaveloraNL.lng", "<NL>Shared\r\n<01>Gedeeld\r\n");
        test::writeBytes(share + "/KaveloraDE.lng", "<DE>Deutsch\r\n<01>Datei\r\n");
    }
    // Loads the named file into a fresh table with bin as the program folder and returns entry 1,
    // the first menu caption.
    std::string firstMenu(const std::string& language) {
        TextTable table;
        loadLanguageTable(table, bin, language);
        return table[1];
    }
};

TEST_F(InstalledTree, ANameInBothIsListedOnceFromBesideTheProgram) {
    std::vector<std::string> texts;
    // The listing order is not part of the check, so the texts are sorted before comparing.
    for (const auto& item : listLanguageFiles(languageSearchFolders(bin))) texts.push_back(item.text);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Beside - KaveloraNL.lng", "Deutsch - KaveloraDE.lng", "Own - KaveloraXX.lng"}));
}

TEST_F(InstalledTree, TableLoadsFromTheFirstFolderThatHasTheFile) {
    EXPECT_EQ(firstMenu("KaveloraNL.lng"), "Naast");
    EXPECT_EQ(firstMenu("KaveloraDE.lng"), "Datei");
    EXPECT_EQ(firstMenu("KaveloraXX.lng"), "Eigen");
    EXPECT_EQ(firstMenu("KaveloraFR.lng"), "File");  // nowhere: the built-in text stays
    // A name carrying a path is not followed, even though ../share/kavelora/KaveloraDE.lng exists
    // relative to bin.
    EXPECT_EQ(findLanguageFile(languageSearchFolders(bin), "../share/kavelora/KaveloraDE.lng"), "");
}

// A null pointer in lcAll, lcMessages or lang is passed on as an unset variable.
struct LocaleCase {
    const char* name;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::string expected;
};

class LocaleLanguage : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleLanguage, FirstNonEmptyOfLcAllLcMessagesLang) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(languageNameForLocale(c.lcAll, c.lcMessages, c.lang), c.expected);
}

// A locale's language code gives "Kavelora", the code in upper case and ".lng", with country,
// codeset and modifier dropped. C, POSIX, English, three-letter codes and a value such as a path
// give the empty name, which means the built-in English.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleLanguage,
    testing::Values(LocaleCase{"langOnly", nullptr, nullptr, "de_DE.UTF-8", "KaveloraDE.lng"},
                    LocaleCase{"languageAlone", nullptr, nullptr, "fr", "KaveloraFR.lng"},
                    LocaleCase{"modifier", nullptr, nullptr, "nl_BE@euro", "KaveloraNL.lng"},
                    LocaleCase{"codesetOnly", nullptr, nullptr, "es.UTF-8", "KaveloraES.lng"},
                    LocaleCase{"lcMessagesOverLang", nullptr, "es_ES.UTF-8", "de_DE.UTF-8", "KaveloraES.lng"},
                    LocaleCase{"lcAllOverAll", "fr_CA.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", "KaveloraFR.lng"},
                    LocaleCase{"emptyCountsAsUnset", "", "", "nl_NL.UTF-8", "KaveloraNL.lng"},
                    LocaleCase{"cLocaleOverLang", "C", nullptr, "de_DE.UTF-8", ""},
                    LocaleCase{"posix", nullptr, nullptr, "POSIX", ""},
                    LocaleCase{"cUtf8", nullptr, nullptr, "C.UTF-8", ""},
                    LocaleCase{"englishIsBuiltIn", nullptr, nullptr, "en_GB.UTF-8", ""},
                    LocaleCase{"threeLetters", nullptr, nullptr, "fil_PH.UTF-8", ""},
                    LocaleCase{"noPathOut", nullptr, nullptr, "../../etc/passwd", ""},
                    LocaleCase{"nothingSet", nullptr, nullptr, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The first start takes the locale's file from wherever the program finds language files, and English
// when there is none for the locale.
TEST_F(InstalledTree, FirstStartTakesTheLocalesLanguageWhenAFileExists) {
    // LANG is saved so it can be restored at the end. LC_ALL and LC_MESSAGES are cleared because
    // either would take precedence over LANG in every case below.
    const char* before = std::getenv("LANG");
    const std::string saved = before ? before : "";
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"de_DE.UTF-8", "KaveloraDE.lng"},  // in share/kavelora
        {"nl_NL.UTF-8", "KaveloraNL.lng"},  // beside the program
        {"fr_FR.UTF-8", ""},                // no file: English
        {"en_US.UTF-8", ""},
        {"C.UTF-8", ""},
    };
    for (const auto& [lang, expected] : cases) {
        ::setenv("LANG", lang, 1);
        EXPECT_EQ(firstStartLanguage(languageSearchFolders(bin)), expected) << lang;
    }
    ::setenv("LC_MESSAGES", "de_AT.UTF-8", 1);
    // LANG still holds C.UTF-8 from the last case, so the German result can only come from
    // LC_MESSAGES overriding it.
    EXPECT_EQ(firstStartLanguage(languageSearchFolders(bin)), "KaveloraDE.lng");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
    // With no locale variable set at all, the first start falls back to the empty name, which is
    // English.
    EXPECT_EQ(firstStartLanguage(languageSearchFolders(bin)), "");
    if (before) ::setenv("LANG", saved.c_str(), 1);
}

}  // namespace
}  // namespace kavelora
