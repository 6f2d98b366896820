// The timestamp change dialog: six values shown as the components of a new timestamp (absolute view)
// or as differences to a base timestamp (relative view), stepped by small buttons or typed by hand.
// The value logic lives in session/change_values.h; this widget maps its controls onto those calls and
// talks to its callers only through the exchange fields of the application state:
//   in:  ChangeTarget, ChangeBase, ChangeMask, the window title and datecombo (set by the caller)
//   out: ChangeMask, ChangeResult and datecombo (read by the caller once exec() has returned)
#pragma once

#include <QDialog>
#include <array>

#include "session/change_values.h"
#include "session/declararties.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class StepField;

class changedate : public QDialog {
    Q_OBJECT
public:
    changedate(kavelora::Declararties& state, QWidget* mainWindow);

    // "Combine original date and digitized date": set by the caller before showing, read afterwards.
    QCheckBox* datecomboBox() const { return datecombo_; }

    // Cancel, the window's close control and Escape outside the hand-entry box: a value being typed is
    // dropped, the exchange fields go back to what the caller filled in, and exec() returns Rejected.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void placeControls();
    void activate();
    // Gives the check boxes the room their captions need within the dialog, eliding beyond that.
    void fitCaptions();
    void updateAccessibleNames();
    void refresh();
    void refresh(bool relativeView);
    // Ends a pending hand entry, clamping against the bounds of the given view.
    void commitPending(bool relativeView);
    void commitPending();
    void dropPending();
    void openHandEntry(int field);
    bool filterHandEntryKey(QKeyEvent* event);
    // Keys on a value field that has the focus: digits and the minus start a hand entry, the arrow keys step.
    bool filterFieldKey(int field, QKeyEvent* event);
    void setTabOrder();
    bool relative() const;

    void stepClicked(int field, bool up);
    void viewClicked();
    void resetClicked();
    void okClicked();
    void cancelClicked();

    kavelora::Declararties& state_;
    QWidget* mainWindow_;
    kavelora::ChangeExchange atActivation_;

    QLabel* curdatl_ = nullptr;
    QLabel* curdat_ = nullptr;
    QLabel* newdatl_ = nullptr;
    QLabel* newdat_ = nullptr;
    // Indexed by field number - 1: year, month, day, hour, minute, second.
    std::array<QLabel*, 6> captions_{};
    std::array<StepField*, 6> values_{};
    std::array<QToolButton*, 6> ups_{};
    std::array<QToolButton*, 6> downs_{};
    QLineEdit* handinvoer_ = nullptr;
    QCheckBox* chkcrelatief_ = nullptr;
    QCheckBox* datecombo_ = nullptr;
    QPushButton* resetdate_ = nullptr;
    QPushButton* okknop_ = nullptr;
    QPushButton* dannuleerbut_ = nullptr;
};
