// The folder entry control: Change on every change of the text, the picker, Alt+Down, its geometry.
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "ui/folderbrowser.h"

// Each slot builds its own host widget and browser, so no state carries over between tests; the
// browser is created with the host as parent and goes away with it when the slot returns.
class FolderBrowserTest : public QObject {
    Q_OBJECT

private:
    // Shared by reference with the picker lambda, so it must live as long as the browser may call
    // the picker; each slot keeps both in the same scope.
    struct PickerCalls {
        int count = 0;
        QString title;
        QString start;
        QString answer;
    };
    // A browser whose picker records its calls and answers with calls.answer.
    FolderBrowser* makeBrowser(QWidget& host, PickerCalls& calls) {
        auto* b = new FolderBrowser(&host);
        // The lambda captures calls by reference, so setting calls.answer before a click decides
        // what the next pick returns, as pickerChoiceAndCancel does with an empty answer and then
        // a folder.
        b->setPicker([&calls](QWidget*, const QString& title, const QString& start) {
            ++calls.count;
            calls.title = title;
            calls.start = start;
            return calls.answer;
        });
        // The 169 by 31 size is the one resizeRule checks its layout against.
        b->setGeometry(10, 10, 169, 31);
        host.show();
        return b;
    }

private slots:
    void typingRaisesChangePerKeystroke() {
        QWidget host;
        PickerCalls calls;
        FolderBrowser* b = makeBrowser(host, calls);
        QSignalSpy change(b, &FolderBrowser::Change);
        QTest::keyClicks(b->txtFolder(), "/tmp");
        // "/tmp" is four keystrokes, and each character typed raises its own Change, giving a
        // count of four.
        QCOMPARE(change.count(), 4);
        QCOMPARE(b->Text(), QString("/tmp"));
        QTest::keyClick(b->txtFolder(), Qt::Key_Backspace);
        QCOMPARE(change.count(), 5);
        b->setText("/var");
        // A new text set in code counts like typing (5 to 6); the next call with the same text
        // leaves the count at 6.
        QCOMPARE(change.count(), 6);
        // Setting the same text changes nothing and reports nothing.
        b->setText("/var");
        QCOMPARE(change.count(), 6);
        b->setSelStart(1);
        b->setSelLength(3);
        QCOMPARE(b->SelText(), QString("var"));
        // Replacing the selected "var" with "usr" is one more change, taking the count from 6 to
        // 7.
        b->setSelText("usr");
        QCOMPARE(b->Text(), QString("/usr"));
        QCOMPARE(change.count(), 7);
    }

    // The picker opens at the browser's own folder, else at the host's fallback folder, never at "/".
    void pickerStartsAtAKnownFolder_data() {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("start");
        // Two existing folders, so the first row can start at the browser's own text while the
        // later rows fall back.
        const QString here = QDir::tempPath();
        const QString there = QDir::currentPath();
        QTest::newRow("its own folder") << here << there << here;
        QTest::newRow("own text names no folder: the fallback") << "/no/such/folder" << there << there;
        QTest::newRow("empty: the fallback") << "" << there << there;
        // With the own text empty and the fallback missing, the start falls through to the home
        // folder.
        QTest::newRow("neither: the home folder") << "" << "/no/such" << QDir::homePath();
    }
    void pickerStartsAtAKnownFolder() {
        QFETCH(QString, own);
        QFETCH(QString, fallback);
        QWidget host;
        PickerCalls calls;
        FolderBrowser* b = makeBrowser(host, calls);
        b->setText(own);
        b->setFallbackFolder([fallback] { return fallback; });
        QTest::mouseClick(b->cmdBrowse(), Qt::LeftButton);
        QTEST(calls.start, "start");
    }

    void pickerChoiceAndCancel() {
        QWidget host;
        PickerCalls calls;
        FolderBrowser* b = makeBrowser(host, calls);
        b->setPickerTitle("Map kiezen");
        b->setText("/start");
        QSignalSpy change(b, &FolderBrowser::Change);

        // An empty answer acts as a cancel: the text stays "/start" and no Change is raised,
        // though the picker was still called once.
        calls.answer = "";
        QTest::mouseClick(b->cmdBrowse(), Qt::LeftButton);
        QCOMPARE(calls.count, 1);
        QCOMPARE(calls.title, QString("Map kiezen"));
        QCOMPARE(b->Text(), QString("/start"));
        QCOMPARE(change.count(), 0);

        // A non-empty answer replaces the text and raises exactly one Change.
        calls.answer = "/chosen/folder";
        QTest::mouseClick(b->cmdBrowse(), Qt::LeftButton);
        QCOMPARE(b->Text(), QString("/chosen/folder"));
        QCOMPARE(change.count(), 1);
    }

    void altDownOpensPicker_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("calls");
        QTest::newRow("Alt+Down") << int(Qt::AltModifier) << 1;
        QTest::newRow("Down alone") << int(Qt::NoModifier) << 0;
        // Only Alt on its own opens the picker; adding Shift, or pressing Down with no modifier,
        // does not.
        QTest::newRow("Alt+Shift+Down") << int(Qt::AltModifier | Qt::ShiftModifier) << 0;
    }
    void altDownOpensPicker() {
        QFETCH(int, modifiers);
        QFETCH(int, calls);
        QWidget host;
        PickerCalls picker;
        FolderBrowser* b = makeBrowser(host, picker);
        // While typing in the text box as well as on the control itself.
        QTest::keyClick(b->txtFolder(), Qt::Key_Down, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(picker.count, calls);
        QTest::keyClick(b, Qt::Key_Down, Qt::KeyboardModifiers(modifiers));
        // The second press goes to the control itself, so the count doubles when the key
        // combination opens the picker and stays 0 when it does not.
        QCOMPARE(picker.count, 2 * calls);
    }

    void resizeRule() {
        // 465 twips high at 15 twips per pixel: 31 pixels; the 270-twip button is 18 pixels wide.
        QWidget host;
        PickerCalls calls;
        FolderBrowser* b = makeBrowser(host, calls);
        b->resize(169, 31);
        // Worked numbers: the button sits at x = 169 - 18 = 151 and spans the full 31-pixel
        // height.
        QCOMPARE(b->cmdBrowse()->geometry(), QRect(169 - 18, 0, 18, 31));
        // The text box is inset by one pixel and is 169 - (3 + 18) = 148 pixels wide, clear of the
        // button.
        QCOMPARE(b->txtFolder()->geometry(), QRect(1, 1, 169 - (3 + 18), 31));
    }

    void toolTipReachesTextBox() {
        QWidget host;
        auto* b = new FolderBrowser(&host);
        b->setToolTip("Folder of the photos");
        host.show();
        // The check runs after the host is exposed; a tooltip set on the browser is expected on
        // its text box as well.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(b->txtFolder()->toolTip(), QString("Folder of the photos"));
    }
};

// QTEST_MAIN supplies main, which runs each private slot of FolderBrowserTest in turn, expanding
// the _data rows.
QTEST_MAIN(FolderBrowserTest)
#include "folderbrowser_test.moc"
