// The help and About dialogs: texts from the language table at each opening, the help layout with long
// texts, and every click and mouse-move rule of the About dialog.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "core/fileio.h"
#include "i18n/language.h"
#include "session/declararties.h"
#include "ui/helpform.h"
#include "ui/overscherm.h"

namespace {

QString label(QWidget* dialog, const char* name) { return dialog->findChild<QLabel*>(name)->text(); }

QColor linkColour(QWidget* about) {
    return about->findChild<QLabel*>("Label4")->palette().color(QPalette::WindowText);
}

// Shows a dialog the way the main window does, but without waiting for it.
void open(QDialog* dialog) {
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
}

QPoint centreOf(QWidget* dialog, const char* name) {
    QWidget* w = dialog->findChild<QWidget*>(name);
    return w->mapTo(dialog, w->rect().center());
}

}  // namespace

class HelpAboutTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        state_ = kavelora::Declararties();
        state_.ProgramFolder = QFile::encodeName(folder_.path()).toStdString();
        kavelora::loadLanguageTable(state_.LanguageTable, kavelora::languageFolder(state_.ProgramFolder), state_.LanguageName);
        main_ = new QWidget;
        main_->setGeometry(100, 80, 900, 640);
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
    }
    void cleanup() { delete main_; }

    // Built-in texts, then a language file that changes the first heading: seen at the next opening,
    // not while the dialog is open.
    void helpTextsFollowTheLanguageAtEachOpening() {
        auto* help = new Helpform(state_, main_);
        open(help);
        QCOMPARE(help->windowTitle(), QString("Help"));
        QCOMPARE(label(help, "Label1"), QString("General"));
        QCOMPARE(label(help, "Label3"), QString("How to?"));
        QCOMPARE(label(help, "Label6"), QString("Problems?"));
        QCOMPARE(help->findChild<QPushButton*>("Command1")->text(), QString("OK"));
        const int texts[] = {71, 73, 74, 188, 189, 76};
        const char* names[] = {"Label2", "Label4", "Label5", "Label8", "Label9", "Label7"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(label(help, names[i]), QString::fromStdString(kavelora::builtInText(texts[i])));

        QVERIFY(kavelora::writeFileReplacing(kavelora::joinPath(state_.ProgramFolder, "KaveloraNL.lng"),
                                             "<NL>Nederlands\r\n<70>Algemeen\r\n<04>Hulp\r\n"));
        state_.LanguageName = "KaveloraNL.lng";
        kavelora::loadLanguageTable(state_.LanguageTable, kavelora::languageFolder(state_.ProgramFolder), state_.LanguageName);
        QCOMPARE(label(help, "Label1"), QString("General"));

        QTest::mouseClick(help->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QVERIFY(!help->isVisible());
        open(help);
        QCOMPARE(label(help, "Label1"), QString("Algemeen"));
        QCOMPARE(help->windowTitle(), QString("Hulp"));
        QCOMPARE(label(help, "Label3"), QString("How to?"));
    }

    // A translation far longer than the designed box still shows whole: the texts below move down,
    // nothing overlaps, and everything stays inside the dialog.
    void helpMakesRoomForLongTexts() {
        state_.LanguageTable[71] = QString("Lorem ipsum dolor sit amet. ").repeated(30).toStdString();
        state_.LanguageTable[72] = QString("A heading far longer than its box ").repeated(4).toStdString();
        auto* help = new Helpform(state_, main_);
        open(help);
        QList<QWidget*> controls;
        for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label8", "Label9", "Label6", "Label7",
                                 "Command1"})
            controls << help->findChild<QWidget*>(name);
        for (const char* name : {"Label2", "Label3"}) {
            auto* longText = help->findChild<QLabel*>(name);
            QVERIFY(longText->height() >= longText->heightForWidth(longText->width()));
        }
        for (int i = 0; i < controls.size(); ++i) {
            QVERIFY2(help->rect().contains(controls[i]->geometry()), controls[i]->objectName().toLatin1());
            if (i > 0) QVERIFY(controls[i]->y() >= controls[i - 1]->geometry().bottom());
        }
    }

    void aboutTextsFollowTheLanguageAtEachOpening() {
        auto* about = new overscherm(state_, main_);
        about->setLinkOpener([](const QUrl&) { return true; });
        open(about);
        QCOMPARE(label(about, "Label1"), QString("Kavelora 1.0"));
        QCOMPARE(label(about, "Label3"), QString("Programmer: ") + kavelora::MakerName);
        const QString link = label(about, "Label4");
        QVERIFY(link.startsWith(QString::fromStdString(kavelora::builtInText(51)) + " "));
        QVERIFY(link.endsWith("."));
        QCOMPARE(about->findChild<QPushButton*>("Command1")->text(), QString("OK"));

        about->hide();
        state_.LanguageTable[50] = "Programmeur";
        state_.LanguageTable[6] = "Oké";
        open(about);
        QCOMPARE(label(about, "Label3"), QString("Programmeur: ") + kavelora::MakerName);
        QCOMPARE(about->findChild<QPushButton*>("Command1")->text(), QString("Oké"));
        QCOMPARE(label(about, "Label1"), QString("Kavelora 1.0"));  // never translated
    }

    void aboutClicks_data() {
        QTest::addColumn<QString>("target");  // a control's name, or "" for the dialog's background
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("OK button") << "Command1" << false;
        QTest::newRow("background") << "" << false;
        QTest::newRow("title") << "Label1" << false;
        QTest::newRow("copyright line") << "Label2" << false;
        QTest::newRow("programmer line") << "Label3" << false;
        QTest::newRow("logo") << "logoover" << false;
        QTest::newRow("link line") << "Label4" << true;
    }
    void aboutClicks() {
        QFETCH(QString, target);
        QFETCH(bool, staysOpen);
        auto* about = new overscherm(state_, main_);
        QList<QUrl> opened;
        about->setLinkOpener([&](const QUrl& url) {
            opened << url;
            return false;  // a page that cannot be opened changes nothing
        });
        open(about);
        const QPoint background(about->width() - 6, about->height() / 4);
        QVERIFY(about->childAt(background) == nullptr || about->childAt(background)->objectName() == "Shape1");
        const QPoint at = target.isEmpty() ? background : centreOf(about, target.toLatin1());
        QTest::mouseClick(about->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(about->isVisible(), staysOpen);
        QCOMPARE(opened.size(), staysOpen ? 1 : 0);
        if (staysOpen) {
            QVERIFY(opened[0].isLocalFile());
            QVERIFY(label(about, "Label4").contains(QFileInfo(opened[0].toLocalFile()).fileName()));
        }
        delete about;
    }

    // Where no program opens the page (no xdg-open, or the offscreen platform, which has no launcher at
    // all) the link line says so and shows the path to open; the next opening shows the link again.
    void aboutLinkWithoutALauncherShowsThePathToOpen_data() {
        QTest::addColumn<bool>("realOpener");
        QTest::newRow("a launcher that fails") << false;
        QTest::newRow("the platform's own, offscreen") << true;
    }
    void aboutLinkWithoutALauncherShowsThePathToOpen() {
        QFETCH(bool, realOpener);
        if (realOpener && QGuiApplication::platformName() != "offscreen") QSKIP("would start the desktop's viewer");
        auto* about = new overscherm(state_, main_);
        if (!realOpener) about->setLinkOpener([](const QUrl&) { return false; });
        open(about);
        const QString link = label(about, "Label4");
        QTest::mouseClick(about->windowHandle(), Qt::LeftButton, {}, centreOf(about, "Label4"));
        QVERIFY(about->isVisible());
        const QString shown = label(about, "Label4");
        QVERIFY2(shown.startsWith(QString::fromStdString(kavelora::builtInText(190)) + " "), qPrintable(shown));
        QVERIFY(QString(shown).remove(QChar(0x200B)).endsWith(" " + about->pageAddress().toLocalFile()));
        QLabel* line = about->findChild<QLabel*>("Label4");
        QVERIFY(line->heightForWidth(line->width()) <= line->height());
        about->hide();
        open(about);
        QCOMPARE(label(about, "Label4"), link);
        delete about;
    }

    // The link line turns yellow under the mouse and stays yellow when the mouse moves on to another
    // control; only a move over the background turns it blue again, and the colour carries over to
    // the next opening.
    void aboutLinkColours() {
        auto* about = new overscherm(state_, main_);
        about->setLinkOpener([](const QUrl&) { return true; });
        open(about);
        QWindow* window = about->windowHandle();
        const QPoint background(about->width() - 6, about->height() / 4);
        QTest::mouseMove(window, background);  // a move to where the mouse already is would not count
        QCOMPARE(linkColour(about), QColor(0, 0, 255));
        QTest::mouseMove(window, centreOf(about, "Label4"));
        QCOMPARE(linkColour(about), overscherm::LinkHoverColour);
        // Readable on the link's background after hovering: a contrast of at least 4.5 to 1.
        auto luminance = [](const QColor& c) {
            auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        QLabel* link = about->findChild<QLabel*>("Label4");
        QWidget* under = link->autoFillBackground() ? link : link->parentWidget();
        const double a = luminance(linkColour(about)), b = luminance(under->palette().color(under->backgroundRole()));
        QVERIFY2((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 4.5, "the hovered link is hard to read");
        QTest::mouseMove(window, centreOf(about, "Label3"));
        QCOMPARE(linkColour(about), overscherm::LinkHoverColour);
        QTest::mouseMove(window, centreOf(about, "logoover"));
        QCOMPARE(linkColour(about), overscherm::LinkHoverColour);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(about, "Command1"));
        open(about);
        QCOMPARE(linkColour(about), overscherm::LinkHoverColour);
        QTest::mouseMove(window, background);
        QCOMPARE(linkColour(about), QColor(0, 0, 255));
        delete about;
    }

    // The page about the program is the installed README when there is one beside the program.
    void aboutPageIsTheInstalledReadme() {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath("bin"));
        QVERIFY(QDir(prefix.path()).mkpath("share/doc/kavelora"));
        const QString readme = prefix.filePath("share/doc/kavelora/README.md");
        QVERIFY(kavelora::writeFileReplacing(QFile::encodeName(readme).toStdString(), "# Kavelora\n"));
        state_.ProgramFolder = QFile::encodeName(prefix.filePath("bin")).toStdString();
        overscherm about(state_, main_);
        QCOMPARE(about.pageAddress(), QUrl::fromLocalFile(readme));
    }

    // Run from a build folder that lies anywhere (here a temporary folder with no README near it), the
    // link is the README of the checkout the program was built from.
    void aboutPageFromABuildFolderAnywhere() {
        overscherm about(state_, main_);
        QCOMPARE(about.pageAddress(), QUrl::fromLocalFile(QDir::cleanPath(KAVELORA_SOURCE_DIR "/README.md")));
    }

private:
    QTemporaryDir folder_;
    kavelora::Declararties state_;
    QWidget* main_ = nullptr;
};

QTEST_MAIN(HelpAboutTest)
#include "helpabout_test.moc"
