// The panels as a new user meets them, driven with the mouse and the keyboard through the real window:
// showing a photo with one click (and a file that cannot be read), adding photos that are in the
// project already or beyond its limit, the selection and the current line through a sort and moves,
// a shifted line's corrected date, a loaded project whose photos were moved, and the set "<<< Add"
// uses. CTest runs it offscreen and under Xvfb with openbox (run_under_wm.sh). With KAVELORA_SNAPSHOTS
// set to a folder, it leaves pictures of the screen there at the moments worth looking at.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <filesystem>
#include <memory>

#include "project/project_file.h"
#include "project/project_list.h"
#include "session/declararties.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"
#include "tests/ui/modal_helpers.h"
#include "tests/ui/window_fixture.h"
#include "ui/changedate.h"
#include "ui/folderbrowser.h"
#include "ui/setselector.h"

using namespace kavelora::test;

namespace {

std::string photoAt(const char* original) {
    ExifImage img;
    img.original = std::string(original);
    img.digitized = std::string(original);
    return buildJpeg(img).bytes;
}

// What a message box said and which button it was left with.
struct Said {
    QString text;
    QString box;
};

}  // namespace

class PanelsWindowTest : public WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> photos;

    QString text(const char* label) { return child<QLabel>(label)->text(); }
    std::string pathAt(int row) { return s->project.ProjectTable.at(row).ProjectPath; }
    std::string nameAt(int row) { return std::filesystem::path(pathAt(row)).filename().string(); }

    QPoint fileAt(const QString& name) {
        const QList<QListWidgetItem*> found = files()->findItems(name, Qt::MatchExactly);
        if (found.isEmpty()) qFatal("no file %s", qPrintable(name));
        files()->scrollToItem(found.first());
        return files()->visualItemRect(found.first()).center();
    }
    void clickFile(const QString& name, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(files()->viewport(), Qt::LeftButton, mods, fileAt(name));
    }
    void clickLine(int row, Qt::KeyboardModifiers mods = {}) {
        list()->scrollTo(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, mods, list()->visualRect(list()->model()->index(row, 0)).center());
    }
    QList<int> selectedLines() {
        QList<int> rows;
        for (const QModelIndex& i : list()->selectionModel()->selectedRows()) rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The message box the next blocking call shows: its text, then the button of that name pressed.
    void answer(Said& said, const char* button) {
        whenShown<QMessageBox>([&said, button](QMessageBox* box) {
            said = {box->text(), box->objectName()};
            QTest::mouseClick(childOf<QPushButton>(box, button), Qt::LeftButton);
        });
    }
    void snapshot(const QString& name) {
        const QString folder = qEnvironmentVariable("KAVELORA_SNAPSHOTS");
        if (folder.isEmpty() || QGuiApplication::platformName() != "xcb") return;
        QTest::qWait(300);
        const QSize screen = w->screen()->size();
        w->screen()->grabWindow(0).save(QString("%1/%2-%3x%4.png").arg(folder, name).arg(screen.width()).arg(screen.height()));
    }

private slots:
    void initTestCase() { useOwnConfigFolder(); }
    void init() {
        photos = std::make_unique<TempDir>();
        openWindow();
    }
    void cleanup() {
        closeWindow();
        photos.reset();
    }

    // One click shows the photo; a file of no type the program reads leaves nothing of the photo before
    // and says so where the picture was.
    void aClickShowsThePhotoAndAnUnreadableFileSaysSo() {
        writeBytes(photos->file("a.jpg"), photoAt("2011:09:24 15:11:15"));
        writeBytes(photos->file("fake.jpg"), "this is no photo at all");
        typeFolder(photos->path());

        clickFile("a.jpg");
        QCOMPARE(text("bestnaaml"), QString::fromStdString(photos->file("a.jpg")));
        QCOMPARE(text("datorgl"), QString(": 2011:09:24 15:11:15"));
        QVERIFY(!child<QLabel>("Image1")->pixmap().isNull());

        clickFile("fake.jpg");
        QCOMPARE(text("bestnaaml"), QString::fromStdString(photos->file("fake.jpg")));
        QCOMPARE(text("Image1"), QString("Cannot read this file"));
        QCOMPARE(child<QLabel>("Image1")->accessibleDescription(), QString("Cannot read this file"));
        QVERIFY(child<QLabel>("Image1")->pixmap().isNull());
        QCOMPARE(text("datorgl"), QString(": not available"));
        QCOMPARE(text("fabricantl"), QString(": not available"));
        QVERIFY(!child<QToolButton>("editdatorg")->isEnabled());
        QVERIFY(w->shownPicturePath().empty());
        snapshot("unreadable");

        // A Ctrl+click only chooses files; the photo shown stays.
        clickFile("a.jpg");
        clickFile("fake.jpg", Qt::ControlModifier);
        QCOMPARE(text("bestnaaml"), QString::fromStdString(photos->file("a.jpg")));
        QCOMPARE(files()->selectedItems().size(), 2);
    }

    // A double click on "<<< Add" adds each photo once and says how many the project held already.
    void addingTwiceAddsOnceAndSaysSo() {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writeBytes(photos->file(name), photoAt("2011:09:24 15:11:15"));
        typeFolder(photos->path());
        clickFile("a.jpg");
        clickFile("b.jpg", Qt::ShiftModifier);
        // Two clicks in a row, as a double click gives them.
        click("Toevoegen");
        Said said;
        answer(said, "addreportok");
        click("Toevoegen");
        QCOMPARE(said.box, QString("addreport"));
        QCOMPARE(said.text, QString("2 already in the project"));
        QCOMPARE(s->project.EntryCount(), 2);
        QCOMPARE(list()->model()->rowCount(), 2);

        // Of all three, only the new one is added.
        click("allesselecteren");
        answer(said, "addreportok");
        click("Toevoegen");
        QCOMPARE(said.text, QString("2 already in the project"));
        QCOMPARE(s->project.EntryCount(), 3);
        QCOMPARE(nameAt(2), std::string("c.jpg"));
    }

    // Beyond 9,999 photos the rest is not added, and the window says how many and why.
    void addingBeyondTheLimitSaysHowManyWereLeftOut() {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writeBytes(photos->file(name), photoAt("2011:09:24 15:11:15"));
        kavelora::PhotoMetadata none;
        for (int i = 0; i < kavelora::MaxEntries - 1; ++i)
            s->project.ProjectTable.push_back(kavelora::makeEntry(i + 1, "SET 01", "/elsewhere/x.jpg", "x.jpg", none));
        typeFolder(photos->path());
        // One photo of the project's among them: it is counted as such, not as one left out.
        s->project.ProjectTable.back().ProjectPath = photos->file("a.jpg");
        click("allesselecteren");
        Said said;
        answer(said, "addreportok");
        click("Toevoegen");
        QCOMPARE(said.text, QString("1 not added: a project holds at most 9,999 photos\n1 already in the project"));
        QCOMPARE(s->project.EntryCount(), kavelora::MaxEntries);
        QCOMPARE(nameAt(kavelora::MaxEntries - 1), std::string("b.jpg"));

        // Full: nothing is read, all of them are said.
        answer(said, "addreportok");
        click("Toevoegen");
        QCOMPARE(said.text, QString("1 not added: a project holds at most 9,999 photos\n2 already in the project"));
    }

    // The selection and the current line stay with their photos when the list is sorted or lines move,
    // so the date edit of the line clicked changes that photo's entry.
    void selectionFollowsThePhotosThroughSortAndMoves() {
        writeBytes(photos->file("b.jpg"), photoAt("2011:09:24 15:11:15"));
        writeBytes(photos->file("a.jpg"), photoAt("2010:01:01 00:00:00"));
        writeBytes(photos->file("c.jpg"), photoAt("2009:05:05 05:05:05"));
        typeFolder(photos->path());
        for (const char* name : {"b.jpg", "a.jpg", "c.jpg"}) {
            files()->clearSelection();
            clickFile(name);
            click("Toevoegen");
        }
        QCOMPARE(nameAt(0), std::string("b.jpg"));

        clickLine(1);
        clickLine(0, Qt::ControlModifier);  // b too, shown and current
        QCOMPARE(selectedLines(), (QList<int>{0, 1}));
        QCOMPARE(list()->currentIndex().row(), 0);
        click("Datumsort");
        QCOMPARE(nameAt(0), std::string("c.jpg"));
        QCOMPARE(nameAt(2), std::string("b.jpg"));
        QCOMPARE(selectedLines(), (QList<int>{1, 2}));
        QCOMPARE(list()->currentIndex().row(), 2);

        // The pencil edits b, whose line was clicked: one hour later on b's line, no other line changes.
        whenShown<changedate>([](changedate* d) {
            QTest::mouseClick(childOf<QAbstractButton>(d, "uurup"), Qt::LeftButton);
            QTest::mouseClick(childOf<QAbstractButton>(d, "okknop"), Qt::LeftButton);
        });
        click("editdatorg");
        QCOMPARE(s->project.ProjectTable[2].ProjectLine.substr(21, 23), std::string("2011:09:24  |  16:11:15"));
        QCOMPARE(s->project.ProjectTable[1].ProjectLine.substr(21, 23), std::string("2010:01:01  |  00:00:00"));
        QCOMPARE(s->project.ProjectTable[1].ProjectShift, kavelora::BlankMask);

        // Up: a and b move above c, still selected, b still current.
        click("omhoog");
        QCOMPARE(nameAt(0), std::string("a.jpg"));
        QCOMPARE(nameAt(1), std::string("b.jpg"));
        QCOMPARE(selectedLines(), (QList<int>{0, 1}));
        QCOMPARE(list()->currentIndex().row(), 1);
    }

    // A line of a shifted set shows, beside the photo's own date, the corrected one and the set's shift.
    void aShiftedLineShowsItsCorrectedDate() {
        writeBytes(photos->file("p.jpg"), photoAt("2008:05:30 15:56:01"));
        writeBytes(photos->file("q.jpg"), photoAt("2008:05:30 16:00:00"));
        typeFolder(photos->path());
        auto* sets = child<QComboBox>("setselectie");
        sets->setFocus();
        QTest::keyClick(sets, Qt::Key_Down);  // SET 02
        clickFile("p.jpg");
        click("Toevoegen");
        QTest::keyClick(sets, Qt::Key_Up);  // SET 01, not shifted
        clickFile("q.jpg");
        click("Toevoegen");

        // "Shift date" for SET 02: two hours and seven minutes later.
        whenShown<Setselector>([](Setselector* d) {
            childOf<QComboBox>(d, "setselectie")->setCurrentIndex(1);
            QTest::mouseClick(childOf<QPushButton>(d, "okknop"), Qt::LeftButton);
            whenShown<changedate>([](changedate* c) {
                for (int i = 0; i < 2; ++i) QTest::mouseClick(childOf<QAbstractButton>(c, "uurup"), Qt::LeftButton);
                for (int i = 0; i < 7; ++i) QTest::mouseClick(childOf<QAbstractButton>(c, "minuutup"), Qt::LeftButton);
                QTest::mouseClick(childOf<QAbstractButton>(c, "okknop"), Qt::LeftButton);
            });
        });
        click("ZetSetmasker");
        QCOMPARE(s->project.SetShift[2], std::string("+0000+00+00+02+07+00"));

        clickLine(0);
        QCOMPARE(text("datorgl"), QString(": 2008:05:30 15:56:01"));
        QCOMPARE(text("datcorl"), QString("Corrected: 2008:05:30 18:03:01 (SET 02 +02:07:00)"));
        QVERIFY(child<QLabel>("datcorl")->isVisible());
        snapshot("corrected-date");

        // A line of a set that is not shifted, and a photo of the file list, show no correction.
        clickLine(1);
        QCOMPARE(text("datorgl"), QString(": 2008:05:30 16:00:00"));
        QVERIFY(!child<QLabel>("datcorl")->isVisible());
        clickLine(0);
        clickFile("q.jpg");
        QVERIFY(!child<QLabel>("datcorl")->isVisible());
    }

    // Loading a project whose photos were moved says how many are missing and finds them by name in the
    // folder the user picks; Cancel leaves them as they were.
    void loadingAProjectWithMovedPhotosOffersToFindThem_data() {
        QTest::addColumn<bool>("look");
        QTest::newRow("looked for in the new folder") << true;
        QTest::newRow("cancelled") << false;
    }
    void loadingAProjectWithMovedPhotosOffersToFindThem() {
        QFETCH(bool, look);
        const std::string oldFolder = photos->file("trip"), newFolder = photos->file("moved");
        std::filesystem::create_directory(oldFolder);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            writeBytes(oldFolder + "/" + name, photoAt("2011:09:24 15:11:15"));
        QVERIFY(kavelora::addSelectedFiles(s->project, oldFolder, {"a.jpg", "b.jpg", "c.jpg"}, "SET 01") == 3);
        const std::string file = photos->file("trip.kvo");
        QVERIFY(kavelora::saveProject(s->project, file));
        kavelora::clearProject(s->project);
        std::filesystem::rename(oldFolder, newFolder);
        std::filesystem::remove(newFolder + "/c.jpg");  // lost for good

        Said said, again;
        whenShown<QFileDialog>([&](QFileDialog* open) {
            open->selectFile(QString::fromStdString(file));
            whenShown<QMessageBox>([&](QMessageBox* box) {
                said = {box->text(), box->objectName()};
                snapshot("missing-photos");
                if (!look) {
                    QTest::keyClick(box, Qt::Key_Escape);
                    return;
                }
                QTest::mouseClick(childOf<QPushButton>(box, "missingphotoslook"), Qt::LeftButton);
                whenShown<QFileDialog>([&](QFileDialog* picker) {
                    // The folder put in the name box (typed letters would open the completer), then Enter.
                    auto* name = childOf<QLineEdit>(picker, "fileNameEdit");
                    name->setText(QString::fromStdString(newFolder));
                    QTest::keyClick(name, Qt::Key_Return);
                    // c.jpg is still missing: asked once more, with what is left.
                    answer(again, "missingphotoscancel");
                });
            });
            static_cast<QDialog*>(open)->accept();
        });
        action("Loadproject")->trigger();

        QCOMPARE(said.box, QString("missingphotos"));
        QCOMPARE(said.text, QString("Photos of this project missing: 3. Look for them in another folder, under the same names?"));
        QCOMPARE(s->project.EntryCount(), 3);
        if (look) {
            QCOMPARE(again.text, QString("Photos of this project missing: 1. Look for them in another folder, under the same names?"));
            QCOMPARE(pathAt(0), newFolder + "/a.jpg");
            QCOMPARE(pathAt(1), newFolder + "/b.jpg");
            QCOMPARE(pathAt(2), oldFolder + "/c.jpg");
            // New paths are a change of the project, to be saved.
            QVERIFY(w->windowTitle().startsWith("trip.kvo*"));
            clickLine(0);
            QCOMPARE(w->shownPicturePath(), newFolder + "/a.jpg");
        } else {
            QCOMPARE(pathAt(0), oldFolder + "/a.jpg");
            QVERIFY(w->windowTitle().startsWith("trip.kvo -"));
            // A missing photo clicked says it cannot be read.
            clickLine(0);
            QCOMPARE(text("Image1"), QString("Cannot read this file"));
        }
    }

    // The drop-down shows SET 01 from the start, which "<<< Add" uses; another set chosen with the
    // keyboard is the one the next photos get.
    void theSetDropDownShowsTheSetAddUses() {
        writeBytes(photos->file("a.jpg"), photoAt("2011:09:24 15:11:15"));
        writeBytes(photos->file("b.jpg"), photoAt("2011:09:24 15:11:15"));
        typeFolder(photos->path());
        auto* sets = child<QComboBox>("setselectie");
        QCOMPARE(sets->currentText(), QString("SET 01"));
        clickFile("a.jpg");
        click("Toevoegen");
        QCOMPARE(s->project.ProjectTable[0].ProjectLine.substr(10, 6), std::string("SET 01"));

        sets->setFocus();
        QTest::keyClick(sets, Qt::Key_Down);
        QTest::keyClick(sets, Qt::Key_Down);
        QCOMPARE(sets->currentText(), QString("SET 03"));
        clickFile("b.jpg");
        click("Toevoegen");
        QCOMPARE(s->project.ProjectTable[1].ProjectLine.substr(10, 6), std::string("SET 03"));
    }
};

QTEST_MAIN(PanelsWindowTest)
#include "panels_window_test.moc"
