#include <QApplication>

#include "core/declararties.h"
#include "core/fileio.h"
#include "ui/hoofdscherm.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kavelora::Declararties state;
    state.ProgramFolder = kavelora::executableFolder();
    hoofdscherm window(state);
    window.show();
    return app.exec();
}
