// The small dialogs: set selector, language dialog, export progress and the remark dialog, and the
// centring every dialog does when it is shown.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QtTest>
#include <memory>

#include "i18n/language.h"
#include "metadata/exif_reader.h"
#include "project/project_list.h"
#include "session/declararties.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"
#include "ui/changedate.h"
#include "ui/commentaarinvoer.h"
#include "ui/dialogsupport.h"
#include "ui/fprogress.h"
#include "ui/setselector.h"
#include "ui/taalselect.h"

using kavelora::Declararties;
namespace kt = kavelora::test;

namespace {

template <typename T>
T* child(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(name);
    if (w == nullptr)
        qFatal("no control %s", name);
    return w;
}

void click(QWidget* dialog, const char* name) { QTest::mouseClick(child<QWidget>(dialog, name), Qt::LeftButton); }

// A language file as the program's scheme names them: header line, entry lines, CR LF.
std::string languageFile(const std::string& header, const std::vector<std::string>& lines) {
    std::string bytes = header + "\r\n";
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private:
    Declararties s;
    std::unique_ptr<QWidget> main;

    void showAndWait(QWidget* dialog) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }

private slots:
    void init() {
        s = Declararties{};
        kavelora::loadLanguageTable(s.LanguageTable, kavelora::languageFolder(s.ProgramFolder), s.LanguageName);
        main = std::make_unique<QWidget>();
        main->setGeometry(140, 90, 1000, 700);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    void cleanup() { main.reset(); }

    // Every dialog centres its outer frame over the main window's each time it is shown, also when the
    // main window has moved in between.
    void centredOverTheMainWindow_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"changedate", "Setselector", "Taalselect", "commentaarinvoer"})
            QTest::newRow(kind) << QString(kind);
    }
    void centredOverTheMainWindow() {
        QFETCH(QString, kind);
        QDialog* dialog = nullptr;
        if (kind == "changedate")
            dialog = new changedate(s, main.get());
        else if (kind == "Setselector")
            dialog = new Setselector(s, main.get());
        else if (kind == "Taalselect")
            dialog = new Taalselect(s, main.get());
        else
            dialog = new commentaarinvoer(s, main.get());
        std::unique_ptr<QDialog> owner(dialog);
        s.ChangeBase = "2009:07:15 10:20:30";
        s.ChangeTarget = 1;
        for (QPoint mainAt : {QPoint(140, 90), QPoint(20, 300)}) {
            main->move(mainAt);
            showAndWait(dialog);
            const QRect outer = main->frameGeometry();
            // A window manager tells the dialog's frame a little after it appears.
            QTRY_VERIFY2(qAbs(dialog->frameGeometry().center().x() - outer.center().x()) <= 1, qPrintable(kind));
            QTRY_VERIFY2(qAbs(dialog->frameGeometry().center().y() - outer.center().y()) <= 1, qPrintable(kind));
            dialog->hide();
        }
    }

    void setselectorChoice_data() {
        QTest::addColumn<int>("choose");     // index to pick in the list, -1 for none
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("selected");
        QTest::newRow("OK on SET 01") << 0 << "okknop" << 1;
        QTest::newRow("OK on SET 15") << 14 << "okknop" << 15;
        QTest::newRow("OK with nothing chosen") << -1 << "okknop" << 0;
        QTest::newRow("Cancel after a choice") << 6 << "dannuleerbut" << 0;
    }
    void setselectorChoice() {
        QFETCH(int, choose);
        QFETCH(QString, button);
        Setselector dialog(s, main.get());
        s.SelectedSet = 9;  // whatever stood there before, the buttons decide
        auto* list = child<QComboBox>(&dialog, "setselectie");
        QTimer::singleShot(0, &dialog, [&] {
            if (choose >= 0)
                list->setCurrentIndex(choose);
            click(&dialog, button.toLatin1());
        });
        dialog.exec();
        QVERIFY(dialog.isHidden());
        QTEST(s.SelectedSet, "selected");
    }

    void setselectorListAndCaptions() {
        Setselector dialog(s, main.get());
        auto* list = child<QComboBox>(&dialog, "setselectie");
        QCOMPARE(list->count(), 15);
        QCOMPARE(list->itemText(0), QString("SET 01"));
        QCOMPARE(list->itemText(14), QString("SET 15"));
        QCOMPARE(list->currentIndex(), -1);
        QVERIFY(!list->isEditable());
        showAndWait(&dialog);
        QCOMPARE(dialog.windowTitle(), QString("SET selection"));
        QCOMPARE(child<QLabel>(&dialog, "Label1")->text(), QString("Select SET"));
        QCOMPARE(child<QPushButton>(&dialog, "dannuleerbut")->text(), QString("Cancel"));
        // The last choice is kept for the next showing; closing the window leaves SelectedSet alone.
        list->setCurrentIndex(2);
        click(&dialog, "okknop");
        s.SelectedSet = 0;
        showAndWait(&dialog);
        QCOMPARE(list->currentText(), QString("SET 03"));
        dialog.close();
        QCOMPARE(s.SelectedSet, 0);
    }

    // The list shows every language file of the program's folder that starts with "<"; OK takes the
    // chosen item's file name and asks for the language to be applied.
    void taalselectListsAndChooses() {
        kt::TempDir dir;
        s.ProgramFolder = dir.path();
        kt::writeBytes(dir.file("KaveloraNL.lng"), languageFile("<NL>Nederlands", {"<01>Bestand"}));
        kt::writeBytes(dir.file("Kavelora-Deutsch.lng"), languageFile("<DE>Deutsch", {"<01>Datei"}));
        kt::writeBytes(dir.file("notes.lng"), "no header\r\n");
        kt::writeBytes(dir.file("readme.txt"), "<XX>Not a language file\r\n");

        Taalselect dialog(s, main.get());
        QSignalSpy chosen(&dialog, &Taalselect::languageChosen);
        showAndWait(&dialog);
        QCOMPARE(dialog.windowTitle(), QString("Set language"));
        QCOMPARE(child<QLabel>(&dialog, "Label1")->text(), QString("Language"));
        QCOMPARE(child<QLabel>(&dialog, "Label2")->text(), QString("Select your language"));
        QCOMPARE(child<QPushButton>(&dialog, "Command1")->text(), QString("OK"));
        QCOMPARE(child<QPushButton>(&dialog, "Command2")->text(), QString("Cancel"));

        auto* combo = child<QComboBox>(&dialog, "Taalcombo");
        QVERIFY(combo->isEditable());
        QStringList items;
        for (int i = 1; i < combo->count(); ++i)
            items << combo->itemText(i);
        items.sort();
        QCOMPARE(combo->itemText(0), QString("English - built-in"));
        QCOMPARE(items, (QStringList{"Deutsch - Kavelora-Deutsch.lng", "Nederlands - KaveloraNL.lng"}));
        QCOMPARE(combo->currentText(), QString());

        // A listed item whose file name is not fourteen characters long is still found.
        combo->setCurrentIndex(combo->findText("Deutsch - Kavelora-Deutsch.lng"));
        click(&dialog, "Command1");
        QVERIFY(dialog.isHidden());
        QCOMPARE(s.LanguageName, std::string("Kavelora-Deutsch.lng"));
        QCOMPARE(chosen.count(), 1);

        // Shown again, the list is built anew and the text is empty.
        showAndWait(&dialog);
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->currentText(), QString());
    }

    // Whichever file is in use, English (the built-in texts) is on offer; choosing it stores no name.
    void taalselectOffersEnglish() {
        kt::TempDir dir;
        s.ProgramFolder = dir.path();
        kt::writeBytes(dir.file("KaveloraNL.lng"), languageFile("<NL>Nederlands", {"<49>ingebouwd"}));
        s.LanguageName = "KaveloraNL.lng";
        kavelora::loadLanguageTable(s.LanguageTable, kavelora::languageFolder(s.ProgramFolder), s.LanguageName);
        Taalselect dialog(s, main.get());
        QSignalSpy chosen(&dialog, &Taalselect::languageChosen);
        showAndWait(&dialog);
        auto* combo = child<QComboBox>(&dialog, "Taalcombo");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QString("English - ingebouwd"));
        combo->setCurrentIndex(0);
        click(&dialog, "Command1");
        QVERIFY(dialog.isHidden());
        QCOMPARE(s.LanguageName, std::string());
        QCOMPARE(chosen.count(), 1);
    }

    void taalselectTypedAndEmpty_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QString>("languageAfter");
        QTest::addColumn<int>("signals");
        QTest::newRow("empty text: nothing happens") << "" << true << "KaveloraEN.lng" << 0;
        QTest::newRow("typed text: its last fourteen characters")
            << "Nederlands - KaveloraNL.lng" << false << "KaveloraNL.lng" << 1;
        QTest::newRow("short typed text is taken whole") << "My.lng" << false << "My.lng" << 1;
        QTest::newRow("a path is ignored") << "xx/../../etc/pass" << false << "KaveloraEN.lng" << 1;
    }
    void taalselectTypedAndEmpty() {
        QFETCH(QString, typed);
        QFETCH(bool, staysOpen);
        kt::TempDir dir;
        s.ProgramFolder = dir.path();
        s.LanguageName = "KaveloraEN.lng";
        Taalselect dialog(s, main.get());
        QSignalSpy chosen(&dialog, &Taalselect::languageChosen);
        showAndWait(&dialog);
        auto* combo = child<QComboBox>(&dialog, "Taalcombo");
        QTest::keyClicks(combo->lineEdit(), typed);
        click(&dialog, "Command1");
        QCOMPARE(dialog.isVisible(), staysOpen);
        QTEST(QString::fromStdString(s.LanguageName), "languageAfter");
        QTEST(int(chosen.count()), "signals");
    }

    void taalselectCancelChangesNothing() {
        kt::TempDir dir;
        s.ProgramFolder = dir.path();
        kt::writeBytes(dir.file("KaveloraNL.lng"), languageFile("<NL>Nederlands", {}));
        Taalselect dialog(s, main.get());
        QSignalSpy chosen(&dialog, &Taalselect::languageChosen);
        showAndWait(&dialog);
        child<QComboBox>(&dialog, "Taalcombo")->setCurrentIndex(0);
        click(&dialog, "Command2");
        QVERIFY(dialog.isHidden());
        QCOMPARE(s.LanguageName, std::string());
        QCOMPARE(chosen.count(), 0);
    }

    // One showing runs one export: the copies are written, the bar has grown with every copy, and the
    // window has hidden itself.
    void progressRunsTheExport() {
        kt::TempDir dir;
        const std::string photos = dir.file("photos");
        const std::string out = dir.file("out");
        QVERIFY(QDir().mkpath(QString::fromStdString(photos)));
        QVERIFY(QDir().mkpath(QString::fromStdString(out)));
        kt::ExifImage image;
        image.original = "2011:09:24 15:11:15";
        std::vector<std::string> names;
        for (const char* name : {"a.jpg", "b.JPG", "c.jpeg"}) {
            kt::writeBytes(photos + "/" + name, kt::buildJpeg(image).bytes);
            names.push_back(name);
        }
        QCOMPARE(kavelora::addSelectedFiles(s.project, photos, names, "SET 02"), 3);
        s.project.ProjectTable[1].ProjectShift = "+0000+00+00+01+00+00";
        s.project.SetShift[2] = "+0000+00+00+01+00+00";
        s.ExportFolder = out;
        const std::string source = kt::readBytes(photos + "/b.JPG");

        int baseNameCalls = 0;
        fProgress dialog(s, main.get(), [&] {
            ++baseNameCalls;
            return std::string("Trip");
        });
        auto* shape1 = child<QFrame>(&dialog, "Shape1");
        auto* shape2 = child<QFrame>(&dialog, "Shape2");
        QCOMPARE(shape2->pos(), shape1->pos());
        std::vector<int> widths;
        QTimer watcher;  // samples the bar while the export runs
        connect(&watcher, &QTimer::timeout, [&] {
            if (!dialog.running())
                return;
            if (widths.empty() || widths.back() != shape2->width())
                widths.push_back(shape2->width());
        });
        watcher.start(0);
        dialog.exec();
        watcher.stop();

        QVERIFY(dialog.isHidden());
        QVERIFY(!dialog.running());
        QCOMPARE(dialog.windowTitle(), QString("Progress exporting photos"));
        QCOMPARE(child<QLabel>(&dialog, "lProgress")->text(), QString("Exporting..."));
        QVERIFY(dialog.report().skipped.empty());
        QCOMPARE(baseNameCalls, 1);  // read once, when the export starts
        // After the last copy the bar lacks one entry's share of the full width.
        QCOMPARE(shape2->width(), kavelora::progressBarWidth(2, shape1->width(), 3));
        QVERIFY(shape2->width() < shape1->width());
        QVERIFY(!widths.empty());
        QVERIFY(std::is_sorted(widths.begin(), widths.end()));
        // To a screen reader the frame is a progress bar at its copies made of the total.
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(shape1);
        QCOMPARE(bar->role(), QAccessible::ProgressBar);
        QCOMPARE(bar->text(QAccessible::Name), QString("Exporting..."));
        QCOMPARE(bar->valueInterface()->currentValue().toInt(), 3);
        QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 3);

        for (const char* copy : {"Trip0001.JPG", "Trip0002.JPG", "Trip0003.JPG"})
            QVERIFY2(kt::exists(out + "/" + copy), copy);
        // The copy of the second entry carries both masks; its source is untouched.
        const kavelora::PhotoMetadata check = kavelora::readExif(out + "/Trip0002.JPG");
        QVERIFY(check.readable);
        QCOMPARE(check.fields.DateTimeOriginal.substr(1), std::string("2011:09:24 17:11:15"));
        QCOMPARE(check.fields.DateTimeDigitized.substr(1), std::string("2011:09:24 17:11:15"));
        QCOMPARE(kt::readBytes(photos + "/b.JPG"), source);

        // Shown again, the bar starts from 1 and the next run replaces the copies.
        bool restarted = false;
        QTimer::singleShot(0, &dialog, [&] { restarted = shape2->width() == 1 || dialog.running(); });
        dialog.exec();
        QVERIFY(restarted);
        QCOMPARE(baseNameCalls, 2);
    }

    // Escape, the close button and Cancel stop the export after the copies in hand; the window stays
    // until then and hides itself; the folder holds the copies made, each whole, and nothing else.
    void progressCancelStopsAfterTheCopiesInHand_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close button") << 2;
    }
    void progressCancelStopsAfterTheCopiesInHand() {
        QFETCH(int, how);
        kt::TempDir dir;
        const std::string out = dir.file("out");
        QVERIFY(QDir().mkpath(QString::fromStdString(out)));
        kt::writeBytes(dir.file("a.jpg"), kt::buildJpeg().bytes);
        std::vector<std::string> names(2000, "a.jpg");
        QCOMPARE(kavelora::addSelectedFiles(s.project, dir.path(), names, "SET 01"), 2000);
        s.ExportFolder = out;
        fProgress dialog(s, main.get(), [] { return std::string("T"); });
        bool stillShown = false;
        QTimer watcher;  // asks to stop as soon as the export runs
        connect(&watcher, &QTimer::timeout, [&] {
            if (!dialog.running()) return;
            watcher.stop();
            if (how == 0) click(&dialog, "bCancel");
            if (how == 1) QTest::keyClick(&dialog, Qt::Key_Escape);
            if (how == 2) dialog.close();
            stillShown = dialog.isVisible();
        });
        watcher.start(0);
        dialog.exec();
        QVERIFY(stillShown);
        QVERIFY(dialog.isHidden());
        const kavelora::ExportReport& report = dialog.report();
        QVERIFY(report.cancelled);
        QVERIFY(report.skipped.empty());
        QVERIFY(report.copied < 2000);
        QCOMPARE(QDir(QString::fromStdString(out)).entryList(QDir::Files | QDir::Hidden).size(), report.copied);
        for (int i = 0; i < report.copied; ++i)
            QVERIFY(kavelora::readExif(kavelora::exportCopyPath(out, "T", i)).readable);
        QVERIFY(!s.ExportActive);
    }

    void progressOnAnEmptyProjectShowsAndHides() {
        kt::TempDir dir;
        s.ExportFolder = dir.path();
        fProgress dialog(s, main.get(), [] { return std::string("X"); });
        QTimer guard;  // a window that never hid itself would hang exec(); fail instead
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &dialog, [&] { dialog.done(-1); });
        guard.start(5000);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).size(), 0);
    }

    // The skipped entries are handed to the caller; the window itself says nothing.
    void progressReportsSkippedEntries() {
        kt::TempDir dir;
        kt::writeBytes(dir.file("a.jpg"), kt::buildJpeg().bytes);
        QCOMPARE(kavelora::addSelectedFiles(s.project, dir.path(), {"a.jpg"}, "SET 01"), 1);
        s.ExportFolder = dir.path();  // a copy named like the source would overwrite it
        fProgress dialog(s, main.get(), [] { return std::string("a"); });
        s.project.ProjectTable[0].ProjectPath = dir.file("a0001.JPG");
        kt::writeBytes(dir.file("a0001.JPG"), kt::buildJpeg().bytes);
        const std::string before = kt::readBytes(dir.file("a0001.JPG"));
        dialog.exec();
        QCOMPARE(dialog.report().skipped.size(), size_t(1));
        QCOMPARE(dialog.report().skipped[0].index, 0);
        QCOMPARE(kt::readBytes(dir.file("a0001.JPG")), before);
        QVERIFY(main->findChildren<QDialog*>().size() == 1);  // no message box appeared
    }

    void remarkDialogHasItsControlsAndNoActions() {
        commentaarinvoer dialog(s, main.get());
        showAndWait(&dialog);
        QCOMPARE(dialog.windowTitle(), QString("commentaarinvoer"));
        QCOMPARE(child<QLabel>(&dialog, "Label1")->text(), QString("Geef/wijzig commentaar:"));
        child<QLabel>(&dialog, "Label2");
        auto* text = child<QLineEdit>(&dialog, "Text1");
        QCOMPARE(child<QPushButton>(&dialog, "okcommentaar")->text(), QString("OK"));
        QCOMPARE(child<QPushButton>(&dialog, "annuleercommentaar")->text(), QString("Annuleren"));
        QCOMPARE(child<QPushButton>(&dialog, "resetcomm")->text(), QString("Reset"));
        QTest::keyClicks(text, "holiday");
        const Declararties before = s;
        for (const char* button : {"okcommentaar", "annuleercommentaar", "resetcomm"})
            click(&dialog, button);
        QTest::keyClick(text, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(text->text(), QString("holiday"));
        QCOMPARE(s.Shown.fields.UserComment, before.Shown.fields.UserComment);
        dialog.close();
        QVERIFY(dialog.isHidden());
    }

    void twipsFollowTheScreen() {
        const double perPixel = twipsPerPixel(main.get());
        QCOMPARE(perPixel, 1440.0 / main->screen()->logicalDotsPerInch());
        QCOMPARE(twipsToPixels(main.get(), 4440), qRound(4440 / perPixel));
        Taalselect dialog(s, main.get());
        QCOMPARE(dialog.size(), QSize(twipsToPixels(main.get(), 4440), twipsToPixels(main.get(), 2430)));
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
