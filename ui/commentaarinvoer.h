// The remark dialog. Its controls carry no action: it is opened, looked at and closed with the window's
// close button, and nothing is read from it. Its texts are fixed (no language entry reaches them).
#pragma once

#include <QDialog>

#include "session/declararties.h"

class commentaarinvoer : public QDialog {
    Q_OBJECT
public:
    commentaarinvoer(kavelora::Declararties& state, QWidget* mainWindow);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* mainWindow_;
};
