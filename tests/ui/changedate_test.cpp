// The timestamp change dialog driven through its real controls: clicks on the step buttons, the value
// labels, the check box and the buttons, and keys typed into the hand-entry box.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "i18n/language.h"
#include "session/declararties.h"
#include "ui/changedate.h"

using kavelora::Declararties;

namespace {

// The six value labels from year down to second; values() reads them in this order, so index k
// here matches field k in the step-button rows and the mask offsets.
const char* const ValueLabels[6] = {"jaarw", "maandw", "dagw", "uurw", "minuutw", "secondew"};
// A mask with no change: a signed four-digit year followed by five signed two-digit fields, month
// to second.
const QString ZeroMask = "+0000+00+00+00+00+00";

}  // namespace

class ChangedateTest : public QObject {
    Q_OBJECT

private:
    // The caller fields: each test sets the Change* members here before showing the dialog and
    // reads the results back from here afterwards.
    Declararties s;
    std::unique_ptr<QWidget> main;
    // Created in init() with main as its parent, and deleted explicitly in cleanup().
    changedate* dialog = nullptr;

    template <typename T>
    T* child(const char* name) {
        // findChild searches the whole widget tree by object name, so controls nested in layouts
        // are found too.
        T* w = dialog->findChild<T*>(name);
        // qFatal ends the whole run rather than failing one test, so a renamed control stops every
        // test at once.
        if (w == nullptr)
            qFatal("no control %s", name);
        return w;
    }
    QString value(const char* name) { return child<QLabel>(name)->text(); }
    QStringList values() {
        QStringList all;
        for (const char* name : ValueLabels)
            all << value(name);
        return all;
    }
    // The widget inside the dialog that holds the keyboard focus, or null when none does; the key
    // helpers send to it, so keys go wherever the dialog has moved the focus.
    QWidget* focused() { return dialog->focusWidget(); }
    // Each key to whatever has the focus at that moment, as a keyboard sends it.
    void typeKeys(const char* keys) {
        // focused() is asked again for every key, because a key such as Tab or a digit can move
        // the focus to another control.
        for (const char* k = keys; *k; ++k) QTest::keyClick(focused(), *k);
    }
    QLineEdit* box() { return child<QLineEdit>("handinvoer"); }
    void click(const char* name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }
    void clickTimes(const char* name, int times) {
        for (int i = 0; i < times; ++i)
            click(name);
    }
    // Fills the three caller fields, then shows the dialog without exec(), so the test can drive
    // it directly and check it afterwards.
    void open(int target, const char* base, const char* mask) {
        s.ChangeTarget = target;
        s.ChangeBase = base;
        s.ChangeMask = mask;
        dialog->show();
        // On failure QVERIFY returns only from this helper, so the calling test goes on with its
        // checks after the failure is recorded.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
    // Opens the hand entry of a value label and types over its text.
    void typeInto(const char* label, const QString& keys) {
        // Clicking a value label opens the hand-entry box in its place, and that box is what
        // receives the keys.
        click(label);
        // Select all first, so the typed keys replace the label's text instead of being added to
        // it.
        box()->selectAll();
        QTest::keyClicks(box(), keys);
    }
    // A press on the dialog's background, away from every control.
    void clickBackground() { QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2)); }

