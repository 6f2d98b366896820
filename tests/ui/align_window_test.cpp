// The window's "Align sets" (one pair and two pairs of selected lines, through the change dialog in
// set mode; one line: its set on GPS time), "Restore photo from backup" in the File menu, and under
// Setup "Keep file dates", "Copies get the capture time as file time" and "Time zone of the trip…".
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "session/declararties.h"
#include "tests/support/container_builder.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"
#include "tests/ui/modal_helpers.h"
#include "tests/ui/window_fixture.h"
#include "ui/changedate.h"
#include "ui/folderbrowser.h"
#include "ui/hoofdscherm.h"
#include "ui/reportdialog.h"
#include "ui/setselector.h"
#include "ui/stepfield.h"

using kavelora::Declararties;
using namespace kavelora::test;

namespace {

void writePhoto(const std::string& path, const char* original, const char* make = "Canon",
                const char* model = "Canon EOS 40D") {
    ExifImage img;
    img.make = std::string(make);
    img.model = std::string(model);
    img.original = std::string(original);
    img.digitized = std::string(original);
    writeBytes(path, buildJpeg(img).bytes);
}

}  // namespace

class AlignWindowTest : public WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> camera1, camera2;

    std::string shown(int i) { return s->project.ProjectTable.at(std::size_t(i)).ProjectLine.substr(21, 23); }

    void addFolder(const std::string& folder, int setIndex) {
        auto* browser = child<FolderBrowser>("FolderBrowser1");
        browser->txtFolder()->clear();
        QTest::keyClicks(browser->txtFolder(), QString::fromStdString(folder));
        child<QComboBox>("setselectie")->setCurrentIndex(setIndex);
        click("allesselecteren");
        click("Toevoegen");
    }
    void clickLine(int row, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, mods, list()->visualRect(list()->model()->index(row, 0)).center());
    }
    void selectLines(std::initializer_list<int> rows) {
        bool first = true;
        for (int r : rows) {
            clickLine(r, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
    // Answers the question which camera's clock was right with the button of `set`; hands back the
    // question and the two buttons' captions.
    void answerRightClock(int set, QString* question = nullptr, QStringList* choices = nullptr) {
        whenShown<QMessageBox>([=](QMessageBox* box) {
            if (question) *question = box->text();
            if (choices)
                for (int n = 1; n <= 15; ++n)
                    if (auto* b = box->findChild<QPushButton*>("rightset" + QString::number(n))) *choices << b->text();
            QTest::mouseClick(childOf<QPushButton>(box, qPrintable("rightset" + QString::number(set))), Qt::LeftButton);
        });
    }
    // The second camera runs 58 minutes 30 seconds fast and loses a minute in three weeks. Sorted on
    // date, the lines are: 1 a0 (SET 01), 2 b0 (SET 02), 3 b2 (SET 02), 4 a1 (SET 01), 5 b1 (SET 02);
    // a0 and b0, a1 and b1 were taken at the same moments.
    void addTwoCameras() {
        writePhoto(camera1->file("a0.jpg"), "2021:07:01 10:00:00");
        writePhoto(camera1->file("a1.jpg"), "2021:07:22 10:00:00");
        writePhoto(camera2->file("b0.jpg"), "2021:07:01 10:58:30", "Apple", "iPhone 12");
        writePhoto(camera2->file("b1.jpg"), "2021:07:22 10:57:30", "Apple", "iPhone 12");
        writePhoto(camera2->file("b2.jpg"), "2021:07:11 12:00:00", "Apple", "iPhone 12");
        addFolder(camera1->path(), 0);
        addFolder(camera2->path(), 1);
        click("Datumsort");
        QCOMPARE(s->project.EntryCount(), 5);
        QVERIFY(s->project.ProjectTable[2].ProjectPath.find("b2.jpg") != std::string::npos);
    }

private slots:
    void initTestCase() { useOwnConfigFolder(); }
    void init() {
        camera1 = std::make_unique<TempDir>();
        camera2 = std::make_unique<TempDir>();
        openWindow();
    }
    void cleanup() {
        closeWindow();
        camera1.reset();
        camera2.reset();
    }

    void alignButtonSitsBesideSelectSet() {
        auto* align = child<QPushButton>("alignsets");
        auto* select = child<QPushButton>("setselect");
        QCOMPARE(align->text(), QString("Align sets"));
        QCOMPARE(align->y(), select->y());
        QVERIFY(align->x() >= select->x() + select->width());
        QVERIFY(align->isVisible());
    }

    void onePairOpensTheDialogOnTheMaskAndOkAligns() {
        addTwoCameras();
        selectLines({1, 0});  // the upper line's set keeps its time
        QString title;
        std::string mask;
        whenShown<changedate>([&](changedate* d) {
            title = d->windowTitle();
            mask = s->ChangeMask;
            QCOMPARE(s->ChangeTarget, 3);
            QCOMPARE(QString::fromStdString(s->ChangeBase), QString("0000:00:00 00:00:00"));  // replaced, not added to
            QTest::mouseClick(childOf<QPushButton>(d, "okknop"), Qt::LeftButton);
        });
        answerRightClock(1);
        click("alignsets");
        QCOMPARE(title, QString("Align sets - SET 02"));
        QCOMPARE(QString::fromStdString(mask), QString("+0000+00+00+00-58-30"));
        QCOMPARE(s->project.SetShift[2], mask);
        QCOMPARE(s->ChangeTarget, 2);  // the line's photo shown keeps its own mode
        QCOMPARE(shown(1), shown(0));
        QCOMPARE(shown(2), std::string("2021:07:11  |  11:01:30"));
        QCOMPARE(list()->model()->index(1, 0).data().toString().mid(21, 23), QString("2021:07:01  |  10:00:00"));
    }

    void cancelLeavesTheSetsMaskAndOwnMasks() {
        addTwoCameras();
        s->project.SetShift[2] = "+0000+00+00+00+30+00";
        s->project.ProjectTable[2].ProjectShift = "+0000+00+00+00+00+05";
        selectLines({0, 1, 3, 4});
        QString title;
        whenShown<changedate>([&](changedate* d) {
            title = d->windowTitle();
            QTest::mouseClick(childOf<QPushButton>(d, "dannuleerbut"), Qt::LeftButton);
        });
        answerRightClock(1);
        click("alignsets");
        QCOMPARE(title, QString("Align sets - SET 02 - own masks replaced: 1"));
        QCOMPARE(s->project.SetShift[2], std::string("+0000+00+00+00+30+00"));
        QCOMPARE(s->project.ProjectTable[2].ProjectShift, std::string("+0000+00+00+00+00+05"));
    }

    void fourLinesCorrectTheDrift() {
        addTwoCameras();
        selectLines({0, 1, 3, 4});
        whenShown<changedate>([](changedate* d) { QTest::mouseClick(childOf<QPushButton>(d, "okknop"), Qt::LeftButton); });
        answerRightClock(1);
        click("alignsets");
        QCOMPARE(shown(1), shown(0));
        QCOMPARE(shown(4), shown(3));
        // 10 d 1:01:30 into the 21 d less a minute between the pairs: 60 s * 867690 / 1814340 = 28.7 s -> 29 s.
        QCOMPARE(shown(2), std::string("2021:07:11  |  11:01:59"));
    }

    // Camera B's line on top: the user says camera A (SET 01) was right, so SET 02 moves onto it, though its
    // line stands above. The next alignment of the same two sets does not ask again.
    void theUserSaysWhichClockWasRight() {
        addTwoCameras();
        // B's line moved above A's, as a user may arrange them.
        clickLine(1);
        click("omhoog");
        QVERIFY(s->project.ProjectTable[0].ProjectPath.find("b0.jpg") != std::string::npos);
        selectLines({0, 1});
        QString question;
        QStringList choices;
        answerRightClock(1, &question, &choices);
        whenShown<changedate>([](changedate* d) { QTest::mouseClick(childOf<QPushButton>(d, "okknop"), Qt::LeftButton); });
        click("alignsets");
        QCOMPARE(question, QString::fromStdString(s->LanguageTable[160]));
        QCOMPARE(choices, (QStringList{"SET 01 - Canon EOS 40D", "SET 02 - Apple iPhone 12"}));
        QCOMPARE(s->project.SetShift[2], std::string("+0000+00+00+00-58-30"));
        QCOMPARE(s->project.SetShift[1], kavelora::BlankMask);
        QCOMPARE(shown(0), std::string("2021:07:01  |  10:00:00"));
        QCOMPARE(shown(1), std::string("2021:07:01  |  10:00:00"));

        // Remembered: the second pair is aligned without the question.
        bool asked = false;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            asked = true;
            box->reject();
        });
        whenShown<changedate>([](changedate* d) { QTest::mouseClick(childOf<QPushButton>(d, "okknop"), Qt::LeftButton); });
        selectLines({3, 4});
        click("alignsets");
        QVERIFY(!asked);
        QCOMPARE(shown(4), shown(3));
        QCOMPARE(shown(3), std::string("2021:07:22  |  10:00:00"));
        deletePendingPollers();
    }

    // "Shift date" on a set: the dialog is titled with the set, shows what the mask does to its photos (the
    // same on reopening), and afterwards the date dialog of the photo shown is the photo's again.
    void setShiftThenThePhotosOwnDateDialog() {
        addTwoCameras();
        auto* files = child<QListWidget>("File1");
        QListWidgetItem* b0 = files->findItems("b0.jpg", Qt::MatchExactly).value(0);
        QVERIFY(b0);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(b0).center());
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(b0).center());
        QCOMPARE(child<QLabel>("datorgl")->text(), QString(": 2021:07:01 10:58:30"));

        const QString minus = QString(QChar(0x2212));
        QStringList titles, effects;
        for (int round = 0; round < 2; ++round) {
            whenShown<Setselector>([](Setselector* d) {
                childOf<QComboBox>(d, "setselectie")->setCurrentIndex(1);
                QTest::mouseClick(childOf<QPushButton>(d, "okknop"), Qt::LeftButton);
            });
            whenShown<changedate>([&, round](changedate* d) {
                titles << d->windowTitle();
                if (round == 0) {
                    QTest::mouseClick(childOf<QWidget>(d, "uurdown"), Qt::LeftButton);
                    for (int i = 0; i < 13; ++i) QTest::mouseClick(childOf<QWidget>(d, "minuutdown"), Qt::LeftButton);
                }
                effects << childOf<QLabel>(d, "newdat")->text();
                QTest::mouseClick(childOf<QPushButton>(d, round == 0 ? "okknop" : "dannuleerbut"), Qt::LeftButton);
            });
            click("ZetSetmasker");
        }
        QCOMPARE(titles, (QStringList{"Shift date - SET 02", "Shift date - SET 02"}));
        QCOMPARE(effects, (QStringList{minus + "01:13:00", minus + "01:13:00"}));
        QCOMPARE(s->project.SetShift[2], std::string("+0000+00+00-01-13+00"));

        // The photo's own date dialog: its date, the absolute view, and OK changes the date shown.
        bool relative = true;
        QString current;
        whenShown<changedate>([&](changedate* d) {
            relative = childOf<QCheckBox>(d, "chkcrelatief")->isChecked();
            current = childOf<QLabel>(d, "curdat")->text();
            QTest::mouseClick(childOf<QWidget>(d, "jaarup"), Qt::LeftButton);
            QTest::mouseClick(childOf<QPushButton>(d, "okknop"), Qt::LeftButton);
        });
        click("editdatorg");
        QVERIFY(!relative);
        QCOMPARE(current, QString("2021:07:01 10:58:30"));
        QCOMPARE(child<QLabel>("datorgl")->text(), QString(": 2022:07:01 10:58:30"));
        QVERIFY(child<QPushButton>("savefotobutton")->isEnabled());
    }

    void wrongSelectionIsRefusedWithAMessage() {
        addTwoCameras();
        selectLines({0, 3});  // one set only
        QString heading;
        whenShown<ReportDialog>([&](ReportDialog* d) {
            heading = childOf<QLabel>(d, "reportheading")->text();
            QTest::mouseClick(childOf<QPushButton>(d, "reportok"), Qt::LeftButton);
        });
        click("alignsets");
        QCOMPARE(heading, QString::fromStdString(s->LanguageTable[59]));
        QCOMPARE(s->project.SetShift[2], kavelora::BlankMask);
    }

    void restoreIsOfferedForAPhotoWithABackupAndUndoesTheSave() {
        addTwoCameras();
        const std::string photo = camera2->file("b2.jpg");
        const std::string saved = readBytes(photo);
        writePhoto(photo + ".old", "2001:02:03 04:05:06");
        const std::string old = readBytes(photo + ".old");
        QAction* restore = action("restorefoto");
        QCOMPARE(restore->text().remove('&'), QString("Restore photo from backup"));
        QVERIFY(!restore->isEnabled());  // nothing shown yet
        clickLine(0);                      // a0.jpg has no backup
        QVERIFY(!restore->isEnabled());
        clickLine(2);
        QVERIFY(restore->isEnabled());
        restore->trigger();
        QCOMPARE(readBytes(photo), old);
        QVERIFY(readBytes(photo) != saved);
        QVERIFY(!exists(photo + ".old"));
        QVERIFY(!restore->isEnabled());
        QCOMPARE(child<QLabel>("datorgl")->text(), QString(": 2001:02:03 04:05:06"));
        // The project line keeps the date it was added with.
        QCOMPARE(s->project.ProjectTable[2].ProjectDate.substr(1), std::string("2021:07:11 12:00:00"));
    }

    // One line selected: its set gets the mask that cancels its photos' error against GPS time, shown
    // with the figures in the dialog's title before OK. The phone's photo reads 14:12:31 on +03:00; its
    // GPS time is 11:12:32 UTC.
    void oneLineAlignsItsSetOnGpsTime() {
        const std::string sample = std::string(KAVELORA_SAMPLES_DIR) + "/HMD_Nokia_8.3_5G.jpg";
        if (!exists(sample)) QSKIP("samples folder absent");
        writeBytes(camera1->file("phone.jpg"), readBytes(sample));
        writePhoto(camera2->file("b0.jpg"), "2022:08:14 14:00:00");
        addFolder(camera1->path(), 0);
        addFolder(camera2->path(), 1);
        s->project.Zone = "+03:00";
        selectLines({1});  // b0.jpg, set 2: no GPS time
        QString heading;
        whenShown<ReportDialog>([&](ReportDialog* d) {
            heading = childOf<QLabel>(d, "reportheading")->text();
            QTest::mouseClick(childOf<QPushButton>(d, "reportok"), Qt::LeftButton);
        });
        click("alignsets");
        QCOMPARE(heading, QString("SET 02"));
        QCOMPARE(s->project.SetShift[2], kavelora::BlankMask);

        selectLines({0});
        QString title;
        whenShown<changedate>([&](changedate* d) {
            title = d->windowTitle();
            QCOMPARE(QString::fromStdString(s->ChangeMask), QString("+0000+00+00+00+00+01"));
            QTest::mouseClick(childOf<QPushButton>(d, "okknop"), Qt::LeftButton);
        });
        click("alignsets");
        QCOMPARE(title, QString("Align to GPS time - SET 01 - photos with GPS time: 1, spread (s): 0"));
        QCOMPARE(s->project.SetShift[1], std::string("+0000+00+00+00+00+01"));
        QCOMPARE(shown(0), std::string("2022:08:14  |  14:12:32"));
    }

    // The trip's zone: the dialog says which zone the clips are shown on and where it came from; a zone
    // chosen there shows the clip lines on it, and auto brings the photos' zone back.
    void tripZoneDialogShowsClipLinesOnTheChosenZone() {
        ExifImage img;
        img.original = img.digitized = std::string("2017:02:22 17:00:00");
        img.extraExif.push_back({0x9011, 2, 7, std::string("+09:00\0", 7), {}});
        writeBytes(camera1->file("a.jpg"), buildJpeg(img).bytes);
        ClipSpec clip;
        clip.creation = clip.modification = quickTimeSeconds(2017, 2, 22, 8, 20, 28);
        writeBytes(camera1->file("b.mp4"), buildClip(clip));
        addFolder(camera1->path(), 0);
        QCOMPARE(shown(1), std::string("2017:02:22  |  17:20:28"));  // the photos' zone

        QAction* zone = action("tripzone");
        QCOMPARE(zone->text().remove('&'), QString("Time zone of the trip\u2026"));
        QString label;
        whenShown<QInputDialog>([&](QInputDialog* d) {
            label = d->labelText();
            d->setTextValue("-05:00");
            d->accept();
        });
        zone->trigger();
        QCOMPARE(label, QString("The project shows clips on this zone. Now: +09:00, from the photos."));
        QCOMPARE(s->project.Zone, std::string("-05:00"));
        QCOMPARE(shown(1), std::string("2017:02:22  |  03:20:28"));
        QCOMPARE(shown(0), std::string("2017:02:22  |  17:00:00"));
        QCOMPARE(list()->model()->index(1, 0).data().toString().mid(21, 23), QString("2017:02:22  |  03:20:28"));

        whenShown<QInputDialog>([&](QInputDialog* d) {
            label = d->labelText();
            d->setTextValue(d->comboBoxItems().front());
            d->accept();
        });
        zone->trigger();
        QCOMPARE(label, QString("The project shows clips on this zone. Now: -05:00, set by hand."));
        QVERIFY(s->project.Zone.empty());
        QCOMPARE(shown(1), std::string("2017:02:22  |  17:20:28"));
    }

    void copyFileTimesIsSavedInTheOptionsFile() {
        QAction* copies = action("copyfiletimes");
        QCOMPARE(copies->text().remove('&'), QString("Copies get the capture time as file time"));
        QVERIFY(!copies->isChecked());
        copies->trigger();
        QVERIFY(s->CopyFileTimes);
        QCOMPARE(readBytes(programDir->file("Kavelora-options.ini")),
                 std::string("KEEPFILEDATES=FALSE\r\nCOPYFILETIMES=TRUE\r\n"));
        Declararties t;
        t.ProgramFolder = programDir->path();
        hoofdscherm again(t);
        QVERIFY(t.CopyFileTimes);
        QVERIFY(childOf<QAction>(again.menuBar(), "copyfiletimes")->isChecked());
    }

    void keepFileDatesIsSavedInTheOptionsFile() {
        QAction* keep = action("keepfiledates");
        QCOMPARE(keep->text().remove('&'), QString("Keep file dates"));
        QVERIFY(!keep->isChecked());
        const std::string settings = readBytes(programDir->file("Kavelora.ini"));
        keep->trigger();
        QVERIFY(keep->isChecked());
        QVERIFY(s->KeepFileDates);
        QCOMPARE(readBytes(programDir->file("Kavelora-options.ini")), std::string("KEEPFILEDATES=TRUE\r\n"));
        QCOMPARE(readBytes(programDir->file("Kavelora.ini")), settings);

        // A window started later finds it checked.
        Declararties t;
        t.ProgramFolder = programDir->path();
        hoofdscherm again(t);
        QVERIFY(t.KeepFileDates);
        QVERIFY(childOf<QAction>(again.menuBar(), "keepfiledates")->isChecked());
    }
};

QTEST_MAIN(AlignWindowTest)
#include "align_window_test.moc"
