// The trip timeline opened from the View menu and used as a user would: lanes named by set and
// camera, a lane dragged with the mouse and moved with the keys, confirmed and cancelled, and a pair of
// photos aligned; each checked against the set's mask and the project list's lines.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <cmath>
#include <memory>

#include "metadata/quicktime_dates.h"
#include "project/sets.h"
#include "session/declararties.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"
#include "tests/ui/modal_helpers.h"
#include "ui/folderbrowser.h"
#include "ui/hoofdscherm.h"
#include "ui/triptimeline.h"

using kavelora::Declararties;
using kavelora::TimelinePhoto;
using kavelora::TripTimeline;
using namespace kavelora::test;

namespace {

// Writes a JPEG whose original and digitized EXIF dates are both set to the given "YYYY:MM:DD
// HH:MM:SS" string, so whichever of the two the program reads, it gets the same time.
void writePhoto(const std::string& path, const char* original) {
    ExifImage img;
    img.original = std::string(original);
    img.digitized = std::string(original);
    writeBytes(path, buildJpeg(img).bytes);
}

// The photo moves under the pointer while it is dragged: positions are given on the screen.
void sendMouse(QWidget* to, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    // The point is mapped from screen to widget coordinates for the local position; the causing
    // button is always the left one, while buttons carries the held state, so a release passes
    // Qt::NoButton.
    QMouseEvent event(type, QPointF(to->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

}  // namespace

// Each slot starts from a fresh program folder and two camera folders, with four photos added as
// two sets and the timeline open; it then checks the timeline against the project list and the set
// masks.
class TripTimelineTest : public QObject {
    Q_OBJECT

private:
    // Recreated in init() and released in cleanup(), so no test sees another's files or project.
    std::unique_ptr<TempDir> programDir, camera1, camera2;
    std::unique_ptr<Declararties> s;
    std::unique_ptr<hoofdscherm> w;

    template <typename T>
    T* child(const char* name) { return childOf<T>(w.get(), name); }
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    // Returns the first project entry whose path contains file, or -1 when none does; the timeline
    // and the list are both indexed by this entry number.
    int entryOf(const char* file) {
        for (int i = 0; i < s->project.EntryCount(); ++i)
            if (s->project.ProjectTable[std::size_t(i)].ProjectPath.find(file) != std::string::npos) return i;
        return -1;
    }
    qint64 shownSeconds(const char* file) {
        // The corrected timestamp is dereferenced without a check, so file must be an entry whose
        // corrected time converts to seconds.
        return *kavelora::timestampSeconds(kavelora::correctedTimestamp(s->project, entryOf(file)));
    }
    // The date and time the project list's line shows.
    QString line(const char* file) {
        auto* list = child<QListView>("sortlijst");
        // Uses the project entry index as the row in column 0, so this relies on the list rows
        // following the project table's order.
        return list->model()->index(entryOf(file), 0).data().toString();
    }
    TripTimeline* timeline() { return w->tripTimeline(); }
    TimelinePhoto* photo(const char* file) { return timeline()->photo(entryOf(file)); }

    // Typing the path key by key drives the folder browser as a user would; the set chosen in
    // setselectie decides which set the selected files join when Toevoegen is clicked.
    void addFolder(const std::string& folder, int setIndex) {
        auto* browser = child<FolderBrowser>("FolderBrowser1");
        browser->txtFolder()->clear();
        QTest::keyClicks(browser->txtFolder(), QString::fromStdString(folder));
        child<QComboBox>("setselectie")->setCurrentIndex(setIndex);
        click("allesselecteren");
        click("Toevoegen");
    }
    void openTimeline() {
        // Triggering the menu action is what creates the timeline; the checks fail the test early
        // if it was not created or never shown.
        childOf<QAction>(w->menuBar(), "triptimeline")->trigger();
        QVERIFY(timeline());
        QVERIFY(QTest::qWaitForWindowExposed(timeline()->window()));
    }

private slots:
    void initTestCase() {
        // Static, so both folders last for the whole program; the variables are set before any
        // window exists, so settings and thumbnails go to them and not to the user's own.
        static TempDir config, cache;
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.path()));
    }
    void init() {
        programDir = std::make_unique<TempDir>();
        camera1 = std::make_unique<TempDir>();
        camera2 = std::make_unique<TempDir>();
        s = std::make_unique<Declararties>();
        s->ProgramFolder = programDir->path();
        // The window is built on the state s, which is why cleanup() destroys the window before
        // the state.
        w = std::make_unique<hoofdscherm>(*s);
        // An empty end-program callback, so nothing in a test can end the run.
        w->setEndProgram([] {});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The second camera runs 58 minutes 30 seconds fast.
        writePhoto(camera1->file("a0.jpg"), "2021:07:01 10:00:00");
        writePhoto(camera1->file("a1.jpg"), "2021:07:01 12:00:00");
        writePhoto(camera2->file("b0.jpg"), "2021:07:01 10:58:30");
        writePhoto(camera2->file("b1.jpg"), "2021:07:01 11:30:00");
        // Combo index 0 is set 1 and index 1 is set 2, as the checks below see it in lane(1),
        // lane(2), pendingSet() == 2 and SetShift[2].
        addFolder(camera1->path(), 0);
        addFolder(camera2->path(), 1);
        QCOMPARE(s->project.EntryCount(), 4);
        openTimeline();
    }
    void cleanup() {
        // Pending pollers are removed first, then objects go in reverse order of creation: window,
        // state, folders.
        deletePendingPollers();
        w.reset();
        s.reset();
        camera1.reset();
        camera2.reset();
        programDir.reset();
    }

    void lanesAndPhotosAreNamed() {
        auto* lane1 = timeline()->lane(1);
        auto* lane2 = timeline()->lane(2);
        QVERIFY(lane1 && lane2);
        QVERIFY(lane1->accessibleName().startsWith("SET 01"));
        QVERIFY(lane2->accessibleName().startsWith("SET 02"));
        QVERIFY(lane1->y() < lane2->y());
        QCOMPARE(photo("a0.jpg")->accessibleName(), QString("a0.jpg 2021:07:01 10:00:00"));
        QCOMPARE(photo("b0.jpg")->toolTip(), QString("b0.jpg 2021:07:01 10:58:30"));
        // On one axis: the later photo further right, in whichever lane.
        QVERIFY(photo("a0.jpg")->mapTo(timeline(), QPoint()).x() < photo("b0.jpg")->mapTo(timeline(), QPoint()).x());
        QVERIFY(photo("b0.jpg")->mapTo(timeline(), QPoint()).x() < photo("b1.jpg")->mapTo(timeline(), QPoint()).x());
        // Zoom with the keys: the distance between two photos grows and shrinks.
        const int before = photo("a1.jpg")->x() - photo("a0.jpg")->x();
        photo("a0.jpg")->setFocus();
        QTest::keyClick(photo("a0.jpg"), Qt::Key_Plus);
        QVERIFY(photo("a1.jpg")->x() - photo("a0.jpg")->x() > before);
        QTest::keyClick(photo("a0.jpg"), Qt::Key_Minus);
        // Zooming in and back out may land one pixel off through rounding, hence the tolerance.
        QVERIFY(std::abs(photo("a1.jpg")->x() - photo("a0.jpg")->x() - before) <= 1);
    }

    void mouseDragConfirmedWithEnterGivesTheSetThatOffset() {
        TimelinePhoto* b0 = photo("b0.jpg");
        const qint64 before = shownSeconds("b0.jpg");
        const qint64 otherBefore = shownSeconds("a0.jpg");
        const QPoint at = b0->mapToGlobal(b0->rect().center());
        // Two moves of 30 px each drag b0's lane 60 px to the left; the offset is -60 divided by
        // the pixels per second, rounded to whole seconds.
        sendMouse(b0, QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendMouse(b0, QEvent::MouseMove, at - QPoint(30, 0), Qt::LeftButton);
        sendMouse(b0, QEvent::MouseMove, at - QPoint(60, 0), Qt::LeftButton);
        sendMouse(b0, QEvent::MouseButtonRelease, at - QPoint(60, 0), Qt::NoButton);
        const qint64 offset = timeline()->pendingSeconds();
        QCOMPARE(timeline()->pendingSet(), 2);
        QCOMPARE(offset, qint64(std::llround(-60 / timeline()->pixelsPerSecond())));
        // The offset label ends with the same text offsetText() gives for the pending seconds.
        QVERIFY(child<QLabel>("timelineoffset")->text().endsWith(TripTimeline::offsetText(offset)));
        QCOMPARE(shownSeconds("b0.jpg"), before);  // nothing changes before it is confirmed
        b0->setFocus();
        QTest::keyClick(b0, Qt::Key_Return);
        // Return confirms: nothing stays pending, only set 2's photos move, and a0 in set 1 keeps
        // its time.
        QCOMPARE(timeline()->pendingSet(), 0);
        QCOMPARE(shownSeconds("b0.jpg"), before + offset);
        QCOMPARE(shownSeconds("a0.jpg"), otherBefore);
        const QString shown = QString::fromStdString(kavelora::timestampText(before + offset));
        // Only the first ten and last eight characters of the expected text, its date and time,
        // are looked for in the list line.
        QVERIFY2(line("b0.jpg").contains(shown.left(10)) && line("b0.jpg").contains(shown.right(8)),
                 qPrintable(line("b0.jpg")));
    }

    void keysMoveTheLaneEscapeCancelsConfirmKeepsTheMask() {
        const std::string maskBefore = s->project.SetShift[2];
        TimelinePhoto* b1 = photo("b1.jpg");
        b1->setFocus();
        // Shift+arrow moves the lane by 1 s, Ctrl+arrow by 60 s, Ctrl+Shift+arrow by 3600 s: here
        // +1 - 60 - 3600 = -3659 s, shown as "-1 h 00 min 59 s".
        QTest::keyClick(b1, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(b1, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(b1, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(timeline()->pendingSeconds(), qint64(1 - 60 - 3600));
        QCOMPARE(TripTimeline::offsetText(timeline()->pendingSeconds()), QString("-1 h 00 min 59 s"));
        // Escape drops the pending offset and leaves set 2's mask as it was.
        QTest::keyClick(b1, Qt::Key_Escape);
        QCOMPARE(timeline()->pendingSet(), 0);
        QCOMPARE(s->project.SetShift[2], maskBefore);

        // Arrows move between photos and lanes: from b1 left to b0, up to the first camera's lane.
        QTest::keyClick(b1, Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), photo("b0.jpg"));
        QTest::keyClick(photo("b0.jpg"), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), photo("a0.jpg"));
        QTest::keyClick(photo("a0.jpg"), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), photo("b0.jpg"));

        TimelinePhoto* b0 = photo("b0.jpg");
        // A new pending offset starts from zero after the cancel: -3600 + 60 + 60 + 1 = -3479 s,
        // which is 57 min 59 s back.
        QTest::keyClick(b0, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(b0, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(b0, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(b0, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(timeline()->pendingSeconds(), qint64(-3600 + 120 + 1));
        click("timelineconfirm");
        QCOMPARE(QString::fromStdString(s->project.SetShift[2]), QString("+0000+00+00+00-57-59"));
        // b0 was 10:58:30; 57 min 59 s earlier is 10:00:31.
        QVERIFY2(line("b0.jpg").contains("2021:07:01") && line("b0.jpg").contains("10:00:31"), qPrintable(line("b0.jpg")));
    }

    void pickedPairIsAlignedTheUpperLaneKeepingItsTime() {
        QTest::mouseClick(photo("a0.jpg"), Qt::LeftButton);
        QTest::mouseClick(photo("b0.jpg"), Qt::LeftButton, Qt::ControlModifier);
        // A plain click picks a0 and a Ctrl+click adds b0, one photo from each lane.
        QCOMPARE(timeline()->picked().size(), std::size_t(2));
        QVERIFY(child<QPushButton>("timelinealign")->isEnabled());
        // By default the right time is set 1's, the upper lane, so set 2 moves.
        QCOMPARE(child<QComboBox>("timelineright")->currentData().toInt(), 1);
        click("timelinealign");
        QCOMPARE(shownSeconds("b0.jpg"), shownSeconds("a0.jpg"));
        QVERIFY(line("a0.jpg").contains("10:00:00"));
        QVERIFY2(line("b0.jpg").contains("10:00:00"), qPrintable(line("b0.jpg")));
        // Set 2 moved by -58 min 30 s as a whole, so b1 goes from 11:30:00 to 10:31:30 too.
        QVERIFY2(line("b1.jpg").contains("10:31:30"), qPrintable(line("b1.jpg")));

        // The lower lane marked as right: the upper one moves.
        QTest::mouseClick(photo("a1.jpg"), Qt::LeftButton);
        QTest::mouseClick(photo("b1.jpg"), Qt::LeftButton, Qt::ControlModifier);
        auto* right = child<QComboBox>("timelineright");
        // Marking set 2 as right makes set 1 move instead: a1 goes from 12:00:00 to 10:31:30, a
        // shift of -5310 s.
        right->setCurrentIndex(right->findData(2));
        click("timelinealign");
        QVERIFY2(line("b1.jpg").contains("10:31:30"), qPrintable(line("b1.jpg")));
        QVERIFY2(line("a1.jpg").contains("10:31:30"), qPrintable(line("a1.jpg")));
        // The first camera's lane moved by a1's 12:00:00 to b1's 10:31:30.
        QCOMPARE(shownSeconds("a0.jpg"), shownSeconds("b0.jpg") - (3600 + 28 * 60 + 30));
    }

    // Screenshots for a person to look at: KAVELORA_SHOTS names the folder.
    void screenshot() {
        const QByteArray folder = qgetenv("KAVELORA_SHOTS");
        // Without the folder variable the slot is skipped, so normal runs write no files.
        if (folder.isEmpty()) QSKIP("KAVELORA_SHOTS not set");
        // KAVELORA_SHOT_CAMERAS: two folders of real photos ("first:second") to show instead.
        const QList<QByteArray> cameras = qgetenv("KAVELORA_SHOT_CAMERAS").split(':');
        // Only a value that splits into exactly two parts switches to real photos; anything else
        // falls through to the test photos.
        if (cameras.size() == 2) {
            // The project is emptied before the real folders are added, so the test photos are not
            // shown with them.
            s->project = {};
            addFolder(cameras[0].toStdString(), 0);
            addFolder(cameras[1].toStdString(), 1);
            // The waits give the timeline time to show the photos before the window is grabbed.
            QTest::qWait(1500);
            for (int i = 0; i < 5; ++i) QTest::keyClick(timeline(), Qt::Key_Plus);
            timeline()->window()->grab().save(QString::fromLocal8Bit(folder) + "/timeline-photos.png");
            return;
        }
        QTest::mouseClick(photo("a0.jpg"), Qt::LeftButton);
        QTest::mouseClick(photo("b0.jpg"), Qt::LeftButton, Qt::ControlModifier);
        photo("b1.jpg")->setFocus();
        // A pending -3600 s on the second lane is left unconfirmed, so the screenshot shows a lane
        // being moved.
        QTest::keyClick(photo("b1.jpg"), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(500);
        const QString size = QString("%1x%2").arg(w->screen()->size().width()).arg(w->screen()->size().height());
        // The file name carries the screen size: a 1920 by 1080 screen gives
        // timeline-1920x1080.png.
        timeline()->window()->grab().save(QString::fromLocal8Bit(folder) + "/timeline-" + size + ".png");
    }
};

// Q_OBJECT in a .cpp file needs the moc output included below.
QTEST_MAIN(TripTimelineTest)
#include "triptimeline_test.moc"
