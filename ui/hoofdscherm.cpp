#include "ui/hoofdscherm.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QMenuBar>

#include "core/settings.h"

hoofdscherm::hoofdscherm(kavelora::Declararties& state, QWidget* parent) : QMainWindow(parent), state_(state) {
    setObjectName("hoofdscherm");
    setWindowTitle("Kavelora 1.0");
    buildMenus();
    kavelora::startUp(state_, [this] { scherm(); }, {});
    mirrorSettings();
}

void hoofdscherm::buildMenus() {
    auto* setup = menuBar()->addMenu("Setup");
    setup->setObjectName("setup");
    auto* interval = setup->addMenu("Dia interval (sec)");
    interval->setObjectName("diainterval");
    auto addInterval = [&](const char* name, const char* caption, int code) {
        QAction* a = interval->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, code] {
            state_.DiaIntervalCode = code;
            state_.SlideIntervalMs = kavelora::slideIntervalForCode(code);
            mirrorSettings();
        });
        return a;
    };
    sec1_ = addInterval("sec1", "1", 1);
    sec5_ = addInterval("sec5", "5", 2);
    sec10_ = addInterval("sec10", "10", 3);
    setup->addSeparator();
    backupcopy_ = setup->addAction("Backup copy");
    backupcopy_->setObjectName("backupcopy");
    backupcopy_->setCheckable(true);
    connect(backupcopy_, &QAction::toggled, this, [this](bool on) { state_.BackupCopy = on; });
}

void hoofdscherm::mirrorSettings() {
    backupcopy_->setChecked(state_.BackupCopy);
    sec1_->setChecked(state_.DiaIntervalCode == 1);
    sec5_->setChecked(state_.DiaIntervalCode == 2);
    sec10_->setChecked(state_.DiaIntervalCode == 3);
}

void hoofdscherm::scherm() {}

void hoofdscherm::closeEvent(QCloseEvent* event) {
    kavelora::saveSettings(state_);
    event->accept();
}
