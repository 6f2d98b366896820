// The main window driven as a user drives it: a folder typed into the file panel, files selected and
// added, the project sorted, a set shifted through the set selector and the change dialog, photo and
// entry dates edited, an export, the project saved, reset and loaded, and the language switched.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "metadata/exif_reader.h"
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
#include "ui/taalselect.h"
#include "ui/toonfotogroot.h"

using kavelora::Declararties;
using namespace kavelora::test;

namespace {

// Without a second date the digitised date copies the original, so both fields hold the same time.
ExifImage photoAt(const char* original, const char* digitized = nullptr) {
    ExifImage img;
    img.original = std::string(original);
    if (digitized) img.digitized = std::string(digitized);
    else img.digitized = std::string(original);
    return img;
}

}  // namespace

class HoofdschermTest : public WindowFixture {
    Q_OBJECT

private:
    // Made afresh in init and dropped in cleanup, so each test starts with an empty photo folder.
    std::unique_ptr<TempDir> photos;

    QString text(const char* label) { return child<QLabel>(label)->text(); }
    // The display text of entry i; at() fails on a row past the end rather than reading beyond the
    // table.
    std::string line(int i) { return s->project.ProjectTable.at(i).ProjectLine; }

    void writePhoto(const char* name, const ExifImage& img) { writeBytes(photos->file(name), buildJpeg(img).bytes); }

    // A single click first selects the item, then the double-click opens it; the QVERIFY leaves
    // only this helper when the name is absent.
    void doubleClickFile(const QString& name) {
        const QList<QListWidgetItem*> found = files()->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        const QPoint at = files()->visualItemRect(found.first()).center();
        QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(files()->viewport(), Qt::LeftButton, {}, at);
    }
    void clickLine(int row, Qt::KeyboardModifiers mods = {}) {
        // Scrolled into view first so that visualRect gives a point inside the viewport that the
        // click can reach.
        list()->scrollTo(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, mods, list()->visualRect(list()->model()->index(row, 0)).center());
    }
    // Three photos, selected all in File1, added with the set chosen in setselectie (none: SET 01).
    void addThree(int setIndex = -1) {
        // Written out of name order; sorted by name a.JPG comes first, dated 2010, while b.jpg and
        // c.jpeg share one date so a stable date sort keeps them in name order.
        writePhoto("b.jpg", photoAt("2011:09:24 15:11:15"));
        writePhoto("a.JPG", photoAt("2010:01:01 00:00:00"));
        writePhoto("c.jpeg", photoAt("2011:09:24 15:11:15"));
        typeFolder(QString::fromStdString(photos->path()));
        // The default -1 leaves no set chosen, which the adding treats as SET 01.
        child<QComboBox>("setselectie")->setCurrentIndex(setIndex);
        click("allesselecteren");
        click("Toevoegen");
    }
    // The change dialog: some clicks on its controls, then OK.
    static void clickInDialog(changedate* d, std::initializer_list<const char*> names) {
        for (const char* n : names) QTest::mouseClick(childOf<QAbstractButton>(d, n), Qt::LeftButton);
    }

private slots:
    // A config folder of the test's own, so settings written by one test never reach the user's or
    // another run's.
    void initTestCase() { useOwnConfigFolder(); }
    void init() {
        photos = std::make_unique<TempDir>();
        openWindow();
    }
    void cleanup() {
        closeWindow();
        photos.reset();
    }

    // Texts expected here are the built-in English ones, since no language file is chosen at
    // start.
    void startsWithEnglishCaptionsAndEmptyProject() {
        QCOMPARE(w->windowTitle(), QString("Kavelora 1.0"));
        QStringList menus;
        for (QAction* a : w->menuBar()->actions()) menus << a->text();
        QCOMPARE(menus, (QStringList{"&File", "&View", "&Setup", "&Help"}));
        QCOMPARE(text("Label7"), QString("Photo information"));
        QCOMPARE(child<QPushButton>("Toevoegen")->text(), QString("<<< Add"));
        QCOMPARE(child<QPushButton>("bExport")->text(), QString("Export"));
        QCOMPARE(child<QToolButton>("deletefoto")->toolTip(), QString("Delete photo"));
        QCOMPARE(list()->model()->rowCount(), 0);
        QVERIFY(!child<QPushButton>("savefotobutton")->isEnabled());
        QVERIFY(!child<QToolButton>("editdatorg")->isEnabled());
        QVERIFY(child<QToolButton>("editomschr")->isHidden());
        QVERIFY(child<QPushButton>("Command1")->isHidden());
        // 15 sets on offer, SET 01 preselected; a fresh project's mask for set 1 is the blank
        // mask.
        QCOMPARE(child<QComboBox>("setselectie")->count(), 15);
        QCOMPARE(child<QComboBox>("setselectie")->currentText(), QString("SET 01"));
        QVERIFY(!text("bodeml").isEmpty());
        QCOMPARE(s->project.SetShift[1], kavelora::BlankMask);
    }

    void menusHoldTheirItemsInOrder() {
        auto names = [](QMenu* menu) {
            QStringList list;
            for (QAction* a : menu->actions()) list << a->objectName();
            return list;
        };
        QCOMPARE(names(childOf<QMenu>(w.get(), "Bestand")),
                 (QStringList{"saveproject", "Loadproject", "projectleegmaken", "restorefoto", "streep2", "Eindeprog"}));
        QCOMPARE(names(childOf<QMenu>(w.get(), "View")), (QStringList{"Diashow", "triptimeline", "thumbnails"}));
        // The third item, with an empty name, is the action that opens the diainterval submenu;
        // the last line checks that it does.
        QCOMPARE(names(childOf<QMenu>(w.get(), "setup")).join(","),
                 QString("taal,streep1,,streep3,backupcopy,keepfiledates,copyfiletimes,tripzone"));  // the submenu's own action has no name
        QCOMPARE(names(childOf<QMenu>(w.get(), "diainterval")), (QStringList{"sec1", "sec5", "sec10"}));
        QCOMPARE(names(childOf<QMenu>(w.get(), "helpmenu")), (QStringList{"help", "Over"}));
        QVERIFY(action("streep2")->isSeparator());
        QCOMPARE(childOf<QMenu>(w.get(), "setup")->actions().at(2)->menu(), childOf<QMenu>(w.get(), "diainterval"));
    }

    void checkMarksOfTheSetupMenu() {
        QAction* backup = action("backupcopy");
        QVERIFY(backup->isChecked());
        backup->trigger();
        QVERIFY(!backup->isChecked());
        QVERIFY(!s->BackupCopy);
        backup->trigger();
        QVERIFY(s->BackupCopy);

        QVERIFY(!action("sec1")->isChecked() && !action("sec5")->isChecked() && !action("sec10")->isChecked());
        action("sec5")->trigger();
        // A second trigger on the checked item must leave it checked, so the three form a group
        // where one stays chosen.
        action("sec5")->trigger();  // a click on the checked item keeps it checked
        QVERIFY(action("sec5")->isChecked());
        QCOMPARE(s->SlideIntervalMs, 5000);
        action("sec10")->trigger();
        QVERIFY(action("sec10")->isChecked() && !action("sec5")->isChecked());
        QCOMPARE(s->SlideIntervalMs, 10000);
    }

