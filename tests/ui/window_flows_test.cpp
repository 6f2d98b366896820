// Flows of the main window driven as a user drives them: typing a folder while a slow disk lists it,
// the file dialogs' completion popup, the message in the grey strip after saving and exporting, the
// slide show full screen and the large view's arrow keys. CTest runs it offscreen and under Xvfb with
// openbox, where typing goes through the X server (xdotool) and full screen is the window manager's.
#include <QAccessible>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"
#include "tests/ui/window_fixture.h"
#include "ui/filepanel.h"
#include "ui/folderbrowser.h"
#include "ui/fprogress.h"
#include "ui/toonfotogroot.h"

using namespace kavelora::test;

namespace {

bool underWindowManager() { return QGuiApplication::platformName() == "xcb"; }

ExifImage photoAt(const char* original) {
    ExifImage img;
    img.original = std::string(original);
    img.digitized = std::string(original);
    return img;
}

// The accessibility events the window sends, as a screen reader's bridge would receive them.
struct AccessibleEvents {
    static inline std::vector<std::pair<QObject*, QAccessible::Event>> seen;
    static void record(QAccessibleEvent* event) { seen.emplace_back(event->object(), event->type()); }
};

}  // namespace

class WindowFlowsTest : public WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> photos;

    FilePanel* filePanel() { return w->findChild<FilePanel*>(); }
    QLineEdit* folderBox() { return child<FolderBrowser>("FolderBrowser1")->txtFolder(); }
    QLabel* strip() { return child<QLabel>("bodeml"); }

    void writePhoto(const std::string& path, const char* date) { writeBytes(path, buildJpeg(photoAt(date)).bytes); }

    void activate() {
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        QTRY_VERIFY(w->isActiveWindow());
    }
    // Types text into the widget with focus: through the X server where there is one (the keys queue
    // there while the program is busy, as a user's do), else posted all at once to the event queue.
    void typeFast(QWidget* target, const QString& text) {
        if (underWindowManager() && !QStandardPaths::findExecutable("xdotool").isEmpty()) {
            activate();
            target->setFocus();
            QTRY_VERIFY(target->hasFocus());
            QProcess xdotool;
            xdotool.start("xdotool", {"type", "--delay", "12", "--", text});
            QVERIFY(xdotool.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 30000);
            return;
        }
        for (const QChar c : text) {
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c)));
        }
    }
    void addAll(const std::string& folder) {
        typeFolder(folder);
        click("allesselecteren");
        click("Toevoegen");
    }
    // The strip shows message, and a screen reader hears it: the strip's accessible name is the message,
    // and its change was announced.
    void stripSays(const QString& message) {
        QCOMPARE(strip()->text(), message);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(strip());
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), message);
        QCOMPARE(read->text(QAccessible::Description), message);
        // The change is sent only while a screen reader's bridge is active (not on the offscreen platform).
        if (!QAccessible::isActive()) return;
        bool announced = false;
        for (const auto& [object, type] : AccessibleEvents::seen)
            announced |= object == strip() && type == QAccessible::NameChanged;
        QVERIFY(announced);
    }

