/*
 * Builds a fixed dialog from a wrapped heading, a list with one row per given line and a single OK
 * button whose caption the caller supplies. OK accepts the dialog, and each activating show
 * centres it over the main window.
 */
#include "ui/reportdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogsupport.h"

ReportDialog::ReportDialog(const QString& title, const QString& heading, const QStringList& lines,
                           const QString& okText, QWidget* mainWindow)
    : QDialog(mainWindow), mainWindow_(mainWindow) {
    setObjectName("reportdialog");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(heading, this);
    label->setObjectName("reportheading");
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* list = new QListWidget(this);
    list->setObjectName("reportlist");
    list->addItems(lines);
    list->setWordWrap(true);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(okText);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("reportok");
    // OK only accepts the dialog; the dialog has no other way to end besides closing the window.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(560, 300);
}

void ReportDialog::showEvent(QShowEvent* event) {
    // Centring happens before the base handler runs, so the window is placed as it appears; show
    // events that isActivation turns down go straight to QDialog.
    if (isActivation(event)) centreOverMainWindow(this, mainWindow_);
    QDialog::showEvent(event);
}