private slots:
    void init() {
        // Each test starts from default-constructed caller fields, so nothing one test sets
        // carries over to the next.
        s = Declararties{};
        // Loads the language table the dialog takes its captions from;
        // captionsComeFromTheLanguageTable expects the English texts this load gives.
        kavelora::loadLanguageTable(s.LanguageTable, kavelora::languageFolder(s.ProgramFolder), s.LanguageName);
        main = std::make_unique<QWidget>();
        // A shown parent window of fixed size, so the dialog has a real window to open over.
        main->setGeometry(100, 100, 900, 700);
        main->show();
        dialog = new changedate(s, main.get());
    }
    void cleanup() {
        // The dialog goes first: resetting main first would delete the child dialog along with it,
        // and this delete would then free it a second time.
        delete dialog;
        dialog = nullptr;
        main.reset();
    }

    // One row per target, checking what the dialog shows and writes back as soon as it is shown,
    // before any input.
    void activation_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("newTime");
        QTest::addColumn<QString>("newShown");
        QTest::addColumn<QString>("newMask");
        // A blank mask for target 1 comes back normalised to ZeroMask, and the base is split into
        // its six numbers without leading zeros.
        QTest::newRow("file: base taken apart, zero mask")
            << 1 << "2009:07:15 10:20:30" << "    :  :     :  :  " << false << true
            << QStringList{"2009", "7", "15", "10", "20", "30"} << "2009:07:15 10:20:30" << "2009:07:15 10:20:30"
            << ZeroMask;
        // The values shown are base plus mask: hour 10 with +01 becomes 11. The relative check box
        // is unchecked and cannot be changed.
        QTest::newRow("entry: base with its mask, view locked")
            << 2 << "2009:07:15 10:20:30" << "+0000+00+00+01+00+00" << false << false
            << QStringList{"2009", "7", "15", "11", "20", "30"} << "2009:07:15 11:20:30" << "2009:07:15 11:20:30"
            << "+0000+00+00+01+00+00";
        // A set has no time of its own: "New time" shows what the mask does to its photos.
        QTest::newRow("set: mask differences, view locked")
            << 3 << "0000:00:00 00:00:00" << "+0000+00+00+02+00+00" << true << false
            << QStringList{"0", "0", "0", "2", "0", "0"} << "0000:00:00 02:00:00" << "+02:00:00"
            << "+0000+00+00+02+00+00";
        // A negative shift shows negative fields, and the new time is written with the typographic
        // minus sign U+2212, not an ASCII hyphen.
        QTest::newRow("set: a clock 1 h 13 min fast")
            << 3 << "0000:00:00 00:00:00" << "+0000+00+00-01-13+00" << true << false
            << QStringList{"0", "0", "0", "-1", "-13", "0"} << "0000:00:00 00:00:00" << QString::fromUtf8("\u221201:13:00")
            << "+0000+00+00-01-13+00";
    }
    void activation() {
        QFETCH(int, target);
        QFETCH(QString, base);
        QFETCH(QString, mask);
        // toLatin1 gives a byte array that converts to the const char* open() takes.
        open(target, base.toLatin1(), mask.toLatin1());
        QTEST(child<QCheckBox>("chkcrelatief")->isChecked(), "checked");
        QTEST(child<QCheckBox>("chkcrelatief")->isEnabled(), "enabled");
        QTEST(values(), "shown");
        // The current-time label shows the base exactly as it was handed in, leading zeros
        // included.
        QCOMPARE(value("curdat"), base);
        QTEST(value("newdat"), "newShown");
        QTEST(QString::fromStdString(s.ChangeMask), "newMask");
        // Set rows have no time of their own, so ChangeResult is compared only for targets 1 and
        // 2.
        if (target != 3) QTEST(QString::fromStdString(s.ChangeResult), "newTime");
    }

    // By keyboard alone: the dialog opens on the year, Tab goes through the six values, the check boxes and
    // the buttons in reading order; digits typed on a value replace it, the arrow keys step it, and Enter,
    // outside the hand-entry box, is OK.
    void keyboardReachesEveryField() {
        s.ChangeTarget = 1;
        s.ChangeBase = "2009:07:15 10:20:30";
        s.ChangeMask = "";
        QStringList visited;
        // A zero-delay timer runs this block after exec() has started its modal event loop; the
        // keys are sent from inside that loop, since exec() does not return until the dialog
        // closes.
        QTimer::singleShot(0, dialog, [&] {
            dialog->activateWindow();
            QTest::qWaitForWindowActive(dialog);
            QWidget* focus = focused();
            visited << (focus ? focus->objectName() : QString());
            // The first entry plus eleven Tabs gives twelve names: the tenth Tab lands on Cancel
            // and the eleventh wraps back to the year.
            for (int i = 0; i < 11; ++i) {
                QTest::keyClick(focused(), Qt::Key_Tab);
                visited << focused()->objectName();
            }
            // Back to the year: type a new one, Tab commits it and moves on to the month.
            child<QWidget>("jaarw")->setFocus();
            // Digits sent to the focused year label open its entry and replace 2009 with 2011; the
            // Tab that follows commits it.
            typeKeys("2011");
            QTest::keyClick(focused(), Qt::Key_Tab);
            visited << focused()->objectName();
            QTest::keyClick(focused(), Qt::Key_Up);   // month 7 -> 8
            QTest::keyClick(focused(), Qt::Key_Tab);
            QTest::keyClick(focused(), Qt::Key_Down);  // day 15 -> 14
            // Enter on the day label, outside the entry box, is OK, so exec() returns Accepted
            // with year 2011, month 8 and day 14.
            QTest::keyClick(focused(), Qt::Key_Return);
        });
        QCOMPARE(dialog->exec(), int(QDialog::Accepted));
        // Twelve names from the Tab loop, then the month reached by the Tab after typing, thirteen
        // in all.
        QCOMPARE(visited, (QStringList{"jaarw", "maandw", "dagw", "uurw", "minuutw", "secondew", "chkcrelatief",
                                       "datecombo", "resetdate", "okknop", "dannuleerbut", "jaarw", "maandw"}));
        QCOMPARE(QString::fromStdString(s.ChangeResult), QString("2011:08:14 10:20:30"));
    }

    // Enter on a focused button presses that button; Enter in the hand-entry box only ends the entry.
    void enterInTheBoxCommitsOnly() {
        s.ChangeTarget = 1;
        s.ChangeBase = "2009:07:15 10:20:30";
        s.ChangeMask = "";
        bool stillOpen = false;
        QTimer::singleShot(0, dialog, [&] {
            dialog->activateWindow();
            QTest::qWaitForWindowActive(dialog);
            // The dialog opens with the focus on the year, so these digits start a hand entry
            // there.
            typeKeys("2012");
            QTest::keyClick(focused(), Qt::Key_Return);
            // Captured before the second Return; a Return in the box that had pressed OK would
            // have closed the dialog here.
            stillOpen = dialog->isVisible();
            child<QWidget>("dannuleerbut")->setFocus();
            // With the focus on Cancel, Enter presses Cancel, which is why exec() must return
            // Rejected.
            QTest::keyClick(focused(), Qt::Key_Return);
        });
        QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        QVERIFY(stillOpen);
    }

    void captionsComeFromTheLanguageTable() {
        open(1, "2009:07:15 10:20:30", "");
        QCOMPARE(value("curdatl"), QString("Current time"));
        QCOMPARE(value("dagl"), QString("Day:"));
        QCOMPARE(value("secondel"), QString("Second:"));
        QCOMPARE(child<QCheckBox>("chkcrelatief")->text(), QString("Relative"));
        QCOMPARE(child<QCheckBox>("datecombo")->text(), QString("Combine original date and digitized date"));
        QCOMPARE(child<QPushButton>("dannuleerbut")->text(), QString("Cancel"));
        // A table changed while the dialog is hidden reaches it at the next showing.
        dialog->hide();
        // The checks below tie entry 7 to the reset button's text and entry 82 to the day caption,
        // which gains a colon when shown.
        s.LanguageTable[7] = "Herstel";
        s.LanguageTable[82] = "Dag";
        dialog->show();
        QCOMPARE(child<QPushButton>("resetdate")->text(), QString("Herstel"));
        QCOMPARE(value("dagl"), QString("Dag:"));
    }

    // Every step button moves its own value and no other, in the direction of its arrow.
    void eachStepButtonMovesItsValue_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("delta");
        const char* const names[6] = {"jaar", "maand", "dag", "uur", "minuut", "seconde"};
        for (int k = 0; k < 6; ++k) {
            // Row names and button names are the same, for example "jaarup" and "jaardown", each
            // stepping by +1 or -1.
            QTest::newRow((QByteArray(names[k]) + "up").constData()) << QString(names[k]) + "up" << k << 1;
            QTest::newRow((QByteArray(names[k]) + "down").constData()) << QString(names[k]) + "down" << k << -1;
        }
    }
    void eachStepButtonMovesItsValue() {
        QFETCH(QString, button);
        QFETCH(int, field);
        QFETCH(int, delta);
        // Target 3 keeps the relative view, so from ZeroMask a single click shows exactly +1 or -1
        // in one field and 0 in the others.
        open(3, "2009:07:15 10:20:30", "+0000+00+00+00+00+00");
        click(button.toLatin1());
        QStringList expected{"0", "0", "0", "0", "0", "0"};
        expected[field] = QString::number(delta);
        QCOMPARE(values(), expected);
        // The mask follows at once: sign and magnitude at the field's place.
        QCOMPARE(QString::fromStdString(s.ChangeMask).mid(field == 0 ? 0 : 5 + 3 * (field - 1), field == 0 ? 5 : 3),
                 field == 0 ? QString(delta > 0 ? "+0001" : "-0001") : QString(delta > 0 ? "+01" : "-01"));
    }

    void stepBounds_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("shown");
        // Absolute steps clamp instead of carrying: two clicks on minute 59 leave 59, and the hour
        // stays 10.
        QTest::newRow("absolute minute stays at 59, hour untouched")
            << 1 << "2009:07:15 10:59:30" << "" << "minuutup" << 2 << QStringList{"2009", "7", "15", "10", "59", "30"};
        // April has 30 days: three clicks from 29 reach 30 after the first and stay there.
        QTest::newRow("absolute day stops at the month's last day")
            << 1 << "2009:04:29 10:20:30" << "" << "dagup" << 3 << QStringList{"2009", "4", "30", "10", "20", "30"};
        QTest::newRow("absolute month 12 stays")
            << 1 << "2009:12:15 10:20:30" << "" << "maandup" << 1 << QStringList{"2009", "12", "15", "10", "20", "30"};
        // Three clicks down from -9998 stop at -9999, the lowest four-digit relative year.
        QTest::newRow("relative year stops at -9999")
            << 3 << "0000:00:00 00:00:00" << "-9998+00+00+00+00+00" << "jaardown" << 3
            << QStringList{"-9999", "0", "0", "0", "0", "0"};
        QTest::newRow("relative day stops at 99")
            << 3 << "0000:00:00 00:00:00" << "+0000+00+98+00+00+00" << "dagup" << 3
            << QStringList{"0", "0", "99", "0", "0", "0"};
        QTest::newRow("relative hour stops at -99")
            << 3 << "0000:00:00 00:00:00" << "+0000+00+00-98+00+00" << "uurdown" << 3
            << QStringList{"0", "0", "0", "-99", "0", "0"};
        QTest::newRow("relative day stops at -99")
            << 3 << "0000:00:00 00:00:00" << "+0000+00-98+00+00+00" << "dagdown" << 3
            << QStringList{"0", "0", "-99", "0", "0", "0"};
    }
    void stepBounds() {
        QFETCH(int, target);
        QFETCH(QString, base);
        QFETCH(QString, mask);
        QFETCH(QString, button);
        QFETCH(int, clicks);
        open(target, base.toLatin1(), mask.toLatin1());
        // Each click counts, so the rows check the value after clicks past the bound have been
        // refused.
        clickTimes(button.toLatin1(), clicks);
        QTEST(values(), "shown");
    }

    // With day 31, stepping the month to February leaves the day; the new time is what the arithmetic
    // makes of 31 February.
    void monthStepLeavesTheDay() {
        // Absolute view: the month step is written as +01 in the mask while the day label keeps
        // 31.
        open(1, "2009:01:31 10:20:30", "");
        click("maandup");
        QCOMPARE(values(), (QStringList{"2009", "2", "31", "10", "20", "30"}));
        QCOMPARE(QString::fromStdString(s.ChangeMask), QString("+0000+01+00+00+00+00"));
        // 2009 is not a leap year, so 31 February is three days past 28 February, which gives 3
        // March.
        QCOMPARE(value("newdat"), QString("2009:03:03 10:20:30"));
    }

    void handEntryOpensOverTheLabel() {
        open(1, "2009:07:15 10:20:30", "");
        QLabel* day = child<QLabel>("dagw");
        // The label's place is saved before the click, since the label is hidden once the box
        // opens.
        const QRect place = day->geometry();
        click("dagw");
        QVERIFY(day->isHidden());
        QVERIFY(box()->isVisible());
        QCOMPARE(box()->geometry(), place);
        QCOMPARE(box()->text(), QString("15"));
        // Hand-entry fields are numbered from 1 for the year: the day is 3, and 0 means no entry
        // is open.
        QCOMPARE(s.ChangeEditField, 3);
        // Ready to type over: focused, its whole text selected.
        QVERIFY(box()->hasFocus());
        QCOMPARE(box()->selectedText(), QString("15"));
    }

    void keyFilter_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        // Each row starts from the label's text with the caret at the end.
        QTest::newRow("digits are inserted") << 1 << "" << "jaarw" << "2009" << "12" << "200912";
        QTest::newRow("minus in the absolute view is dropped") << 1 << "" << "maandw" << "7" << "-" << "7";
        QTest::newRow("letters, blanks and signs are dropped") << 1 << "" << "maandw" << "7" << "a x.+" << "7";
        // In the relative view minus toggles a sign in front wherever the caret is: once gives
        // -12, a second time takes it away again.
        QTest::newRow("relative minus puts a sign in front")
            << 3 << "+0000+12+00+00+00+00" << "maandw" << "12" << "-" << "-12";
        QTest::newRow("relative minus twice takes it away")
            << 3 << "+0000+12+00+00+00+00" << "maandw" << "12" << "--" << "12";
        // The zero already in the box stays, so -5 typed after 0 reads -05.
        QTest::newRow("relative digits after the sign")
            << 3 << "+0000+00+00+00+00+00" << "uurw" << "0" << "-5" << "-05";
    }
    void keyFilter() {
        QFETCH(int, target);
        QFETCH(QString, mask);
        QFETCH(QString, label);
        QFETCH(QString, keys);
        open(target, "2009:07:15 10:20:30", mask.toLatin1());
        click(label.toLatin1());
        // The box first holds the label's text, which is the row's start column.
        QTEST(box()->text(), "start");
        // end(false) moves the caret to the end without selecting, so the keys are inserted after
        // the text instead of replacing it.
        box()->end(false);
        QTest::keyClicks(box(), keys);
        QTEST(box()->text(), "after");
    }

    // Keys in the hand-entry box as a user types them: each row opens a value, sends its keys (letters
    // and digits as typed, "\b" Backspace, "\r" Enter, "\x1b" Escape, "^V" the paste shortcut) and
    // checks the box, the value label, and whether the dialog is still open.
    void handEntryKeys_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("boxOpen");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("typing replaces the value") << "secondew" << "45" << true << "45" << "30" << true;
        QTest::newRow("Enter commits") << "secondew" << "45\r" << false << "" << "45" << true;
        // The first digit replaces the selected 15, so 18 is typed; two Backspaces empty the box,
        // and 7 with Enter commits 7.
        QTest::newRow("Backspace takes the last digit") << "dagw" << "18\b\b7\r" << false << "" << "7" << true;
        QTest::newRow("paste shortcut is dropped") << "dagw" << "2^V" << true << "2" << "15" << true;
        // The first Escape closes the entry and restores 15; only the second Escape, in the next
        // row, rejects the dialog.
        QTest::newRow("Escape drops the typed value only") << "dagw" << "2\x1b" << false << "" << "15" << true;
        QTest::newRow("a further Escape cancels") << "dagw" << "2\x1b\x1b" << false << "" << "15" << false;
    }
    void handEntryKeys() {
        QFETCH(QString, label);
        QFETCH(QString, keys);
        open(1, "2009:07:15 10:20:30", "");
        click(label.toLatin1());
        for (int i = 0; i < keys.size(); ++i) {
            // Keys go where the keyboard focus is, as they would from a keyboard.
            QWidget* target = focused() ? focused() : dialog;
            const QChar c = keys[i];
            if (c == '\b') QTest::keyClick(target, Qt::Key_Backspace);
            else if (c == '\r') QTest::keyClick(target, Qt::Key_Return);
            else if (c == '\x1b') QTest::keyClick(target, Qt::Key_Escape);
            else if (c == '^') QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier), ++i;
            else QTest::keyClick(target, c.toLatin1());
        }
        QTEST(box()->isVisible(), "boxOpen");
        // The box text means something only while the box is open.
        if (box()->isVisible()) QTEST(box()->text(), "boxText");
        QTEST(value(label.toLatin1()), "shown");
        QTEST(dialog->isVisible(), "dialogOpen");
    }

    void commitClamps_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absolute day 31 in April") << 1 << "2009:04:10 10:20:30" << "dagw" << "31" << "30";
        QTest::newRow("absolute seconds 75") << 1 << "2009:07:15 10:20:30" << "secondew" << "75" << "59";
        // The relative limit for the two-digit fields is 99, so 150 is committed as 99.
        QTest::newRow("relative seconds 150") << 3 << "0000:00:00 00:00:00" << "secondew" << "150" << "99";
        QTest::newRow("absolute month 0") << 1 << "2009:07:15 10:20:30" << "maandw" << "0" << "1";
        // The minus typed last puts the sign in front, giving -12345, which clamps to -9999.
        QTest::newRow("relative year -12345") << 3 << "0000:00:00 00:00:00" << "jaarw" << "12345-" << "-9999";
        QTest::newRow("a lone minus reads 0") << 3 << "0000:00:00 00:00:00" << "uurw" << "-" << "0";
    }
    void commitClamps() {
        QFETCH(int, target);
        QFETCH(QString, base);
        QFETCH(QString, label);
        QFETCH(QString, typed);
        // Every row starts from ZeroMask, whatever the target.
        open(target, base.toLatin1(), "+0000+00+00+00+00+00");
        typeInto(label.toLatin1(), typed);
        // A click on the background commits the entry; the clamping happens at that commit, not
        // while typing.
        clickBackground();
        QVERIFY(box()->isHidden());
        QTEST(value(label.toLatin1()), "shown");
        // After a commit no field is being edited, so the edit field is back to 0.
        QCOMPARE(s.ChangeEditField, 0);
    }

    // Any click elsewhere in the dialog commits the value being typed; the clicked control then does
    // its own work.
    void otherClicksCommit_data() {
        QTest::addColumn<QString>("clicked");
        // Plain labels, captions, and the date-combine check box: none of them is a value or step
        // control, yet each one must commit the entry.
        for (const char* name : {"curdat", "curdatl", "newdat", "newdatl", "jaarl", "secondel", "datecombo"})
            QTest::newRow(name) << QString(name);
        QTest::newRow("background") << QString();
    }
    void otherClicksCommit() {
        QFETCH(QString, clicked);
        open(1, "2009:07:15 10:20:30", "");
        typeInto("jaarw", "2011");
        if (clicked.isEmpty())
            clickBackground();
        else
            click(clicked.toLatin1());
        QVERIFY(box()->isHidden());
        QVERIFY(child<QLabel>("jaarw")->isVisible());
        QCOMPARE(value("jaarw"), QString("2011"));
        // The absolute year 2011 typed over base 2009 is written as a year difference of +0002.
        QCOMPARE(QString::fromStdString(s.ChangeMask), QString("+0002+00+00+00+00+00"));
        QCOMPARE(value("newdat"), QString("2011:07:15 10:20:30"));
    }

    void clickingAnotherValueCommitsFirst() {
        open(1, "2009:07:15 10:20:30", "");
        typeInto("jaarw", "2010");
        click("maandw");
        QCOMPARE(value("jaarw"), QString("2010"));
        QVERIFY(child<QLabel>("jaarw")->isVisible());
        // After the click the year is committed and shown again, and the box moves over the month,
        // which is hidden.
        QVERIFY(child<QLabel>("maandw")->isHidden());
        // The reopened box holds the month's own text, not the year just typed.
        QCOMPARE(box()->text(), QString("7"));
        QCOMPARE(s.ChangeEditField, 2);
    }

    void stepButtonCommitsThenSteps() {
        open(1, "2009:07:15 10:20:30", "");
        typeInto("uurw", "5");
        click("uurup");
        QVERIFY(box()->isHidden());
        // The typed hour 5 is committed first and the up step then applies to it, giving 6 instead
        // of 11.
        QCOMPARE(value("uurw"), QString("6"));
    }

    void viewSwitchKeepsTheNewTime() {
        open(1, "2009:07:15 10:20:30", "");
        click("jaarup");
        click("chkcrelatief");
        QVERIFY(child<QCheckBox>("chkcrelatief")->isChecked());
        // After one year step the relative view shows only the difference, 1 in the year.
        QCOMPARE(values(), (QStringList{"1", "0", "0", "0", "0", "0"}));
        // Switching the view leaves the new time as it was; only how the values are shown changes.
        QCOMPARE(value("newdat"), QString("2010:07:15 10:20:30"));
        click("chkcrelatief");
        QCOMPARE(values(), (QStringList{"2010", "7", "15", "10", "20", "30"}));
        QCOMPARE(value("newdat"), QString("2010:07:15 10:20:30"));
    }

    // A value being typed when the view changes is taken in the view it was typed in.
    void viewSwitchCommitsInTheOldView() {
        open(1, "2009:07:15 10:20:30", "");
        typeInto("jaarw", "2012");
        click("chkcrelatief");
        // 2012 is taken as an absolute year, so the relative view shows 2012 - 2009 = 3, not a
        // shift of 2012 years.
        QCOMPARE(values(), (QStringList{"3", "0", "0", "0", "0", "0"}));
        QCOMPARE(value("newdat"), QString("2012:07:15 10:20:30"));
    }

    void afterSwitchTheAbsoluteValuesAreNormalised() {
        open(1, "2009:01:31 10:20:30", "");
        click("maandup");  // 31 February
        click("chkcrelatief");
        click("chkcrelatief");
        // 31 February is kept as typed until the round trip through the relative view, which shows
        // it again as the real date, 3 March.
        QCOMPARE(values(), (QStringList{"2009", "3", "3", "10", "20", "30"}));
    }

    void resetGivesTheZeroMask_data() {
        QTest::addColumn<bool>("relativeView");
        QTest::newRow("absolute") << false;
        QTest::newRow("relative") << true;
    }
    void resetGivesTheZeroMask() {
        QFETCH(bool, relativeView);
        open(1, "2009:07:15 10:20:30", "");
        if (relativeView)
            click("chkcrelatief");
        // A day step, an hour step and an open hand entry, so reset has to clear all three kinds
        // of change.
        click("dagup");
        click("uurdown");
        typeInto("minuutw", "7");
        // Pressing reset also closes the open entry on the minute without keeping the 7.
        click("resetdate");
        QCOMPARE(QString::fromStdString(s.ChangeMask), ZeroMask);
        QCOMPARE(value("newdat"), QString("2009:07:15 10:20:30"));
        const QStringList zeros{"0", "0", "0", "0", "0", "0"};
        const QStringList base{"2009", "7", "15", "10", "20", "30"};
        // With ZeroMask the relative view shows all zeros, and the absolute view shows the base
        // itself.
        QCOMPARE(values(), relativeView ? zeros : base);
    }

    void okKeepsTheEdits() {
        open(1, "2009:07:15 10:20:30", "");
        // Set directly rather than clicked, so no click commits anything before the edits below.
        child<QCheckBox>("datecombo")->setChecked(true);  // the caller's choice
        click("dagup");
        typeInto("uurw", "12");
        click("okknop");  // commits the typed hour first
        QVERIFY(dialog->isHidden());
        // The day step is +01; the hour typed as 12 over base hour 10 is +02, and OK commits it
        // before the mask is read.
        QCOMPARE(QString::fromStdString(s.ChangeMask), QString("+0000+00+01+02+00+00"));
        QCOMPARE(QString::fromStdString(s.ChangeResult), QString("2009:07:16 12:20:30"));
        // The date-combine choice can still be read from the hidden dialog after OK.
        QVERIFY(dialog->datecomboBox()->isChecked());
    }

    // Cancel, Escape and the close control hand the fields back as the caller filled them, whatever
    // the target: backing out changes nothing.
    void cancelByTarget_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("how");
        const struct {
            int target;
            const char* base;
            const char* mask;
        } targets[] = {{1, "2009:07:15 10:20:30", "    :  :     :  :  "},
                       {2, "2009:07:15 10:20:30", "+0000+00+00+01+00+00"},
                       {3, "0000:00:00 01:00:00", "+0000+00+00+01+00+00"}};
        for (const auto& t : targets)
            for (const char* how : {"Cancel", "Escape", "close"})
                QTest::addRow("target %d, %s", t.target, how) << t.target << t.base << t.mask << QString(how);
    }
    void cancelByTarget() {
        QFETCH(int, target);
        QFETCH(QString, base);
        QFETCH(QString, mask);
        QFETCH(QString, how);
        // A marker value, so the test can see that backing out leaves ChangeResult untouched.
        s.ChangeResult = "caller's result";
        open(target, base.toLatin1(), mask.toLatin1());
        click("uurup");
        // Seconds must stay within 0-59 in the absolute view and within 99 in the relative view,
        // so each target gets a value that commits as typed.
        typeInto("secondew", target == 3 ? "5" : "35");
        click("minuutup");  // commits the typed seconds
        if (how == "Cancel") click("dannuleerbut");
        else if (how == "Escape") QTest::keyClick(dialog, Qt::Key_Escape);
        else dialog->close();
        QVERIFY(dialog->isHidden());
        QVERIFY(box()->isHidden());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(QString::fromStdString(s.ChangeMask), mask);
        QCOMPARE(QString::fromStdString(s.ChangeResult), QString("caller's result"));
        QCOMPARE(s.ChangeEditField, 0);
        // The next showing starts afresh from the fields.
        open(target, base.toLatin1(), mask.toLatin1());
        QVERIFY(box()->isHidden());
        // The second showing reads the fields again: target 3's mask has zero seconds, and the
        // others show base second 30.
        QCOMPARE(value("secondew"), QString(target == 3 ? "0" : target == 2 ? "30" : "30"));
    }

    // A set shift has no current time and no second date: the dialog hides both.
    void setShiftHidesWhatMeansNothing() {
        open(3, "0000:00:00 00:00:00", "+0000+00+00+01+00+00");
        QVERIFY(child<QCheckBox>("datecombo")->isHidden());
        QVERIFY(child<QLabel>("curdat")->isHidden());
        QVERIFY(child<QLabel>("curdatl")->isHidden());
        // The same dialog object is reused, so the next check shows that the elements hidden for
        // the set shift come back for a file.
        dialog->hide();
        open(1, "2009:07:15 10:20:30", "");
        QVERIFY(child<QCheckBox>("datecombo")->isVisible());
        QVERIFY(child<QLabel>("curdat")->isVisible());
    }

    // The caller's way: fill the fields, exec(), read the fields once the dialog has hidden itself.
    void modalRoundTrip() {
        s.ChangeTarget = 2;
        s.ChangeBase = "1999:12:31 23:30:00";
        // The one-hour shift carries 23:30 on 31 December 1999 over into the new year, giving
        // 2000-1-1 0:30:0 as the first values.
        s.ChangeMask = "+0000+00+00+01+00+00";
        dialog->setWindowTitle("Change original date");
        QStringList shownFirst;
        // As in the keyboard tests, the clicks run from inside exec()'s event loop.
        QTimer::singleShot(0, dialog, [&] {
            shownFirst = values();
            click("minuutup");
            // One minute step on top of the carried hour, then OK, gives the result 2000:01:01
            // 00:31:00.
            click("okknop");
        });
        QCOMPARE(dialog->exec(), int(QDialog::Accepted));
        QCOMPARE(shownFirst, (QStringList{"2000", "1", "1", "0", "30", "0"}));
        QCOMPARE(QString::fromStdString(s.ChangeResult), QString("2000:01:01 00:31:00"));
        // The window title set before exec() is still there afterwards.
        QCOMPARE(dialog->windowTitle(), QString("Change original date"));

        // Kept between uses: the next showing activates again from the fields.
        s.ChangeTarget = 1;
        s.ChangeBase = "2001:02:03 04:05:06";
        QStringList shownSecond;
        bool viewEnabled = false;
        QTimer::singleShot(0, dialog, [&] {
            shownSecond = values();
            // Target 1 enables the relative check box again, after target 2 had locked it in the
            // first use.
            viewEnabled = child<QCheckBox>("chkcrelatief")->isEnabled();
            click("jaarup");
            click("dannuleerbut");
        });
        QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        QCOMPARE(shownSecond, (QStringList{"2001", "2", "3", "4", "5", "6"}));
        QVERIFY(viewEnabled);
        // The cancelled second use writes nothing, so ChangeResult still holds what the first use
        // wrote.
        QCOMPARE(QString::fromStdString(s.ChangeResult), QString("2000:01:01 00:31:00"));  // as it was handed in
    }
};

// Creates the application object and runs every private slot as a test, with init() before each
// one and cleanup() after.
QTEST_MAIN(ChangedateTest)
#include "changedate_test.moc"