    // "End program" (and Ctrl+Q) ends as closing the window does: the settings are saved.
    void endProgramSavesSettingsAsClosingDoes() {
        const std::string ini = programDir->file("Kavelora.ini");
        action("backupcopy")->trigger();
        // Ctrl+Q goes through the same path as closing, so the settings file is written with
        // BACKUP turned off by the trigger above.
        QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(ended);
        // rfind with position 0 is a prefix test: the file must start with these lines, and the
        // empty LANGUAGE stands for English.
        QVERIFY(readBytes(ini).rfind("LANGUAGE=\r\nBACKUP=FALSE\r\nDIAINTERVAL=", 0) == 0);
    }

    void hiddenCommand1WritesLanguageTemplate() {
        child<QPushButton>("Command1")->click();
        const std::string bytes = readBytes(programDir->file("KaveloraEN.lng"));
        // The template starts with the language header and then the numbered texts, each line
        // ending in CR LF.
        QVERIFY(bytes.rfind("<EN>English\r\n<01>File\r\n", 0) == 0);
    }

    void layoutFollowsTheWindowSize() {
        w->resize(1200, 700);
        // Twips per pixel of this screen, used to turn the layout's twip places into pixels below.
        const double tpp = w->twipsPerPixel();
        const QWidget* inside = w->centralWidget();
        const QRect f = child<QListWidget>("File1")->geometry();
        const QRect shape2 = child<QWidget>("Shape2")->geometry();
        // The file panel hangs on the inside's right edge, whatever the frame; the list fills the gap
        // up to the arrows; the footer rests on the inside's bottom edge.
        QCOMPARE(shape2.right() + 1, inside->width());
        // The panel's left in twips is the inside width less 5895 plus 480; at 15 twips per pixel
        // and 1000 pixels that is 15000 - 5415 = 9585 twips, 639 pixels.
        QCOMPARE(f.left(), qRound((inside->width() * tpp - 5895 + 480) / tpp));
        // 200 twips separate the list's right edge from the arrow buttons.
        QCOMPARE(list()->geometry().right() + 1 + qRound(200 / tpp),
                 child<QToolButton>("omhoog")->geometry().left());
        const QRect footer = child<QLabel>("bodeml")->geometry();
        // Allowed one pixel of difference for the rounding from twips to pixels.
        QVERIFY2(std::abs(footer.bottom() + 1 - inside->height()) <= 1, qPrintable(QString::number(footer.bottom())));
    }

    // Below the least size the window does not shrink, and at the least size nothing overlaps.
    void leastSizeKeepsControlsApart() {
        w->resize(300, 200);
        // The resize below the least size is clamped, so the window lands exactly on its minimum.
        QCOMPARE(w->size(), w->minimumSize());
        const auto rect = [this](const char* name) { return child<QWidget>(name)->geometry(); };
        QVERIFY(rect("Shape2").left() > rect("ZetSetmasker").right());
        QVERIFY(rect("Shape3").left() > rect("deselect").right());
        QVERIFY(rect("bodeml").top() > rect("Shape1").bottom());
        QVERIFY(rect("bodeml").top() > rect("Shape3").bottom());
        QVERIFY(rect("bodeml").top() > rect("deselect").bottom());
        QVERIFY(rect("bodeml").bottom() < w->centralWidget()->height());
        QVERIFY(!rect("omhoog").intersects(rect("Shape2")));
    }

    void filePanelListsPhotosOfTheTypedFolder() {
        writePhoto("b.jpg", {});
        writePhoto("A.JPG", {});
        writePhoto("c.jpeg", {});
        // Phone pictures and clips by their extensions, without regard to case.
        writeBytes(photos->file("d.png"), pngBytes());
        writeBytes(photos->file("e.HEIC"), "x");
        writeBytes(photos->file("f.Mp4"), "x");
        writeBytes(photos->file("g.gif"), "x");
        writeBytes(photos->file("notes.txt"), "x");
        writeBytes(photos->file("._A.JPG"), "x");
        typeFolder(QString::fromStdString(photos->path()));
        QStringList shown;
        for (int i = 0; i < files()->count(); ++i) shown << files()->item(i)->text();
        QCOMPARE(shown, (QStringList{"A.JPG", "b.jpg", "c.jpeg", "d.png", "e.HEIC", "f.Mp4"}));

        // A name in Latin-1 bytes, not valid UTF-8, still opens by its own bytes.
        const std::string latin1 = photos->file("caf\xe9.jpg");
        writeBytes(latin1, buildJpeg({}).bytes);
        typeFolder(QString::fromStdString(photos->path()));
        // Sorted, the new name falls between c.jpeg and d.png, at row 3, which the next lines
        // open.
        QCOMPARE(files()->count(), 7);
        files()->setCurrentRow(3);
        w->openPhotoFromFileList(files()->item(3));
        QCOMPARE(s->Shown.path, latin1);
        QCOMPARE(text("fabricantl"), QString(": Canon"));
        // Removed again so that the picker's listing further down counts six files.
        std::filesystem::remove(latin1);
        QCOMPARE(files()->selectionMode(), QAbstractItemView::ExtendedSelection);

        // A folder that does not exist empties the file list rather than keeping the old names.
        typeFolder(QString::fromStdString(photos->path()) + "/missing");
        QCOMPARE(files()->count(), 0);

        // The folder button asks the picker, titled with the table's "Select Folder".
        auto* browser = child<FolderBrowser>("FolderBrowser1");
        QString title, start;
        browser->setPicker([&](QWidget*, const QString& t, const QString& from) {
            title = t;
            start = from;
            // Returned with a trailing slash, which the later Enter check shows does not double in
            // a photo's path.
            return QString::fromStdString(photos->path()) + "/";
        });
        QTest::mouseClick(browser->cmdBrowse(), Qt::LeftButton);
        QCOMPARE(title, QString("Select Folder"));
        // The list is counted only after waitForFileList, once the picked folder has been read in.
        waitForFileList();
        QCOMPARE(files()->count(), 6);

        // The pickers start at a folder the user knows: the file panel's at its own, the export's at the
        // file panel's until it has its own.
        QTest::mouseClick(browser->cmdBrowse(), Qt::LeftButton);
        QCOMPARE(start, QString::fromStdString(photos->path()) + "/");
        auto* exportBrowser = child<FolderBrowser>("FolderBrowser2");
        exportBrowser->setPicker([&](QWidget*, const QString&, const QString& from) {
            start = from;
            return QString();
        });
        QTest::mouseClick(exportBrowser->cmdBrowse(), Qt::LeftButton);
        // The export picker has no folder of its own yet, so it starts at the file panel's.
        QCOMPARE(start, QString::fromStdString(photos->path()) + "/");
        exportBrowser->setText(QDir::tempPath());
        // Once the export field holds a folder, its picker starts there instead.
        QTest::mouseClick(exportBrowser->cmdBrowse(), Qt::LeftButton);
        QCOMPARE(start, QDir::tempPath());

        // A typed trailing "/" gives no "//" in the photo's path.
        files()->setCurrentRow(0);
        QTest::keyClick(files(), Qt::Key_Return);  // Enter opens the file, as a double-click does
        QVERIFY(!w->shownPicturePath().empty());
        QVERIFY(w->shownPicturePath().find("//") == std::string::npos);
        QCOMPARE(QString::fromStdString(w->shownPicturePath()), QString::fromStdString(photos->path()) + "/" + files()->item(0)->text());
    }

