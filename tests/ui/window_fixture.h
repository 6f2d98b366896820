// What every main-window test starts from: a configuration folder of the test program's own, a fresh
// program folder and state for each test, and the window on them, shown; with the ways the tests reach
// its controls by their object names.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QtTest>
#include <memory>

#include "session/declararties.h"
#include "tests/support/testutil.h"
#include "tests/ui/modal_helpers.h"
#include "ui/filepanel.h"
#include "ui/folderbrowser.h"
#include "ui/hoofdscherm.h"

namespace kavelora::test {

class WindowFixture : public QObject {
protected:
    std::unique_ptr<TempDir> programDir;
    std::unique_ptr<Declararties> s;
    std::unique_ptr<hoofdscherm> w;
    bool ended = false;  // "End program" was chosen
    std::unique_ptr<QTimer> modalWatch;

    // Once per test program, so that no test reads or writes the user's settings or thumbnails.
    static void useOwnConfigFolder() {
        static TempDir config, cache;
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.path()));
    }
    // Before each test.
    void openWindow() {
        programDir = std::make_unique<TempDir>();
        reopenWindow();
    }
    // A new state and window on the same program folder, as the program finds them when started again.
    void reopenWindow() {
        modalWatch.reset();
        w.reset();
        s = std::make_unique<Declararties>();
        s->ProgramFolder = programDir->path();
        w = std::make_unique<hoofdscherm>(*s);
        ended = false;
        w->setEndProgram([this] { ended = true; });
        w->show();
        watchForUnansweredBoxes();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    // A modal box that no test step answers would hold its test until the run's time-out, with nothing
    // said: after 20 s it is named on stderr and closed, and the test goes on to fail where it is.
    void watchForUnansweredBoxes() {
        modalWatch = std::make_unique<QTimer>();
        auto since = std::make_shared<QPointer<QWidget>>();
        auto seconds = std::make_shared<int>(0);
        QObject::connect(modalWatch.get(), &QTimer::timeout, [since, seconds] {
            QWidget* open = QApplication::activeModalWidget();
            if (open == nullptr || open != since->data()) {
                *since = open;
                *seconds = 0;
                return;
            }
            if (++*seconds < 20) return;
            auto* box = qobject_cast<QMessageBox*>(open);
            qWarning("closing a modal %s \"%s\" that nothing answered for 20 s: %s", open->metaObject()->className(),
                     qPrintable(open->objectName()), box ? qPrintable(box->text()) : "");
            *seconds = 0;
            open->close();
        });
        modalWatch->start(1000);
    }
    // After each test.
    void closeWindow() {
        deletePendingPollers();
        modalWatch.reset();
        w.reset();
        s.reset();
        programDir.reset();
    }

    template <typename T>
    T* child(const char* name) { return childOf<T>(w.get(), name); }
    QAction* action(const char* name) { return childOf<QAction>(w->menuBar(), name); }
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    QListWidget* files() { return child<QListWidget>("File1"); }
    // A folder is listed beside the typing; waits until File1 shows the folder typed last.
    void waitForFileList() { QTRY_VERIFY(!w->findChild<FilePanel*>()->listingInHand()); }
    // Types the photo folder into FolderBrowser1 as the user would, and waits for its list.
    void typeFolder(const QString& folder) {
        QLineEdit* box = child<FolderBrowser>("FolderBrowser1")->txtFolder();
        box->clear();
        QTest::keyClicks(box, folder);
        waitForFileList();
    }
    void typeFolder(const std::string& folder) { typeFolder(QString::fromStdString(folder)); }
    QListView* list() { return child<QListView>("sortlijst"); }
};

}  // namespace kavelora::test
