/*
 * Builds the modal set-picking dialog with fixed, twip-based geometry and writes the outcome
 * straight into the shared Declararties state. OK stores the one-based set number and Annuleren
 * stores 0. The captions given here are replaced from the state's LanguageTable each time the
 * dialog is activated, so a change of language shows on the next opening.
 */
#include "ui/setselector.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "ui/dialogsupport.h"

Setselector::Setselector(kavelora::Declararties& state, QWidget* mainWindow)
    : QDialog(mainWindow), state_(state), mainWindow_(mainWindow) {
    setObjectName("Setselector");
    setWindowTitle("Set selectie");
    setModal(true);

    label1_ = new QLabel("Selecteer set:", this);
    label1_->setObjectName("Label1");
    setselectie_ = new QComboBox(this);
    setselectie_->setObjectName("setselectie");
    // The items read SET 01 to SET 15: arg pads n to two decimal digits with zeros, so 7 becomes
    // 07, and each item's index is its number minus one.
    for (int n = 1; n <= 15; ++n)
        setselectie_->addItem(QString("SET %1").arg(n, 2, 10, QChar('0')));
    setselectie_->setCurrentIndex(-1);  // nothing chosen until the user picks a set
    label1_->setBuddy(setselectie_);
    okknop_ = new QPushButton("OK", this);
    okknop_->setObjectName("okknop");
    dannuleerbut_ = new QPushButton("Annuleren", this);
    dannuleerbut_->setObjectName("dannuleerbut");

    auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(twipsToPixels(this, left), twipsToPixels(this, top), twipsToPixels(this, width),
                       twipsToPixels(this, height));
    };
    place(label1_, 240, 180, 3120, 255);
    place(setselectie_, 240, 480, 3120, 330);
    place(okknop_, 240, 1080, 1455, 420);
    place(dannuleerbut_, 1905, 1080, 1455, 420);
    setFixedSize(twipsToPixels(this, 3600), twipsToPixels(this, 1740));

    connect(okknop_, &QPushButton::clicked, this, [this] {
        const int index = setselectie_->currentIndex();
        // Index 4 (SET 05) stores 5; with no item chosen the index is -1, so 0 is stored.
        state_.SelectedSet = index >= 0 ? index + 1 : 0;
        accept();
    });
    connect(dannuleerbut_, &QPushButton::clicked, this, [this] {
        state_.SelectedSet = 0;
        reject();
    });
}

void Setselector::showEvent(QShowEvent* event) {
    if (!isActivation(event)) {
        QDialog::showEvent(event);
        return;
    }
    centreOverMainWindow(this, mainWindow_);
    const auto& t = state_.LanguageTable;
    setWindowTitle(QString::fromStdString(t[95]));
    label1_->setText(QString::fromStdString(t[96]));
    // The combo box's accessible name follows the translated label, so a screen reader announces
    // it in the current language.
    setselectie_->setAccessibleName(label1_->text());
    okknop_->setText(QString::fromStdString(t[6]));
    dannuleerbut_->setText(QString::fromStdString(t[8]));
    QDialog::showEvent(event);
}
