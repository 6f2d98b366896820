// The help dialog: a short guide in three headed sections. Every text comes from LanguageTable each
// time the dialog is shown, so a language change shows at its next opening.
#pragma once

#include <QDialog>

#include "session/declararties.h"

class QLabel;
class QPushButton;

class Helpform : public QDialog {
    Q_OBJECT
public:
    Helpform(kavelora::Declararties& state, QWidget* mainWindow);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setTexts();
    void layOut();

    kavelora::Declararties& state_;
    QWidget* mainWindow_;
    QLabel* labels_[9] = {};          // in the order shown: Label1 .. Label5, Label8, Label9, Label6, Label7
    QPushButton* Command1_ = nullptr;
};
