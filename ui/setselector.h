// The set selector: a drop-down of the fifteen sets. OK leaves the chosen set's number (1 to 15, or 0
// when nothing is chosen) in SelectedSet, Cancel leaves 0; closing the window leaves SelectedSet as the
// caller set it. The dialog is kept between uses, so the list shows the last choice again.
#pragma once

#include <QDialog>

#include "session/declararties.h"

class QComboBox;
class QLabel;
class QPushButton;

class Setselector : public QDialog {
    Q_OBJECT
public:
    Setselector(kavelora::Declararties& state, QWidget* mainWindow);

protected:
    void showEvent(QShowEvent* event) override;

private:
    kavelora::Declararties& state_;
    QWidget* mainWindow_;
    QLabel* label1_ = nullptr;
    QComboBox* setselectie_ = nullptr;
    QPushButton* okknop_ = nullptr;
    QPushButton* dannuleerbut_ = nullptr;
};
