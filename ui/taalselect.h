// The language dialog: offers English (the built-in texts) and lists the language files beside the
// program each time it is shown; OK takes the chosen or typed file name into LanguageName (empty for
// English) and asks the main window to apply it; Cancel changes nothing.
#pragma once

#include <QDialog>
#include <vector>

#include "i18n/language.h"
#include "session/declararties.h"

class QComboBox;
class QLabel;
class QPushButton;

class Taalselect : public QDialog {
    Q_OBJECT
public:
    Taalselect(kavelora::Declararties& state, QWidget* mainWindow);

signals:
    // OK with a non-empty choice: LanguageName holds the new name (empty for English, its old one when
    // the typed text names no bare file); the receiver reloads the table and the captions.
    void languageChosen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okClicked();
    QString englishItemText() const;

    kavelora::Declararties& state_;
    QWidget* mainWindow_;
    std::vector<kavelora::LanguageListItem> listed_;
    QComboBox* taalcombo_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
};
