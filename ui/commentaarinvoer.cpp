/*
 * Builds a remark dialog of fixed captions, a text box and three buttons at twip places, and
 * centres it over the main window each time it is activated; no signal of its controls is
 * connected.
 */
#include "ui/commentaarinvoer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "ui/dialogsupport.h"

commentaarinvoer::commentaarinvoer(kavelora::Declararties& /*state*/, QWidget* mainWindow)
    : QDialog(mainWindow), mainWindow_(mainWindow) {
    setObjectName("commentaarinvoer");
    setWindowTitle("commentaarinvoer");
    setModal(true);

    auto place = [this](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(name);
        w->setGeometry(twipsToPixels(this, left), twipsToPixels(this, top), twipsToPixels(this, width),
                       twipsToPixels(this, height));
    };
    place(new QLabel("Geef/wijzig commentaar:", this), "Label1", 240, 180, 4560, 255);
    place(new QLineEdit(this), "Text1", 240, 480, 4560, 330);
    place(new QLabel(QString(), this), "Label2", 240, 900, 4560, 255);
    // Three buttons in a row, 1440 twips wide and starting 1560 apart, leave 120-twip gaps between
    // them.
    for (auto [name, caption, left] : {std::tuple{"okcommentaar", "OK", 240},
                                       std::tuple{"annuleercommentaar", "Annuleren", 1800},
                                       std::tuple{"resetcomm", "Reset", 3360}}) {
        auto* button = new QPushButton(caption, this);
        button->setAutoDefault(false);  // Enter in the text box does nothing either
        place(button, name, left, 1320, 1440, 420);
    }
    // The width leaves 240 twips on each side of the 4560-wide controls: 240 + 4560 + 240 = 5040.
    setFixedSize(twipsToPixels(this, 5040), twipsToPixels(this, 1980));
}

void commentaarinvoer::showEvent(QShowEvent* event) {
    // Only a show that isActivation takes for a new activation is centred; any other passes
    // straight to the base class.
    if (!isActivation(event)) {
        QDialog::showEvent(event);
        return;
    }
    centreOverMainWindow(this, mainWindow_);
    QDialog::showEvent(event);
}
