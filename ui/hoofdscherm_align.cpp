// The main window's operations of aligning sets from same-moment lines, undoing a photo's last save,
// and keeping file dates. They sit beside hoofdscherm.cpp because each is a short call of the core:
// the alignment in project/align, the restore in metadata/restore, the option in session/options.
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QStringList>

#include "metadata/restore.h"
#include "metadata/timestamps.h"
#include "project/align.h"
#include "project/sets.h"
#include "session/options.h"
#include "session/session.h"
#include "ui/changedate.h"
#include "ui/hoofdscherm.h"
#include "ui/projectlistmodel.h"

using namespace kavelora;

namespace {

// The language-table text of a refusal: two or four lines of the wrong sets, pairs at one moment, or
// a line without a date to align on.
int refusalText(AlignError e) {
    switch (e) {
    case AlignError::SameMoment: return 61;
    case AlignError::NoDate:
    case AlignError::NoMask: return 62;
    default: return 59;
    }
}

}  // namespace

void hoofdscherm::alignSets() {
    std::vector<int> selected;
    for (int i = 0; i < state_.project.EntryCount(); ++i)
        if (state_.project.ProjectTable[std::size_t(i)].Selected) selected.push_back(i);
    const AlignResult r = alignSelection(state_.project, selected);
    auto text = [this](int i) { return QString::fromStdString(state_.LanguageTable[std::size_t(i)]); };
    if (!r.ok()) {
        showReport(text(56), text(refusalText(r.error)), {});
        return;
    }

    // The change dialog in set mode, opened on the computed mask: the user sees it and may adjust it.
    state_.SelectedSet = r.set;
    state_.ChangeTarget = ChangeSet;
    state_.ChangeMask = r.setMask;
    // The new mask replaces the set's mask rather than adding to it, so it is shown on the zero
    // timestamp, as a set's first shift shows it.
    state_.ChangeBase = "0000:00:00 00:00:00";
    QString title = text(56) + " - SET " + QString::number(r.set).rightJustified(2, '0');
    if (!r.ownMasks.empty()) title += " - " + text(60) + " " + QString::number(r.replacedOwnMasks);
    if (!changedate_) changedate_ = new changedate(state_, this);
    changedate_->setWindowTitle(title);
    changedate_->datecomboBox()->setChecked(true);
    const bool accepted = changedate_->exec() == QDialog::Accepted;
    // As after a set shift, the lines are rewritten with ordinary arithmetic once set mode has ended.
    state_.ChangeTarget = ChangeNone;
    if (!accepted) return;  // Cancel: the set's mask and every own mask stay as they were
    applyOwnMasks(state_.project, r);
    applySetMask(state_.project, r.set, state_.ChangeMask);
    projectModel_->reload();
}

void hoofdscherm::updateRestoreAction() { restorefoto_->setEnabled(!state_.Shown.path.empty() && hasBackup(state_.Shown.path)); }

void hoofdscherm::restoreShownPhoto() {
    const std::string path = state_.Shown.path;
    if (path.empty()) return;
    const RestoreResult r = restorePhoto(path);
    if (!r.ok()) {
        updateRestoreAction();
        const QString reason = r.status == RestoreStatus::Failed ? QString::fromStdString(r.error)
                                                                 : QString::fromLocal8Bit(r.backup.c_str());
        showReport(QString::fromStdString(state_.LanguageTable[57]), QString::fromLocal8Bit(path.c_str()), {reason});
        return;
    }
    // The photo as it is on disk again; edits now go to the file.
    showPhoto(state_, path);
    showPhotoInfo(path);
    state_.ChangeTarget = ChangeFile;
}

void hoofdscherm::setKeepFileDates(bool on) {
    state_.KeepFileDates = on;
    keepfiledates_->setChecked(on);
    Options options = loadOptions(state_.ProgramFolder);
    options.KeepFileDates = on;
    saveOptions(state_.ProgramFolder, options);
}