private slots:
    void initTestCase() { useOwnConfigFolder(); }
    void init() {
        photos = std::make_unique<TempDir>();
        openWindow();
        AccessibleEvents::seen.clear();
        QAccessible::installUpdateHandler(&AccessibleEvents::record);
    }
    void cleanup() {
        QAccessible::installUpdateHandler(nullptr);
        closeWindow();
        photos.reset();
    }

    // Options that cannot be written anywhere (the program's folder and the configuration folder both
    // lie under a plain file, which no user can get past) are said in the strip, not dropped in silence.
    void aSettingThatCannotBeSavedIsSaid() {
        const std::string blocker = photos->file("blocker");
        writeBytes(blocker, "a plain file");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(blocker));
        s->ProgramFolder = blocker + "/program";
        action("thumbnails")->trigger();
        qputenv("XDG_CONFIG_HOME", config);
        QCOMPARE(strip()->text(), QString("The settings could not be saved"));
        QCOMPARE(strip()->accessibleName(), strip()->text());
    }

    // A folder that takes a quarter of a second to list: every letter typed meanwhile reaches the folder
    // box, each new letter cancels the listing in hand, and the list shows the folder finally typed.
    void typingGoesOnWhileAFolderIsListed() {
        const std::string folder = photos->file("trip-2021");
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        writePhoto(folder + "/a.jpg", "2021:07:01 10:00:00");
        writePhoto(folder + "/b.jpg", "2021:07:01 11:00:00");
        auto ended = std::make_shared<std::vector<std::string>>();  // listings that ran to their end
        auto mutex = std::make_shared<std::mutex>();
        filePanel()->setLister([ended, mutex](const std::string& f, const kavelora::WorkControl& c) {
            for (int i = 0; i < 50; ++i) {
                if (c.cancelled()) return std::vector<FileListName>{};
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            {
                std::lock_guard<std::mutex> lock(*mutex);
                ended->push_back(f);
            }
            return listFileNames(f, c);
        });

        QTest::keyClicks(folderBox(), QString::fromStdString(photos->path()));  // a first slow listing in hand
        const QString rest = "/trip-2021";
        typeFast(folderBox(), rest);
        QTRY_COMPARE_WITH_TIMEOUT(folderBox()->text(), QString::fromStdString(folder), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!filePanel()->listingInHand(), 5000);
        QCOMPARE(files()->count(), 2);
        QCOMPARE(files()->item(0)->text(), QString("a.jpg"));
        {
            std::lock_guard<std::mutex> lock(*mutex);
            QCOMPARE(ended->back(), folder);
            QVERIFY2(ended->size() <= 3, "listings of folders no longer asked for ran to their end");
        }

        // "Select all" pressed while the names are still coming selects them once they are there, and
        // "<<< Add" waits for them.
        folderBox()->setText(QString::fromStdString(photos->path()));
        folderBox()->setText(QString::fromStdString(folder));
        QVERIFY(filePanel()->listingInHand());
        click("allesselecteren");
        click("Toevoegen");
        QCOMPARE(s->project.EntryCount(), 2);
    }

    // Enter on a name the completion popup offers accepts the dialog and closes the popup with it, so
    // the next click reaches the window.
    void fileDialogsCloseTheirCompletionPopup_data() {
        QTest::addColumn<bool>("folderPicker");
        QTest::newRow("project file") << false;
        QTest::newRow("folder picker") << true;
    }
    void fileDialogsCloseTheirCompletionPopup() {
        QFETCH(bool, folderPicker);
        QVERIFY(QDir().mkpath(QString::fromStdString(photos->file("trip-a"))));
        QVERIFY(QDir().mkpath(QString::fromStdString(photos->file("trip-b"))));
        writeBytes(photos->file("trip1.kvo"), "");
        writeBytes(photos->file("trip2.kvo"), "");
        bool popupOpened = false;
        whenShown<QFileDialog>([&](QFileDialog* d) {
            auto closeOnFailure = qScopeGuard([d] { if (d->isVisible()) d->reject(); });
            d->setDirectory(QString::fromStdString(photos->path()));
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            // Typed once the dialog has read the folder, as a user's typing usually is.
            auto* model = d->findChild<QFileSystemModel*>();
            QTRY_VERIFY(model && model->rowCount(model->index(d->directory().absolutePath())) > 0);
            // The completion follows the keys only in a line edit that has the focus of an active window.
            d->activateWindow();
            QApplication::setActiveWindow(d);
            name->setFocus();
            QTRY_VERIFY(name->hasFocus());
            name->clear();
            QTest::keyClicks(name, QString::fromStdString(photos->path()) + (folderPicker ? "/trip-a" : "/trip"));
            QCompleter* completer = name->completer();
            QTRY_VERIFY_WITH_TIMEOUT(completer && completer->popup()->isVisible(), 5000);
            popupOpened = true;
            QWidget* keys = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : name;
            QTest::keyClick(keys, Qt::Key_Return);
        });
        if (folderPicker)
            QTest::mouseClick(child<FolderBrowser>("FolderBrowser1")->cmdBrowse(), Qt::LeftButton);
        else
            action("saveproject")->trigger();
        QVERIFY(popupOpened);
        QVERIFY(!QApplication::activePopupWidget());
        for (QCompleter* completer : w->findChildren<QCompleter*>()) QVERIFY(!completer->popup()->isVisible());
        if (folderPicker)
            QCOMPARE(folderBox()->text(), QString::fromStdString(photos->file("trip-a")));
        else
            QVERIFY(exists(photos->file("trip.kvo")));
    }

    // Saving the project, saving a photo, and an export that ends or is cancelled each say how they
    // ended in the grey strip.
    void savesAndExportsEndWithAMessage() {
        writePhoto(photos->file("a.jpg"), "2021:07:01 10:00:00");
        writePhoto(photos->file("b.jpg"), "2021:07:01 11:00:00");
        addAll(photos->path());

        const QString project = QString::fromStdString(photos->file("trip.kvo"));
        whenShown<QFileDialog>([project](QFileDialog* d) {
            d->selectFile(project);
            QMetaObject::invokeMethod(d, "accept");
        });
        action("saveproject")->trigger();
        stripSays("Project saved: " + project);
        if (QTest::currentTestFailed()) return;

        // A photo shown with a changed date, saved.
        files()->setCurrentRow(0);
        QTest::keyClick(files(), Qt::Key_Return);
        s->ChangeTarget = kavelora::ChangeFile;
        whenShown<QDialog>([](QDialog* d) {
            QTest::mouseClick(childOf<QAbstractButton>(d, "uurup"), Qt::LeftButton);
            QTest::mouseClick(childOf<QAbstractButton>(d, "okknop"), Qt::LeftButton);
        });
        click("editdatorg");
        click("savefotobutton");
        stripSays("Photo saved: " + QString::fromStdString(photos->file("a.jpg")));
        if (QTest::currentTestFailed()) return;

        const std::string out = photos->file("out");
        child<FolderBrowser>("FolderBrowser2")->setText(QString::fromStdString(out));
        QTest::keyClicks(child<QLineEdit>("tNaamexport"), "Trip");
        click("bExport");
        stripSays("Export finished: 2 copies made, 0 skipped");
        if (QTest::currentTestFailed()) return;

        // Cancelled as soon as the progress window shows, before the first copy.
        struct CancelAtShow : QObject {
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show && watched->objectName() == "fProgress") {
                    auto* cancel = static_cast<QWidget*>(watched)->findChild<QPushButton*>("bCancel");
                    QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
                }
                return false;
            }
        } cancelAtShow;
        qApp->installEventFilter(&cancelAtShow);
        whenShown<QMessageBox>([](QMessageBox* box) {
            QTest::mouseClick(childOf<QAbstractButton>(box, "replaceexisting"), Qt::LeftButton);
        });
        click("bExport");
        qApp->removeEventFilter(&cancelAtShow);
        QVERIFY2(strip()->text().startsWith("Export cancelled: "), qPrintable(strip()->text()));
        QVERIFY(strip()->text().endsWith(" copies made, 0 skipped"));
    }

    // F11 fills the screen with the slide show and Escape leaves full screen while the show goes on in
    // its window; a second Escape ends the show as before.
    void slideShowRunsFullScreen() {
        writePhoto(photos->file("a.jpg"), "2021:07:01 10:00:00");
        writePhoto(photos->file("b.jpg"), "2021:07:01 11:00:00");
        addAll(photos->path());
        s->SlideIntervalMs = 60000;
        const QRect screen = w->screen()->geometry();
        QRect filled, picture, windowed;
        bool stillRunning = false;
        whenShown<Toonfotogroot>([&](Toonfotogroot* view) {
            auto endShow = qScopeGuard([view] { view->close(); });
            QVERIFY(QTest::qWaitForWindowExposed(view));
            QTest::keyClick(view, Qt::Key_F11);
            QTRY_VERIFY2_WITH_TIMEOUT(view->isFullScreenView() && view->geometry() == screen,
                                      qPrintable(QString("state %1, geometry %2,%3 %4x%5")
                                                     .arg(int(view->windowState()))
                                                     .arg(view->geometry().x()).arg(view->geometry().y())
                                                     .arg(view->width()).arg(view->height())),
                                      10000);
            filled = view->geometry();
            picture = view->findChild<QLabel*>("fotozien")->geometry();
            QTest::keyClick(view, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!view->isFullScreen() && view->geometry() != screen, 10000);
            windowed = view->geometry();
            stillRunning = view->isVisible() && !s->SlideShowStop;
            QTest::keyClick(view, Qt::Key_Escape);
        });
        action("Diashow")->trigger();
        QCOMPARE(filled, screen);
        // The picture as large as the screen allows, centred.
        QVERIFY2(picture.width() == screen.width() || picture.height() == screen.height(), "picture not filling");
        QVERIFY((picture.center() - QRect(QPoint(0, 0), screen.size()).center()).manhattanLength() <= 2);
        QVERIFY(windowed.width() < screen.width());
        QVERIFY(stillRunning);
        QVERIFY(s->SlideShowStop);
    }

    // In the large view the arrow keys step through the file list, and stop at either end.
    void largeViewStepsThroughTheFileList() {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writePhoto(photos->file(name), "2021:07:01 10:00:00");
        typeFolder(photos->path());
        files()->setCurrentRow(1);
        QTest::keyClick(files(), Qt::Key_Return);
        QStringList shown;
        whenShown<Toonfotogroot>([&](Toonfotogroot* view) {
            connect(view, &Toonfotogroot::photoShown, this,
                    [&](const QString& path) { shown << QFileInfo(path).fileName(); });
            for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left})
                QTest::keyClick(view, key);
            view->disconnect(this);
            QTest::keyClick(view, Qt::Key_Escape);
        });
        QTest::mouseClick(child<QLabel>("Image1"), Qt::LeftButton);
        QCOMPARE(shown, (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
    }
};

QTEST_MAIN(WindowFlowsTest)
#include "window_flows_test.moc"