    // A phone picture and a clip show their metadata and their picture (a clip its first frame).
    void doubleClickShowsPhonePicturesAndClips() {
        const std::string formats = std::string(KAVELORA_SAMPLES_DIR) + "/formats";
        // Skipped, not failed, when the sample files are not beside the checkout.
        if (!std::filesystem::exists(formats + "/MANIFEST.tsv")) QSKIP("samples folder absent");
        for (const char* name : {"IMG_5195.HEIC", "with-gps.mov"})
            writeBytes(photos->file(name), readBytes(formats + "/" + name));
        typeFolder(QString::fromStdString(photos->path()));
        doubleClickFile("IMG_5195.HEIC");
        QCOMPARE(text("modell"), QString(": iPhone 11 Pro Max"));
        // HEIC dates keep their sub-seconds and time zone in the shown text.
        QCOMPARE(text("datorgl"), QString(": 2021:04:11 15:47:53.054 -05:00"));  // sub-seconds and zone
        QVERIFY(!child<QLabel>("Image1")->pixmap().isNull());
        doubleClickFile("with-gps.mov");
        QCOMPARE(text("fabricantl"), QString(": Apple"));
        QCOMPARE(text("datorgl"), QString(": 2019:07:24 11:25:40 +03:00"));
        QCOMPARE(text("datdigl"), QString(": not available"));
        QVERIFY(!child<QLabel>("Image1")->pixmap().isNull());
    }

    // A clip's make and model come from its metadata keys as UTF-8 and are shown as such, where an
    // Exif make is Latin-1.
    void clipMakeAndModelShowAsUtf8() {
        ClipSpec clip;
        // The same time for creation, modification and the video track; the 640 and 480 are the
        // track's frame size.
        clip.creation = clip.modification = 3700000000u;
        clip.tracks = {{"vide", 0, 3700000000u, 3700000000u, 640, 480}};
        // Make and model are given as UTF-8 bytes, here an accented e and a U with umlaut.
        clip.make = "Caf\xC3\xA9 Cams";
        clip.model = "\xC3\x9C" "ber 5";
        writeBytes(photos->file("clip.mp4"), buildClip(clip));
        typeFolder(QString::fromStdString(photos->path()));
        doubleClickFile("clip.mp4");
        QCOMPARE(text("fabricantl"), QString::fromUtf8(": Caf\xC3\xA9 Cams"));
        QCOMPARE(text("modell"), QString::fromUtf8(": \xC3\x9C" "ber 5"));
    }

