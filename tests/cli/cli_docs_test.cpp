// The manual pages and the bash completion name every verb and option the programs' own --help names,
// and nothing they do not: the lists come from running the programs, so a verb or option added to the
// help text without its manual entry and completion fails here.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/testutil.h"

namespace kavelora::test {
namespace {

using Names = std::set<std::string>;

const std::string SourceDir = KAVELORA_SOURCE_DIR;
const char* const BashCompletion = "/usr/share/bash-completion/bash_completion";

// Every "--word" a text names ("--" alone, the end of the options, is none).
Names longOptions(const std::string& text) {
    Names found;
    static const std::regex option(R"(--[a-z][a-z0-9-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// A manual page's source with roff's "\-" as the "-" it prints.
std::string manText(const std::string& page) {
    std::string text = readBytes(SourceDir + "/data/man/" + page);
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// What kavelora-cli's help says: its verbs (the words after "kavelora-cli" on its usage lines), the
// options each verb's usage line and "VERB --help" (where a verb has one) name, and every option the
// texts name at all.
struct CliHelp {
    Names verbs;
    std::map<std::string, Names> optionsOf;
    Names options;
};

CliHelp cliHelp() {
    CliHelp help;
    const RunResult r = runCli({"--help"});
    EXPECT_EQ(r.status, 0);
    help.options = longOptions(r.out);
    static const std::regex usage(R"(^\s+kavelora-cli ([a-z][a-z-]*)(.*)$)");
    std::size_t start = 0;
    for (std::size_t nl; (nl = r.out.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = r.out.substr(start, nl - start);
        std::smatch m;
        if (!std::regex_match(line, m, usage)) continue;
        help.verbs.insert(m[1]);
        for (const std::string& o : longOptions(m[2])) help.optionsOf[m[1]].insert(o);
    }
    // A verb's own help, run in an empty folder so that a verb without one cannot leave a file behind.
    TempDir scratch;
    for (const std::string& verb : help.verbs) {
        const RunResult own = run({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" \"$3\" --help", "sh", scratch.path(),
                                   KAVELORA_CLI, verb});
        if (own.status != 0) continue;
        for (const std::string& o : longOptions(own.out)) {
            if (o == "--help") continue;
            help.optionsOf[verb].insert(o);
            help.options.insert(o);
        }
    }
    return help;
}

// What the completion offers for the words typed so far, the last being the one completed.
std::vector<std::string> complete(const std::vector<std::string>& words) {
    std::string script = "source " + std::string(BashCompletion) + "; source '" + SourceDir +
                         "/data/completion/kavelora-cli'; COMP_WORDS=(";
    for (const std::string& w : words) script += " '" + w + "'";
    script += " ); COMP_CWORD=" + std::to_string(words.size() - 1) +
              "; COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}; COMPREPLY=();"
              " _kavelora_cli kavelora-cli \"${COMP_WORDS[-1]}\" \"${COMP_WORDS[-2]}\";"
              " printf '%s\\n' \"${COMPREPLY[@]}\"";
    TempDir empty;
    const RunResult r = run({"/bin/bash", "-c", "cd \"$1\" && eval \"$2\"", "bash", empty.path(), script});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> offered;
    std::size_t start = 0;
    for (std::size_t nl; (nl = r.out.find('\n', start)) != std::string::npos; start = nl + 1)
        if (nl > start) offered.push_back(r.out.substr(start, nl - start));
    return offered;
}

// The options completed after a verb: "--" typed at the verb's first argument and after one or two
// others (some options have their place after the project file).
Names completedOptions(const std::string& verb) {
    Names offered;
    std::vector<std::string> words{"kavelora-cli", verb};
    for (const char* before : {"", "a.kvo", "1"}) {
        if (*before) words.push_back(before);
        words.push_back("--");
        for (const std::string& o : complete(words)) offered.insert(o);
        words.pop_back();
    }
    return offered;
}

TEST(CliDocs, ManualPageNamesEveryVerbAndOptionOfTheHelp) {
    const CliHelp help = cliHelp();
    ASSERT_GE(help.verbs.size(), 9u) << "the usage lines were not found";
    const std::string man = manText("kavelora-cli.1.in");
    for (const std::string& verb : help.verbs) {
        // In the synopsis, and as an entry of its own under COMMANDS.
        EXPECT_NE(man.find("\n.B kavelora-cli " + verb + "\n"), std::string::npos) << verb << " not in the synopsis";
        EXPECT_TRUE(std::regex_search(man, std::regex("\n\\.BI? " + verb + "( |\n)"))) << verb << " has no entry";
    }
    for (const std::string& option : help.options)
        EXPECT_NE(man.find(option), std::string::npos) << option << " not in kavelora-cli(1)";

    // And nothing the help no longer knows.
    static const std::regex synopsisVerb("\n\\.B kavelora-cli ([a-z][a-z-]*)\n");
    for (auto it = std::sregex_iterator(man.begin(), man.end(), synopsisVerb); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(help.verbs.count((*it)[1])) << (*it)[1] << " is in kavelora-cli(1) but not in --help";
    for (const std::string& option : longOptions(man))
        EXPECT_TRUE(help.options.count(option)) << option << " is in kavelora-cli(1) but not in --help";
}

TEST(CliDocs, CompletionOffersEveryVerbAndOptionOfTheHelp) {
    if (!exists(BashCompletion)) GTEST_SKIP() << "bash-completion not installed";
    const CliHelp help = cliHelp();
    Names verbs;
    for (const std::string& v : complete({"kavelora-cli", ""})) verbs.insert(v);
    Names expected = help.verbs;
    expected.insert({"--help", "--version"});
    EXPECT_EQ(verbs, expected);

    Names offered;
    for (const std::string& verb : help.verbs) {
        const Names own = completedOptions(verb);
        for (const std::string& option : help.optionsOf.count(verb) ? help.optionsOf.at(verb) : Names{})
            EXPECT_TRUE(own.count(option)) << option << " not completed after " << verb;
        offered.insert(own.begin(), own.end());
    }
    offered.insert({"--help", "--version"});
    // Every option the help names is offered after some verb, and no option the help does not name.
    EXPECT_EQ(offered, help.options);
}

// The window program's options, from its own --help, in kavelora(1).
TEST(CliDocs, WindowProgramsManualPageNamesItsOptions) {
#ifndef KAVELORA_GUI
    GTEST_SKIP() << "the window program is not built here";
#else
    const RunResult r = run({KAVELORA_GUI, "--help"});
    ASSERT_EQ(r.status, 0);
    const std::string man = manText("kavelora.1.in");
    Names options = longOptions(r.out);
    EXPECT_TRUE(options.count("--version"));
    for (const std::string& option : options)
        EXPECT_NE(man.find(option), std::string::npos) << option << " not in kavelora(1)";
    for (const std::string& option : longOptions(man))
        EXPECT_TRUE(options.count(option)) << option << " is in kavelora(1) but not in kavelora --help";
#endif
}

}  // namespace
}  // namespace kavelora::test
