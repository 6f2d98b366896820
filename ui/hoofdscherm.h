// The main window: created at start-up, lives until the program ends.
#pragma once

#include <QMainWindow>

#include "core/declararties.h"

class QAction;

class hoofdscherm : public QMainWindow {
    Q_OBJECT
public:
    explicit hoofdscherm(kavelora::Declararties& state, QWidget* parent = nullptr);

    kavelora::Declararties& state() { return state_; }

    // Places and sizes the controls from the window's current size.
    void scherm();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void mirrorSettings();

    kavelora::Declararties& state_;
    QAction* backupcopy_ = nullptr;
    QAction* sec1_ = nullptr;
    QAction* sec5_ = nullptr;
    QAction* sec10_ = nullptr;
};