    void doubleClickShowsThePhoto() {
        ExifImage noDigitized = photoAt("2011:09:24 15:11:15");
        noDigitized.digitized.reset();
        // Built with a length of 17 because the code "ASCII" is padded with NULs to 8 bytes; the
        // trailing blanks of "Holiday" are dropped when shown.
        noDigitized.userComment = std::string("ASCII\0\0\0Holiday  ", 17);
        writePhoto("full.jpg", {});
        writePhoto("partial.jpg", noDigitized);
        ExifImage broken;
        // A JPEG with metadata but no picture data, for the empty-picture case further down.
        broken.picture = false;
        writePhoto("broken.jpg", broken);
        // A GIF under a JPEG's name: no type the program reads (a PNG would now be read as one).
        writeBytes(photos->file("fake.jpg"), "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
        typeFolder(QString::fromStdString(photos->path()));

        doubleClickFile("full.jpg");
        QCOMPARE(text("fabricantl"), QString(": Canon"));
        QCOMPARE(text("modell"), QString(": Canon EOS 40D"));
        QCOMPARE(text("sizel"), QString(": 3000x4000"));
        QCOMPARE(text("datorgl"), QString(": 2009:07:15 10:20:30"));
        QCOMPARE(text("datdigl"), QString(": 2009:07:15 10:20:30"));
        QCOMPARE(text("omschrijvingl"), QString(": not available"));
        QCOMPARE(text("bestnaaml"), QString::fromStdString(photos->file("full.jpg")));
        QVERIFY(child<QToolButton>("editdatorg")->isEnabled());
        QVERIFY(child<QToolButton>("editdatdig")->isEnabled());
        QVERIFY(!child<QLabel>("Image1")->pixmap().isNull());
        // Opening from the file panel points later date edits at the file itself, not at a project
        // entry.
        QCOMPARE(s->ChangeTarget, int(kavelora::ChangeFile));

        // A click on the picture shows it large.
        QString large;
        // whenShown is set up before the click because the dialog opens modally and the click
        // returns only after it closes.
        whenShown<Toonfotogroot>([&large](Toonfotogroot* d) {
            large = d->windowTitle();
            d->close();
        });
        QTest::mouseClick(child<QLabel>("Image1"), Qt::LeftButton);
        QCOMPARE(large, QString("Kavelora 1.0"));

        doubleClickFile("partial.jpg");
        QCOMPARE(text("datorgl"), QString(": 2011:09:24 15:11:15"));
        QCOMPARE(text("datdigl"), QString(": not available"));
        QCOMPARE(text("omschrijvingl"), QString(": Holiday"));
        QVERIFY(!child<QToolButton>("editdatdig")->isEnabled());

        // Starts like a JPEG but holds no picture: the metadata with an empty picture.
        doubleClickFile("broken.jpg");
        QCOMPARE(text("fabricantl"), QString(": Canon"));
        QVERIFY(child<QLabel>("Image1")->pixmap().isNull());

        // Of no type the program reads: nothing of the photo before stays, the panel says why.
        doubleClickFile("fake.jpg");
        QCOMPARE(text("bestnaaml"), QString::fromStdString(photos->file("fake.jpg")));
        // Unreadable: the picture label carries the reason as text and every field falls back to
        // not available.
        QCOMPARE(text("Image1"), QString("Cannot read this file"));
        QCOMPARE(text("fabricantl"), QString(": not available"));
        QCOMPARE(s->Shown.path, photos->file("fake.jpg"));
    }

    void editOriginalDateCombinedAndSave() {
        // buildJpeg reports where the two 19-byte date fields lie in the bytes, used to check the
        // save below.
        const BuiltJpeg built = buildJpeg(photoAt("2011:09:24 15:11:15"));
        writeBytes(photos->file("p.jpg"), built.bytes);
        typeFolder(QString::fromStdString(photos->path()));
        doubleClickFile("p.jpg");

        // Cancel changes nothing.
        whenShown<changedate>([](changedate* d) {
            // uurup would add an hour, but Cancel must throw that away, leaving the date and the
            // save button as they were.
            clickInDialog(d, {"uurup", "dannuleerbut"});
        });
        click("editdatorg");
        QCOMPARE(text("datorgl"), QString(": 2011:09:24 15:11:15"));
        QVERIFY(!child<QPushButton>("savefotobutton")->isEnabled());

        bool combineOffered = false;
        whenShown<changedate>([&combineOffered](changedate* d) {
            // The combine box starts checked, so the digitised date takes the same one-hour step
            // as the original.
            combineOffered = d->datecomboBox()->isChecked();
            clickInDialog(d, {"uurup", "okknop"});
        });
        click("editdatorg");
        QVERIFY(combineOffered);
        QCOMPARE(text("datorgl"), QString(": 2011:09:24 16:11:15"));
        QCOMPARE(text("datdigl"), QString(": 2011:09:24 16:11:15"));
        QVERIFY(child<QPushButton>("savefotobutton")->isEnabled());

        click("savefotobutton");
        QVERIFY(!child<QPushButton>("savefotobutton")->isEnabled());
        const std::string after = readBytes(photos->file("p.jpg"));
        QCOMPARE(after.size(), built.bytes.size());
        // Every byte outside the two date fields must be unchanged and the size the same, so the
        // save writes the dates in place.
        for (std::size_t i = 0; i < after.size(); ++i) {
            const bool inDate = (i >= built.originalPos && i < built.originalPos + 19) ||
                                (i >= built.digitizedPos && i < built.digitizedPos + 19);
            if (!inDate && after[i] != built.bytes[i]) QFAIL(qPrintable(QString("byte %1 changed").arg(i)));
        }
        QCOMPARE(after.substr(built.originalPos, 19), std::string("2011:09:24 16:11:15"));
        QCOMPARE(after.substr(built.digitizedPos, 19), std::string("2011:09:24 16:11:15"));
        // The .old file holds the bytes from before the save, as backup copies are on by default.
        QCOMPARE(readBytes(photos->file("p.jpg.old")), built.bytes);
        QVERIFY(!QImage(QString::fromStdString(photos->file("p.jpg"))).isNull());
    }

    // "Save photo" writes the photo shown, whatever was read after it: adding files to the project reads
    // each of them but shows none, so the edited photo keeps its pending change and gets it.
    void savePhotoWritesTheShownPhotoAfterFilesWereAdded() {
        const BuiltJpeg built = buildJpeg(photoAt("2011:09:24 15:11:15"));
        // The name 0.jpg sorts before a.JPG, so the edited photo is read first and another is read
        // after it.
        writeBytes(photos->file("0.jpg"), built.bytes);  // listed first, so not the last one added
        typeFolder(QString::fromStdString(photos->path()));
        doubleClickFile("0.jpg");
        whenShown<changedate>([](changedate* d) { clickInDialog(d, {"uurup", "okknop"}); });
        click("editdatorg");
        QVERIFY(child<QPushButton>("savefotobutton")->isEnabled());

        // addThree selects all four listed files and adds them, reading each, while the info panel
        // keeps 0.jpg.
        addThree();  // reads 0.jpg, a.JPG, b.jpg and c.jpeg, in that order
        QCOMPARE(s->project.EntryCount(), 4);
        const std::string lastAdded = readBytes(photos->file("c.jpeg"));
        QCOMPARE(text("bestnaaml"), QString::fromStdString(photos->file("0.jpg")));
        QVERIFY(child<QPushButton>("savefotobutton")->isEnabled());

        click("savefotobutton");
        QVERIFY(!child<QPushButton>("savefotobutton")->isEnabled());
        const std::string after = readBytes(photos->file("0.jpg"));
        QCOMPARE(after.size(), built.bytes.size());
        QCOMPARE(after.substr(built.originalPos, 19), std::string("2011:09:24 16:11:15"));
        QCOMPARE(after.substr(built.digitizedPos, 19), std::string("2011:09:24 16:11:15"));
        // c.jpeg, the last one read, is neither changed nor given a backup.
        QCOMPARE(readBytes(photos->file("c.jpeg")), lastAdded);
        QVERIFY(!exists(photos->file("c.jpeg.old")));
    }

    void editWithoutCombineAndFailedSave() {
        const BuiltJpeg built = buildJpeg(photoAt("2011:09:24 15:11:15"));
        writeBytes(photos->file("p.jpg"), built.bytes);
        typeFolder(QString::fromStdString(photos->path()));
        doubleClickFile("p.jpg");
        whenShown<changedate>([](changedate* d) {
            // With combine off the day step goes to the original date only; the digitised date
            // stays at the 24th.
            d->datecomboBox()->setChecked(false);
            clickInDialog(d, {"dagup", "okknop"});
        });
        click("editdatorg");
        QCOMPARE(text("datorgl"), QString(": 2011:09:25 15:11:15"));
        QCOMPARE(text("datdigl"), QString(": 2011:09:24 15:11:15"));

        // The file was cut short after it was read: the dates lie past its end and cannot be written.
        const std::string cut = built.bytes.substr(0, built.originalPos + 5);
        writeBytes(photos->file("p.jpg"), cut);
        // The failure is reported, naming the photo.
        QStringList reported;
        // Any dialog triggers this handler, so it goes on only for the report dialog by its object
        // name.
        whenShown<QDialog>([&reported](QDialog* d) {
            if (d->objectName() != "reportdialog") return;
            auto* lines = childOf<QListWidget>(d, "reportlist");
            for (int i = 0; i < lines->count(); ++i) reported << lines->item(i)->text();
            QTest::mouseClick(childOf<QAbstractButton>(d, "reportok"), Qt::LeftButton);
        });
        click("savefotobutton");
        QCOMPARE(reported.size(), 1);
        QVERIFY(reported[0].startsWith(QString::fromStdString(photos->file("p.jpg"))));
        // After the failure the change stays pending and the save button on, and the cut file is
        // left as it was.
        QVERIFY(child<QPushButton>("savefotobutton")->isEnabled());
        QCOMPARE(readBytes(photos->file("p.jpg")), cut);
    }

    void projectListOperations() {
        addThree();
        QCOMPARE(s->project.EntryCount(), 3);
        QCOMPARE(list()->model()->rowCount(), 3);
        // The first 21 characters hold the number and set with separators; the name starts at 49
        // and is padded with blanks to 30 characters.
        QCOMPARE(line(0).substr(0, 21), std::string(" 0001  |  SET 01  |  "));
        QCOMPARE(line(0).substr(49), std::string("a.JPG") + std::string(25, ' '));
        QCOMPARE(line(2).substr(0, 5), std::string(" 0003"));
        QCOMPARE(list()->model()->index(1, 0).data().toString(), QString::fromStdString(line(1)));
        // Equal advances for i and W show a fixed-width font, which the padded columns rely on.
        const QFontMetrics metrics(list()->font());  // columns line up: every character equally wide
        QCOMPARE(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));

        // Moves by the arrows keep the selection on the moved line; the numbers follow the positions.
        clickLine(0);  // a.JPG, 2010
        // Down twice takes a.JPG from row 0 to 2; the number column is rewritten for the new
        // place.
        click("omlaag");
        QVERIFY(list()->selectionModel()->isRowSelected(1, {}));
        QVERIFY(!list()->selectionModel()->isRowSelected(0, {}));
        click("omlaag");
        QVERIFY(line(2).find("a.JPG") != std::string::npos);
        QCOMPARE(line(2).substr(0, 5), std::string(" 0003"));
        QCOMPARE(s->project.ProjectTable[2].ProjectPath, photos->file("a.JPG"));
        // Up then down returns a.JPG to the last row.
        click("omhoog");
        click("omlaag");
        QVERIFY(line(2).find("a.JPG") != std::string::npos);

        // "Sort on date": the 2010 photo first, the two equal dates in their former order.
        click("Datumsort");
        QVERIFY(line(0).find("a.JPG") != std::string::npos);
        QVERIFY(line(1).find("b.jpg") != std::string::npos);
        QVERIFY(line(2).find("c.jpeg") != std::string::npos);
        QCOMPARE(line(0).substr(0, 5), std::string(" 0001"));
        QCOMPARE(s->project.ProjectTable[0].ProjectPath, photos->file("a.JPG"));

        click("selectall");
        QCOMPARE(list()->selectionModel()->selectedRows().size(), 3);
        QVERIFY(s->project.ProjectTable[0].Selected && s->project.ProjectTable[1].Selected);
        click("deselect");
        QCOMPARE(list()->selectionModel()->selectedRows().size(), 0);

        clickLine(0);
        // Ctrl adds row 2 to row 0 without selecting row 1, which the Selected flags mirror.
        clickLine(2, Qt::ControlModifier);
        QVERIFY(s->project.ProjectTable[0].Selected && !s->project.ProjectTable[1].Selected && s->project.ProjectTable[2].Selected);
        // Deleting rows 0 and 2 leaves b.jpg alone, renumbered 0001.
        click("deletefoto");
        QCOMPARE(s->project.EntryCount(), 1);
        QCOMPARE(list()->model()->rowCount(), 1);
        QVERIFY(line(0).find("b.jpg") != std::string::npos);
        QCOMPARE(line(0).substr(0, 5), std::string(" 0001"));
    }

