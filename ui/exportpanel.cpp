/*
 * Builds the export panel's controls and runs an export. A click on Export turns the folder text
 * into an export folder through the core. It then asks once about files already at the copies'
 * names, runs the progress dialog and reports the result in the status line and, when needed, in a
 * list. The progress dialog is made on the first export and reused after that; it reads the base
 * name from the text box each time it runs. applyLanguage sets the captions and accessible names
 * from the text table.
 */
#include "ui/exportpanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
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
    // The prepared folder is kept in the shared state for the progress dialog; an empty result
    // stops the export before any question or dialog appears.
    state_.ExportFolder = prepareExportFolder(folder);
    if (state_.ExportFolder.empty()) return;
    runExportDialog();
}

void ExportPanel::runExportDialog() {
    // The name is read through the lambda when the dialog runs, so a base name edited after the
    // first export is still used.
    if (!fProgress_) fProgress_ = new fProgress(state_, window(), [this] { return toBytes(tNaamexport_->text()); });
    // Files of the user's at the copies' names are replaced only when the user says so, asked once.
    ExportOptions probe;
    probe.folder = state_.ExportFolder;
    probe.baseName = toBytes(tNaamexport_->text());
    // The probe carries only the folder and base name, which is what is needed to find copy names
    // already present.
    const std::vector<std::string> existing = existingCopyNames(state_.project, probe);
    bool skipExisting = false;
    if (!existing.empty()) {
        QMessageBox ask(QMessageBox::Question, text(170), QString(), QMessageBox::NoButton, window());
        ask.setObjectName("existingcopies");
        QString question = QString::number(existing.size()) + " " + text(171);
        // At most five names are listed. For example, eight existing files give "8 …", five names
        // and then a line with "...".
        for (std::size_t i = 0; i < existing.size() && i < 5; ++i) question += "\n" + fromBytes(existing[i]);
        if (existing.size() > 5) question += "\n...";
        ask.setText(question);
        QPushButton* replace = ask.addButton(text(172), QMessageBox::AcceptRole);
        QPushButton* skip = ask.addButton(text(173), QMessageBox::AcceptRole);
        QPushButton* cancel = ask.addButton(text(8), QMessageBox::RejectRole);
        replace->setObjectName("replaceexisting");
        skip->setObjectName("skipexisting");
        cancel->setObjectName("cancelexport");
        // Cancel is both the default and the escape button, so Enter, Esc or closing the box all
        // end without exporting.
        ask.setDefaultButton(cancel);
        ask.setEscapeButton(cancel);
        ask.exec();
        // Anything but Replace or Skip returns here, and that includes no button at all.
        if (ask.clickedButton() != replace && ask.clickedButton() != skip) return;
        skipExisting = ask.clickedButton() == skip;
    }
    // This stays false when nothing existed or Replace was chosen.
    fProgress_->setSkipExisting(skipExisting);
    fProgress_->exec();
    const ExportReport& report = fProgress_->report();
    // "Export finished: 12 copies made, 1 skipped"; a cancelled or full-disk stop says so instead.
    const QString counts = QString::number(report.copied) + " " + text(19) + ", " +
                           QString::number(report.skipped.size()) + " " + text(20);
    // A full disk is reported with only the number copied. Otherwise the message depends on
    // whether the export was cancelled or finished, and the counts follow.
    if (report.outOfSpace)
        emit statusMessage(text(174) + " " + QString::number(report.copied));
    else
        emit statusMessage(text(report.cancelled ? 185 : 16) + ": " + counts);
    // The report list opens only when files were skipped or the disk ran out.
    if (report.skipped.empty() && !report.outOfSpace) return;
    QStringList lines;
    if (report.outOfSpace) {
        lines << text(174) + " " + QString::number(report.copied);
        // The last copy's destination names the last file that was written.
        if (!report.copies.empty()) lines << text(175) + " " + fromBytes(report.copies.back().dest);
    }
    // Skip indexes are zero-based, so they are shown one higher: index 0 appears as "1".
    for (const ExportSkip& skip : report.skipped)
        lines << QString::number(skip.index + 1) + "  " + fromBytes(skip.path) + ": " + QString::fromStdString(skip.reason);
    showReport(text(16), text(17), lines);
}
