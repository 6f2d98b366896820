#include "ui/exportpanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "project/export.h"
#include "ui/folderbrowser.h"
#include "ui/fprogress.h"

using namespace kavelora;

namespace {

const QColor PanelGrey(224, 224, 224);

}  // namespace

ExportPanel::ExportPanel(Declararties& state, QWidget* surface) : Panel(state, surface) {
    addShape("Shape3", PanelGrey);
    addTitle("Label9", "Opslaan als");
    addLabel("lBestnexport", "Naam bestand");
    tNaamexport_ = add("tNaamexport", new QLineEdit(surface));
    addLabel("lSetloc", "Selecteer locatie");
    FolderBrowser2_ = add("FolderBrowser2", new FolderBrowser(surface));
    QPushButton* bExport = addButton("bExport", "Export");
    connect(bExport, &QAbstractButton::clicked, this, &ExportPanel::startExport);
}

QList<QWidget*> ExportPanel::tabOrder() const { return {tNaamexport_, FolderBrowser2_, control("bExport")}; }

void ExportPanel::setFallbackFolder(std::function<QString()> folder) { FolderBrowser2_->setFallbackFolder(std::move(folder)); }

void ExportPanel::applyLanguage() {
    static_cast<QLabel*>(control("Label9"))->setText(text(23));
    static_cast<QLabel*>(control("lBestnexport"))->setText(text(29));
    static_cast<QLabel*>(control("lSetloc"))->setText(text(30));
    // The folder picker takes its title from the table when it opens.
    FolderBrowser2_->setPickerTitle(text(9));

    nameByCaptions();
    control("Shape3")->setAccessibleName(text(23));
    tNaamexport_->setAccessibleName(text(29));
    FolderBrowser2_->setAccessibleNames(text(30), text(9));
}

void ExportPanel::startExport() {
    // An empty folder text names no folder: nothing is written (it would otherwise mean the root).
    const std::string folder = toBytes(FolderBrowser2_->Text());
    if (folder.empty()) return;
    state_.ExportFolder = prepareExportFolder(folder);
    if (state_.ExportFolder.empty()) return;
    runExportDialog();
}

void ExportPanel::runExportDialog() {
    if (!fProgress_) fProgress_ = new fProgress(state_, window(), [this] { return toBytes(tNaamexport_->text()); });
    fProgress_->exec();
    const ExportReport& report = fProgress_->report();
    if (report.skipped.empty()) return;
    QStringList lines;
    for (const ExportSkip& skip : report.skipped)
        lines << QString::number(skip.index + 1) + "  " + fromBytes(skip.path) + ": " + QString::fromStdString(skip.reason);
    showReport(text(16), text(17), lines);
}