    void lineClickShowsEntryUnlessDisabled() {
        addThree();
        clickLine(1);
        // A click on a line points later date edits at the project entry, not at the file.
        QCOMPARE(s->ChangeTarget, int(kavelora::ChangeEntry));
        QCOMPARE(text("bestnaaml"), QString::fromStdString(s->project.ProjectTable[1].ProjectPath));
        QCOMPARE(text("datorgl"), QString(": 2011:09:24 15:11:15"));

        // The Down key moves to the next line and shows it, as a click on it would.
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(text("bestnaaml"), QString::fromStdString(s->project.ProjectTable[2].ProjectPath));

        // With list clicks switched off, the click selects nothing new for the panel, which still
        // shows row 2.
        s->ListClickEnabled = false;
        clickLine(0);
        QCOMPARE(text("bestnaaml"), QString::fromStdString(s->project.ProjectTable[2].ProjectPath));
    }

    void selectSetAndShiftSet() {
        // Index 1 of the combo is SET 02; the set column of each line reads SET 02 for these three
        // files.
        addThree(1);  // SET 02
        writePhoto("d.jpg", photoAt("1999:12:31 23:30:00"));
        typeFolder(QString::fromStdString(photos->path()));
        files()->clearSelection();
        // Only d.jpg is selected, so only it is added with SET 05 and becomes row 3.
        files()->findItems("d.jpg", Qt::MatchExactly).first()->setSelected(true);
        child<QComboBox>("setselectie")->setCurrentIndex(4);  // SET 05
        click("Toevoegen");
        QCOMPARE(line(3).substr(10, 6), std::string("SET 05"));

        // "Select SET" with SET 02 adds its lines to the selection and loads no entry.
        clickLine(3);
        // Reset to 0 so the check below proves that choosing a set loaded no entry.
        s->ChangeTarget = 0;
        whenShown<Setselector>([](Setselector* d) {
            childOf<QComboBox>(d, "setselectie")->setCurrentIndex(1);
            QTest::mouseClick(childOf<QPushButton>(d, "okknop"), Qt::LeftButton);
        });
        click("setselect");
        // The three SET 02 lines join the line already selected by the click: 4 in all.
        QCOMPARE(list()->selectionModel()->selectedRows().size(), 4);
        QCOMPARE(s->ChangeTarget, 0);

        // "Shift date" for SET 05: one hour later in set mode, shown across the year boundary.
        whenShown<Setselector>([](Setselector* d) {
            childOf<QComboBox>(d, "setselectie")->setCurrentIndex(4);
            QTest::mouseClick(childOf<QPushButton>(d, "okknop"), Qt::LeftButton);
            // Registered inside the set selector's handler, as the change dialog opens only after
            // the selector's OK.
            whenShown<changedate>([](changedate* c) { clickInDialog(c, {"uurup", "okknop"}); });
        });
        click("ZetSetmasker");
        // uurup makes the hour field 01; the mask of SET 05 now adds one hour to each of its
        // entries.
        QCOMPARE(s->project.SetShift[5], std::string("+0000+00+00+01+00+00"));
        QCOMPARE(s->ChangeTarget, 0);
        // 1999:12:31 23:30:00 plus the set's hour is 2000:01:01 00:30:00, both in the project line
        // and in the list's text.
        QCOMPARE(line(3).substr(21, 23), std::string("2000:01:01  |  00:30:00"));
        QCOMPARE(list()->model()->index(3, 0).data().toString().mid(21, 23), QString("2000:01:01  |  00:30:00"));
        // The SET 02 line keeps its time, as the mask applies only to SET 05.
        QCOMPARE(line(0).substr(21, 23), std::string("2010:01:01  |  00:00:00"));

        // Cancelling the set selector changes nothing.
        whenShown<Setselector>([](Setselector* d) {
            QTest::mouseClick(childOf<QPushButton>(d, "dannuleerbut"), Qt::LeftButton);
        });
        click("ZetSetmasker");
        QCOMPARE(s->project.SetShift[5], std::string("+0000+00+00+01+00+00"));
    }

    void editProjectEntryDate() {
        addThree(11);  // SET 12, already given a mask of one hour
        // The mask is given after adding, so the entry's shown time includes it only when
        // recomputed on edit.
        s->project.SetShift[12] = "+0000+00+00+01+00+00";
        const std::string before = readBytes(photos->file("b.jpg"));
        clickLine(1);  // b.jpg, photographed 2011:09:24 15:11:15
        std::string base;
        whenShown<changedate>([&base, this](changedate* d) {
            base = s->ChangeBase;
            clickInDialog(d, {"uurup", "okknop"});
        });
        click("editdatorg");
        // The dialog's base is the camera time with the set's hour added: 15:11:15 becomes
        // 16:11:15.
        QCOMPARE(base, std::string("2011:09:24 16:11:15"));
        QCOMPARE(s->project.ProjectTable[1].ProjectShift, std::string("+0000+00+00+01+00+00"));
        // The entry's own hour on top of the set's: 15:11:15 plus two hours gives 17:11:15.
        QCOMPARE(line(1).substr(21, 23), std::string("2011:09:24  |  17:11:15"));
        QCOMPARE(list()->model()->index(1, 0).data().toString().mid(21, 23), QString("2011:09:24  |  17:11:15"));
        QCOMPARE(text("datorgl"), QString(": 2011:09:24 17:11:15"));
        // The stored date past its first character stays the camera time; the shifts are kept
        // apart from it.
        QCOMPARE(s->project.ProjectTable[1].ProjectDate.substr(1), std::string("2011:09:24 15:11:15"));
        // Editing an entry changes only the project: the photo's bytes stay, no backup appears and
        // there is nothing to save.
        QVERIFY(!child<QPushButton>("savefotobutton")->isEnabled());
        QCOMPARE(readBytes(photos->file("b.jpg")), before);
        QVERIFY(!exists(photos->file("b.jpg.old")));

        // Editing the digitised date turns the panel to the file: "Save photo" is offered.
        whenShown<changedate>([](changedate* d) { clickInDialog(d, {"minuutup", "okknop"}); });
        click("editdatdig");
        // An edit of the digitised date goes to the file, so it takes no part in the entry's
        // shift.
        QCOMPARE(s->ChangeTarget, int(kavelora::ChangeFile));
        QVERIFY(child<QPushButton>("savefotobutton")->isEnabled());
        QCOMPARE(s->project.ProjectTable[1].ProjectShift, std::string("+0000+00+00+01+00+00"));
    }

