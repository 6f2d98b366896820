/*
 * Starts the program: --version and --help are answered before Qt starts, then Qt takes its own
 * options from the arguments and the rest become paths for the main window. An unknown option ends
 * the program with status 2 before any window appears. The session state and the main window live
 * on main's stack for as long as the event loop runs.
 */
#include <QApplication>
#include <QMenuBar>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "core/fileio.h"
#include "kavelora_version.h"
#include "session/declararties.h"
#include "ui/hoofdscherm.h"
#include "ui/icons.h"
#include "ui/mnemonics.h"

namespace {

const char* const HelpText =
    "Usage: kavelora [PATH...]\n"
    "Puts JPEG photos in order and corrects their capture timestamps.\n"
    "\n"
    "  PATH        a folder: listed in the file panel; a photo: its folder is listed and the photo\n"
    "              shown (further photos of that folder are selected)\n"
    "  --help      show this text and end\n"
    "  --version   show the program's name and version and end\n"
    "\n"
    "Qt's own options, such as -platform or -style, are taken as well.\n"
    "kavelora-cli does the same work without a window; see kavelora(1) and kavelora-cli(1).\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts: neither needs a window system.
    for (int i = 1; i < argc; ++i) {
        // Only arguments before "--" are checked here, so a file named "--help" after it is still
        // opened as a path.
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kavelora %s\n", kavelora::ProgramVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HelpText, stdout);
            return 0;
        }
    }

    QApplication app(argc, argv);
    // What Qt left: the paths, after "--" also those that start with "-".
    QStringList paths;
    // Goes false at the first "--", which is dropped; every later argument is a path, even "-x" or
    // a second "--". For example, "a -- -b" gives the paths a and -b.
    bool options = true;
    for (const QString& arg : QCoreApplication::arguments().mid(1)) {
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.startsWith('-')) {
            std::fprintf(stderr, "kavelora: unknown option '%s'\nTry 'kavelora --help'.\n", qPrintable(arg));
            return 2;
        } else {
            paths << arg;
        }
    }

    QApplication::setWindowIcon(kavelora::windowIcon());
    QGuiApplication::setDesktopFileName("kavelora");
    kavelora::Declararties state;
    state.ProgramFolder = kavelora::executableFolder();
    hoofdscherm window(state);
    window.show();
    window.openPaths(paths);
    // Installation check: start as usual, print the menu bar's captions (without their keyboard letters), then close as the user would.
    if (qEnvironmentVariableIsSet("KAVELORA_EXIT_AFTER_START"))
        QTimer::singleShot(0, &window, [&window] {
            // A zero-delay timer fires only once app.exec() runs, so the window has been shown and
            // its paths opened before the captions are printed.
            for (const QAction* menu : window.menuBar()->actions()) std::printf("%s\n", qPrintable(withoutMnemonic(menu->text())));
            std::fflush(stdout);
            window.close();
        });
    return app.exec();
}
