#include <QApplication>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>

#include "core/declararties.h"
#include "core/fileio.h"
#include "ui/hoofdscherm.h"
#include "ui/icons.h"
#include "ui/mnemonics.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(kavelora::windowIcon());
    QGuiApplication::setDesktopFileName("kavelora");
    kavelora::Declararties state;
    state.ProgramFolder = kavelora::executableFolder();
    hoofdscherm window(state);
    window.show();
    // Installation check: start as usual, print the menu bar's captions (without their keyboard letters), then close as the user would.
    if (qEnvironmentVariableIsSet("KAVELORA_EXIT_AFTER_START"))
        QTimer::singleShot(0, &window, [&window] {
            for (const QAction* menu : window.menuBar()->actions()) std::printf("%s\n", qPrintable(withoutMnemonic(menu->text())));
            std::fflush(stdout);
            window.close();
        });
    return app.exec();
}