    // Remark lines: the text after the 8-byte character code, without NULs and trailing blanks.
    void remarkLine_data() {
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QByteArray>("comment");
        QTest::addColumn<QString>("shown");
        // 8 bytes of code, then Trip and three blanks: 15 bytes, shown without the blanks.
        QTest::newRow("ASCII with trailing blanks") << false << QByteArray("ASCII\0\0\0Trip   ", 15) << ": Trip";
        // In a little-endian file UCS-2 puts each letter before its zero byte.
        QTest::newRow("UNICODE in an II file") << false << QByteArray("UNICODE\0H\0i\0\0\0", 14) << ": Hi";
        // In a big-endian file the zero byte comes first.
        QTest::newRow("UNICODE in an MM file") << true << QByteArray("UNICODE\0\0H\0i\0\0", 14) << ": Hi";
        // Eight zero bytes mean no code; the blanks after them are dropped, leaving just the colon
        // and space.
        QTest::newRow("undefined code, all blank") << false << QByteArray("\0\0\0\0\0\0\0\0    ", 12) << ": ";
        // A lone 0xE9 after an ASCII code is read as Latin-1, giving é.
        QTest::newRow("Latin-1 letter") << false << QByteArray("ASCII\0\0\0Caf\xe9\0", 13) << QString(": Caf\u00e9");
    }
    void remarkLine() {
        QFETCH(bool, bigEndian);
        QFETCH(QByteArray, comment);
        QFETCH(QString, shown);
        ExifImage img;
        // The byte order of the whole file, which the UNICODE rows pair with their byte layout.
        img.bigEndian = bigEndian;
        img.userComment = comment.toStdString();
        writePhoto("r.jpg", img);
        typeFolder(QString::fromStdString(photos->path()));
        doubleClickFile("r.jpg");
        QCOMPARE(text("omschrijvingl"), shown);
        QVERIFY(child<QToolButton>("editomschr")->isHidden());
    }

