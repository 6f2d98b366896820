/*
 * Builds the modal language dialog and fills it anew on each activating show. The captions come
 * from the state's LanguageTable, and the editable combo box lists a built-in English item
 * followed by the language files found in the program's search folders; these are kept in listed_.
 * okClicked maps the combo's text back to a language name, writes it to the state's LanguageName,
 * emits languageChosen and then accepts. Cancel only rejects.
 */
#include "ui/taalselect.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "i18n/language_folders.h"
#include "ui/dialogsupport.h"

Taalselect::Taalselect(kavelora::Declararties& state, QWidget* mainWindow)
    : QDialog(mainWindow), state_(state), mainWindow_(mainWindow) {
    setObjectName("Taalselect");
    setWindowTitle("Kavelora language selection");
    setModal(true);

    taalcombo_ = new QComboBox(this);
    taalcombo_->setObjectName("Taalcombo");
    taalcombo_->setEditable(true);
    taalcombo_->setInsertPolicy(QComboBox::NoInsert);  // typed text is read, never added to the list
    label1_ = new QLabel("Language", this);
    label1_->setObjectName("Label1");
    label1_->setBuddy(taalcombo_);
    label2_ = new QLabel("Select your language", this);
    label2_->setObjectName("Label2");
    command1_ = new QPushButton("OK", this);
    command1_->setObjectName("Command1");
    command2_ = new QPushButton("Annuleren", this);
    command2_->setObjectName("Command2");

    auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(twipsToPixels(this, left), twipsToPixels(this, top), twipsToPixels(this, width),
                       twipsToPixels(this, height));
    };
    place(label1_, 120, 300, 1095, 255);
    place(taalcombo_, 1320, 240, 3000, 330);
    place(label2_, 1320, 690, 3000, 255);
    place(command1_, 1320, 1800, 1455, 420);
    place(command2_, 2865, 1800, 1455, 420);
    setFixedSize(twipsToPixels(this, 4440), twipsToPixels(this, 2430));

    connect(command1_, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(command2_, &QPushButton::clicked, this, [this] { reject(); });
}

void Taalselect::showEvent(QShowEvent* event) {
    if (!isActivation(event)) {
        QDialog::showEvent(event);
        return;
    }
    centreOverMainWindow(this, mainWindow_);
    const auto& t = state_.LanguageTable;
    setWindowTitle(QString::fromStdString(t[10]));
    command1_->setText(QString::fromStdString(t[6]));
    command2_->setText(QString::fromStdString(t[8]));
    label1_->setText(QString::fromStdString(t[52]));
    taalcombo_->setAccessibleName(label1_->text());
    taalcombo_->lineEdit()->setAccessibleName(label1_->text());
    label2_->setText(QString::fromStdString(t[53]));

    // Clearing first stops entries from the previous opening piling up. listed_ is rebuilt in the
    // same pass, so its entry k lines up with combo item k + 1.
    taalcombo_->clear();
    taalcombo_->clearEditText();
    listed_ = kavelora::listLanguageFiles(kavelora::languageSearchFolders(state_.ProgramFolder));
    // The built-in texts are always on offer first, whichever file is in use.
    taalcombo_->addItem(englishItemText());
    for (const auto& item : listed_)
        taalcombo_->addItem(QString::fromStdString(item.text));
    // No item is preselected and the edit text is emptied, so OK does nothing until a choice is
    // picked or typed.
    taalcombo_->setCurrentIndex(-1);
    taalcombo_->clearEditText();
    QDialog::showEvent(event);
}

QString Taalselect::englishItemText() const {
    return "English - " + QString::fromStdString(state_.LanguageTable[49]);
}

void Taalselect::okClicked() {
    const QString text = taalcombo_->currentText();
    if (text.isEmpty())
        return;  // nothing chosen or typed: the dialog stays open
    // A listed item is handed over as the very text it was listed with, so its file name is found
    // even where the name's bytes do not survive the trip through the combo box.
    const int index = taalcombo_->currentIndex() - 1;
    // English is taken only when item 0 is selected and the edit text still matches it. Any other
    // text goes through the file-name lookup below.
    if (index == -1 && text == taalcombo_->itemText(0)) {
        state_.LanguageName.clear();  // no file: the built-in English texts
        emit languageChosen();
        accept();
        return;
    }
    // A listed item counts only when its index is in range and the edit text still equals it, so
    // editing the text of a selected item turns it into typed input.
    const bool listedItem = index >= 0 && index < static_cast<int>(listed_.size()) &&
                            text == taalcombo_->itemText(index + 1);
    const std::string choice = listedItem ? listed_[static_cast<size_t>(index)].text : text.toStdString();
    const std::string name = kavelora::languageNameFromChoice(choice, listed_);
    // An empty result keeps the previous LanguageName, but languageChosen is still emitted and the
    // dialog still accepted.
    if (!name.empty())
        state_.LanguageName = name;
    emit languageChosen();
    accept();
}