    // Real camera files, where the samples lie beside the checkout.
    void cameraSamples_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("digitized");
        QTest::newRow("Canon, II") << "Canon_40D.jpg" << ": Canon EOS 40D" << ": 68x100" << ": 2008:05:30 15:56:01";
        // The model keeps its trailing blanks, unlike remark lines, whose blanks are dropped.
        QTest::newRow("Fujifilm, MM, model padded") << "Fujifilm_FinePix_E500.jpg" << ": FinePix E500   " << ": 100x59"
                                                    << ": 2006:08:17 09:24:48";
        QTest::newRow("Nikon without digitised date") << "Nikon_D70.jpg" << ": NIKON D70" << ": 66x100"
                                                      << ": not available";
    }
    void cameraSamples() {
        QFETCH(QString, file);
        QFETCH(QString, model);
        QFETCH(QString, size);
        QFETCH(QString, digitized);
        const std::string samples = samplesDir();
        // Skipped when the samples folder is not set or lacks this file.
        if (samples.empty() || !exists(samples + "/" + file.toStdString())) QSKIP("camera samples are absent");
        typeFolder(QString::fromStdString(samples));
        doubleClickFile(file);
        QCOMPARE(text("modell"), model);
        QCOMPARE(text("sizel"), size);
        QCOMPARE(text("datdigl"), digitized);
        // The edit button for the digitised date is on only when the photo has that date.
        QCOMPARE(child<QToolButton>("editdatdig")->isEnabled(), digitized != ": not available");
        QVERIFY(!child<QLabel>("Image1")->pixmap().isNull());
    }

    void exportIntoNewFolder() {
        addThree();
        // Only the third entry is shifted, so its copy carries 16:11:15 while the others keep
        // their camera times.
        s->project.ProjectTable[2].ProjectShift = "+0000+00+00+01+00+00";
        const std::string out = photos->file("out");
        // The folder does not exist yet; the export must create it.
        child<FolderBrowser>("FolderBrowser2")->setText(QString::fromStdString(out) + "/");
        QTest::keyClicks(child<QLineEdit>("tNaamexport"), "Trip");
        click("bExport");
        const char* expected[] = {"2010:01:01 00:00:00", "2011:09:24 15:11:15", "2011:09:24 16:11:15"};
        for (int i = 0; i < 3; ++i) {
            // Copies are named from the typed base and a four-digit number by position:
            // Trip0001.JPG to Trip0003.JPG.
            const std::string copy = out + "/Trip000" + std::to_string(i + 1) + ".JPG";
            QVERIFY2(exists(copy), copy.c_str());
            const kavelora::PhotoMetadata probe = kavelora::readExif(copy);
            QVERIFY(probe.readable);
            QCOMPARE(probe.fields.DateTimeOriginal.substr(1), std::string(expected[i]));
            QCOMPARE(probe.fields.DateTimeDigitized.substr(1), std::string(expected[i]));
        }
        QVERIFY(!s->ExportActive);
        // Copies take the new dates; the source photos get no backup file.
        QVERIFY(!exists(photos->file("c.jpeg.old")));
    }

    // A file of the user's at a copy's name: the window asks once, naming it; Cancel writes no copy,
    // "Skip those" keeps the file and copies the rest, Replace replaces it.
    void exportAsksBeforeReplacingFilesOfTheUser_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("copiesMade");
        QTest::addColumn<bool>("fileKept");
        QTest::newRow("cancel") << "cancelexport" << false << true;
        QTest::newRow("skip those") << "skipexisting" << true << true;
        QTest::newRow("replace") << "replaceexisting" << true << false;
    }
    void exportAsksBeforeReplacingFilesOfTheUser() {
        QFETCH(QString, answer);
        QFETCH(bool, copiesMade);
        QFETCH(bool, fileKept);
        addThree();
        const std::string out = photos->file("out");
        ::mkdir(out.c_str(), 0755);
        writeBytes(out + "/Trip0002.JPG", "the user's own file");
        child<FolderBrowser>("FolderBrowser2")->setText(QString::fromStdString(out));
        QTest::keyClicks(child<QLineEdit>("tNaamexport"), "Trip");
        QString asked;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            asked = box->text();
            // Skipping names the entry left out in the report that follows (not the progress dialog,
            // which may be the modal one when the poller looks).
            if (answer == "skipexisting") whenShown<ReportDialog>([](ReportDialog* d) { d->close(); });
            QTest::mouseClick(childOf<QAbstractButton>(box, answer.toLatin1().constData()), Qt::LeftButton);
        });
        click("bExport");
        // The question starts with the count of clashing files, here 1, and names the file.
        QVERIFY2(asked.startsWith("1 ") && asked.contains("Trip0002.JPG"), qPrintable(asked));
        QCOMPARE(exists(out + "/Trip0001.JPG"), copiesMade);
        QCOMPARE(exists(out + "/Trip0003.JPG"), copiesMade);
        QCOMPARE(readBytes(out + "/Trip0002.JPG") == "the user's own file", fileKept);
        QVERIFY(!s->ExportActive);
    }

    void saveResetAndLoadProject() {
        addThree(2);
        s->project.SetShift[3] = "+0000+00+00+01+00+00";
        // A copy taken before the reset, to compare every field after loading.
        const std::vector<kavelora::ProjectEntry> entries = s->project.ProjectTable;
        const QString file = QString::fromStdString(photos->file("trip.kvo"));

        // Cancel: no file.
        whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
        action("saveproject")->trigger();
        QVERIFY(!exists(file.toStdString()));

        QString title;
        whenShown<QFileDialog>([&title, file](QFileDialog* d) {
            title = d->windowTitle();
            // Typed into the dialog's name box, as the user does.
            auto* name = childOf<QLineEdit>(d, "fileNameEdit");
            name->clear();
            QTest::keyClicks(name, file);
            QTest::keyClick(name, Qt::Key_Return);
        });
        action("saveproject")->trigger();
        QCOMPARE(title, QString("Save project"));
        QVERIFY(exists(file.toStdString()));

        action("projectleegmaken")->trigger();
        QCOMPARE(s->project.EntryCount(), 0);
        QCOMPARE(list()->model()->rowCount(), 0);
        // The reset clears the set masks too, back to the blank mask.
        QCOMPARE(s->project.SetShift[3], kavelora::BlankMask);

        // The name chosen last is offered again.
        QString offered;
        whenShown<QFileDialog>([&title, &offered](QFileDialog* d) {
            title = d->windowTitle();
            // The load dialog comes up with the last saved file already selected.
            offered = d->selectedFiles().value(0);
            static_cast<QDialog*>(d)->accept();
        });
        action("Loadproject")->trigger();
        QCOMPARE(title, QString("Load project"));
        QCOMPARE(offered, file);
        QCOMPARE(s->project.EntryCount(), 3);
        QCOMPARE(list()->model()->rowCount(), 3);
        QCOMPARE(s->project.SetShift[3], std::string("+0000+00+00+01+00+00"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(line(i), entries[i].ProjectLine);
            QCOMPARE(s->project.ProjectTable[i].ProjectPath, entries[i].ProjectPath);
            QCOMPARE(s->project.ProjectTable[i].ProjectDate, entries[i].ProjectDate);
        }

        // Cancelling the open dialog keeps the project.
        whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
        action("Loadproject")->trigger();
        QCOMPARE(s->project.EntryCount(), 3);
    }

    // Each window caption comes from the language table: the English window shows no Dutch, and the Dutch
    // file gives the menu items, the value line without a value and the grey strip their Dutch words.
    void captionsInTheChosenLanguageOnly_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("English") << QString() << QStringList{"Language", "Slide interval (sec)", "Backup copy",
                                                             ": not available", "sorts photos and corrects their capture times"};
        QTest::newRow("Dutch") << QString("KaveloraNL.lng")
                               << QStringList{"Taal", "Dia-interval (sec)", "Reservekopie", ": niet beschikbaar",
                                              "sorteert foto's en corrigeert hun opnametijden", "Datum origineel"};
    }
    void captionsInTheChosenLanguageOnly() {
        QFETCH(QString, language);
        QFETCH(QStringList, captions);
        if (!language.isEmpty()) {
            // The Dutch file is copied from the source tree's data folder into the program folder,
            // then applied.
            writeBytes(programDir->file(language.toStdString()),
                       readBytes(std::string(KAVELORA_SOURCE_DIR "/data/") + language.toStdString()));
            s->LanguageName = language.toStdString();
            w->applyLanguage();
        }
        addThree();
        doubleClickFile("a.JPG");
        QStringList shown;
        // Texts of every action, menu and label, mnemonic ampersands removed, joined into one
        // string to search.
        for (const QAction* a : w->findChildren<QAction*>()) shown << a->text().remove('&');
        for (const QMenu* m : w->findChildren<QMenu*>()) shown << m->title().remove('&');
        for (const QLabel* l : w->findChildren<QLabel*>()) shown << l->text();
        const QString all = shown.join('\n');
        for (const QString& c : captions) QVERIFY2(all.contains(c), qPrintable(c));
        // For English, none of these Dutch words may turn up in any caption.
        if (language.isEmpty())
            for (const char* dutch : {"niet", "Dia ", "Bestand", "Beeld", "Einde"}) QVERIFY2(!all.contains(dutch), dutch);
    }

    // Unsaved project work is never dropped without a question: closing, "Reset project" and "Load
    // project" (asked before its file dialog) ask Save / Discard / Cancel, and the title carries a "*"
    // while the project differs from what was last saved or loaded.
    void unsavedWorkIsAskedAbout() {
        QCOMPARE(w->windowTitle(), QString("Kavelora 1.0"));
        addThree(2);
        // A new project with unsaved entries puts a star before the program's name.
        QCOMPARE(w->windowTitle(), QString("*Kavelora 1.0"));
        // Each call arms a handler for the next message box only, clicking the named button and
        // keeping its text if asked.
        auto answer = [](const char* button, QString* question = nullptr) {
            whenShown<QMessageBox>([=](QMessageBox* box) {
                if (question) *question = box->text();
                QTest::mouseClick(childOf<QPushButton>(box, button), Qt::LeftButton);
            });
        };
        QString question;
        answer("savechangescancel", &question);
        // Cancel keeps the window: close() returns false and it stays visible.
        QVERIFY(!w->close());
        QCOMPARE(question, QString("Save changes to the new project?"));
        QVERIFY(w->isVisible());

        answer("savechangescancel");
        // Cancelling the reset's question keeps all three entries.
        action("projectleegmaken")->trigger();
        QCOMPARE(s->project.EntryCount(), 3);

        // Save before loading: a new project asks for its name, then Load's own dialog opens.
        const QString file = QString::fromStdString(photos->file("trip.kvo"));
        bool loadDialogOpened = false;
        answer("savechangessave");
        whenShown<QFileDialog>([&, file](QFileDialog* d) {
            auto* name = childOf<QLineEdit>(d, "fileNameEdit");
            name->setText(file);
            QTest::keyClick(name, Qt::Key_Return);
            // Armed from a zero-delay timer, so it waits for Load's own dialog rather than acting
            // on the save dialog still open.
            QTimer::singleShot(0, [&] {
                whenShown<QFileDialog>([&](QFileDialog* load) {
                    loadDialogOpened = true;
                    load->reject();
                });
            });
        });
        action("Loadproject")->trigger();
        QVERIFY(loadDialogOpened);
        QVERIFY(exists(file.toStdString()));
        // After saving, the title names the file and loses the star.
        QCOMPARE(w->windowTitle(), QString("trip.kvo - Kavelora 1.0"));
        const std::string saved = readBytes(file.toStdString());

        clickLine(1);
        click("omhoog");
        // A change after saving puts the star after the file name.
        QCOMPARE(w->windowTitle(), QString("trip.kvo* - Kavelora 1.0"));
        answer("savechangesdiscard", &question);
        QVERIFY(w->close());
        QCOMPARE(question, QString("Save changes to trip.kvo?"));
        // Discard closes without writing: the file keeps the bytes of the last save.
        QCOMPARE(readBytes(file.toStdString()), saved);
    }

    // The first start, with no settings file, speaks the locale's language when a file for it exists;
    // once a settings file holds a choice, that choice stands whatever the locale.
    void firstStartSpeaksTheLocalesLanguage_data() {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<bool>("settingsFile");
        QTest::addColumn<QString>("caption");
        QTest::newRow("German LANG") << QByteArray() << QByteArray("de_DE.UTF-8") << false << "Nach Datum sortieren";
        QTest::newRow("Swiss German LANG") << QByteArray() << QByteArray("de_CH") << false << "Nach Datum sortieren";
        QTest::newRow("French LANG, no file") << QByteArray() << QByteArray("fr_FR.UTF-8") << false << "Sort on date";
        QTest::newRow("C LANG") << QByteArray() << QByteArray("C.UTF-8") << false << "Sort on date";
        // LC_ALL set to C outweighs a German LANG, so the window stays English.
        QTest::newRow("LC_ALL over LANG") << QByteArray("C") << QByteArray("de_DE.UTF-8") << false << "Sort on date";
        QTest::newRow("settings file chose English") << QByteArray() << QByteArray("de_DE.UTF-8") << true << "Sort on date";
    }
    void firstStartSpeaksTheLocalesLanguage() {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lang);
        QFETCH(bool, settingsFile);
        QFETCH(QString, caption);
        // The fixture's window is dropped; a fresh one is built below under the chosen locale.
        w.reset();
        // A German file holding only text 24, the caption of Datumsort checked below.
        writeBytes(programDir->file("KaveloraDE.lng"), "<DE>Deutsch\r\n<24>Nach Datum sortieren\r\n");
        if (settingsFile) writeBytes(programDir->file("Kavelora.ini"), "LANGUAGE=\r\nBACKUP=FALSE\r\nDIAINTERVAL=2\r\n");
        // The locale variables are saved and put back right after the window is built, as it reads
        // them only while starting.
        const QByteArray oldLcAll = qgetenv("LC_ALL"), oldMessages = qgetenv("LC_MESSAGES"), oldLang = qgetenv("LANG");
        qputenv("LC_ALL", lcAll);
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", lang);
        Declararties fresh;
        fresh.ProgramFolder = programDir->path();
        hoofdscherm started(fresh);
        qputenv("LC_ALL", oldLcAll);
        qputenv("LC_MESSAGES", oldMessages);
        qputenv("LANG", oldLang);
        QCOMPARE(childOf<QPushButton>(&started, "Datumsort")->text(), caption);
        // Starting writes no settings file, so one exists only where the row wrote it.
        QCOMPARE(exists(programDir->file("Kavelora.ini")), settingsFile);  // starting writes none
    }

    void switchLanguage() {
        // Only three texts are translated; captions missing from the file, such as Label7, stay
        // English.
        writeBytes(programDir->file("KaveloraNL.lng"),
                   "<NL>Nederlands\r\n<01>Bestand\r\n<24>Sorteer op datum\r\n<40>Foto weg\r\n");
        whenShown<Taalselect>([](Taalselect* d) {
            auto* combo = childOf<QComboBox>(d, "Taalcombo");
            // Each language is offered as its header name, a dash and the file name.
            combo->setCurrentIndex(combo->findText("Nederlands - KaveloraNL.lng"));
            QTest::mouseClick(childOf<QPushButton>(d, "Command1"), Qt::LeftButton);
        });
        action("taal")->trigger();
        QCOMPARE(s->LanguageName, std::string("KaveloraNL.lng"));
        QCOMPARE(childOf<QMenu>(w.get(), "Bestand")->title(), QString("&Bestand"));
        QCOMPARE(child<QPushButton>("Datumsort")->text(), QString("Sorteer op datum"));
        QCOMPARE(child<QToolButton>("deletefoto")->toolTip(), QString("Foto weg"));
        QCOMPARE(text("Label7"), QString("Photo information"));
        QCOMPARE(action("taal")->text(), QString("&Language"));

        // English is always on offer; choosing it brings the built-in texts back.
        whenShown<Taalselect>([](Taalselect* d) {
            auto* combo = childOf<QComboBox>(d, "Taalcombo");
            // Index 0 is English, which needs no file.
            combo->setCurrentIndex(0);
            QTest::mouseClick(childOf<QPushButton>(d, "Command1"), Qt::LeftButton);
        });
        action("taal")->trigger();
        // English is stored as an empty language name.
        QCOMPARE(s->LanguageName, std::string());
        QCOMPARE(childOf<QMenu>(w.get(), "Bestand")->title(), QString("&File"));
        QCOMPARE(child<QPushButton>("Datumsort")->text(), QString("Sort on date"));
    }

    // "kavelora PATH...": a folder is listed; for photos their folder is listed, those of it selected,
    // the first shown.
    void commandLinePathsOpenAFolderOrPhotos() {
        writePhoto("a.jpg", photoAt("2010:01:01 00:00:00"));
        writePhoto("b.jpg", photoAt("2011:09:24 15:11:15"));
        writePhoto("c.jpg", {});
        const QString folder = QString::fromStdString(photos->path());
        // A folder path lists the folder but selects and shows nothing.
        w->openPaths({folder});
        QCOMPARE(child<FolderBrowser>("FolderBrowser1")->Text(), folder);
        QCOMPARE(files()->count(), 3);
        QVERIFY(files()->selectedItems().isEmpty());
        QVERIFY(w->shownPicturePath().empty());

        // The path outside the folder is ignored; of the rest, b.jpg, named first, is shown.
        w->openPaths({folder + "/b.jpg", folder + "/c.jpg", "/elsewhere/a.jpg"});
        QStringList selected;
        for (const QListWidgetItem* item : files()->selectedItems()) selected << item->text();
        selected.sort();
        QCOMPARE(selected, QStringList({"b.jpg", "c.jpg"}));
        QCOMPARE(w->shownPicturePath(), photos->file("b.jpg"));
        QCOMPARE(text("datorgl"), QString(": 2011:09:24 15:11:15"));
    }
};

QTEST_MAIN(HoofdschermTest)
#include "hoofdscherm_test.moc"
