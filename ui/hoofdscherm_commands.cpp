// The main window's commands that open a dialog of its own and act on the session model: editing the
// shown photo's dates or an entry's, selecting and shifting a set, aligning sets from same-moment lines,
// undoing a photo's last save, and keeping file dates. Each is a short call of the core: the shift in
// metadata/timestamps, the sets in project/sets and project/align, the restore in metadata/restore, the
// option in session/options.
#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "metadata/exif_reader.h"
#include "metadata/restore.h"
#include "metadata/timestamps.h"
#include "project/align.h"
#include "project/project_list.h"
#include "project/sets.h"
#include "session/options.h"
#include "session/session.h"
#include "ui/filepanel.h"
#include "ui/hoofdscherm.h"
#include "ui/infopanel.h"
#include "ui/projectpanel.h"

using namespace kavelora;

namespace {

// Positions 22 to 44 of a display line: the date, the separator and the time.
void rewriteLineTimestamp(std::string& line, const std::string& timestamp) {
    if (line.size() < 44 || timestamp.size() < 19) return;
    line.replace(21, 23, timestamp.substr(0, 10) + "  |  " + timestamp.substr(11, 8));
}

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

void hoofdscherm::editDigitizedDate() {
    state_.ChangeTarget = ChangeFile;
    state_.ChangeBase = last19(state_.ShownDigitized);
    state_.ChangeMask = BlankMask;
    const QString title = QString::fromStdString(state_.LanguageTable[93] + " " + state_.LanguageTable[91]);
    bool combine = true;
    if (!openChangeDialog(title, combine) || state_.ChangeResult == state_.ChangeBase) return;
    const std::string stored = std::string(1, '\0') + state_.ChangeResult;
    state_.ShownDigitized = stored;
    if (combine && !state_.ShownOriginal.empty()) state_.ShownOriginal = stored;
    infoPanel_->showDates();
    infoPanel_->updateSaveButton();
}

void hoofdscherm::editOriginalDate() {
    int entry = -1;
    if (state_.ChangeTarget == ChangeFile) {
        state_.ChangeBase = last19(state_.ShownOriginal);
        state_.ChangeMask = BlankMask;
    } else if (state_.ChangeTarget == ChangeEntry) {
        // The entry on the list's current line: its timestamp with its set's correction is the base, and
        // its own mask is what the dialog edits.
        entry = projectPanel_->currentRow();
        if (entry < 0 || entry >= state_.project.EntryCount()) return;
        const int set = entrySetNumber(state_.project.ProjectTable[entry]);
        state_.ChangeBase = applyShift(last19(state_.ShownOriginal), state_.project.SetShift[set],
                                       state_.ChangeTarget);
        state_.ChangeMask = state_.project.ProjectTable[entry].ProjectShift;
    }
    const QString title = QString::fromStdString(state_.LanguageTable[93] + " " + state_.LanguageTable[90]);
    bool combine = true;
    if (!openChangeDialog(title, combine) || state_.ChangeResult == state_.ChangeBase) return;
    const std::string stored = std::string(1, '\0') + state_.ChangeResult;
    state_.ShownOriginal = stored;
    if (combine && !state_.ShownDigitized.empty()) state_.ShownDigitized = stored;
    infoPanel_->showDates();
    if (state_.ChangeTarget == ChangeEntry && entry >= 0 && entry < state_.project.EntryCount()) {
        // A project entry: its mask and its line change, the photo file does not.
        ProjectEntry& e = state_.project.ProjectTable[entry];
        e.ProjectShift = state_.ChangeMask;
        rewriteLineTimestamp(e.ProjectLine, state_.ChangeResult);
        projectPanel_->lineChanged(entry);
        infoPanel_->showEntryCorrection(entry);
    } else {
        infoPanel_->updateSaveButton();
    }
}

void hoofdscherm::selectSetLines() {
    state_.SelectedSet = 0;
    if (chooseSet() == 0) return;
    selectSet(state_.project, state_.SelectedSet);
    projectPanel_->marksChanged();
}

void hoofdscherm::shiftSetMask() {
    state_.SelectedSet = 0;
    const int set = chooseSet();
    if (set < 1 || set > 15) return;
    // The dialog edits the set's mask itself: it opens on it and shows what it does, on no time of its own.
    const int caller = state_.ChangeTarget;
    state_.ChangeTarget = ChangeSet;
    state_.ChangeMask = state_.project.SetShift[set];
    state_.ChangeBase = "0000:00:00 00:00:00";
    const QString title = QString::fromStdString(state_.LanguageTable[26]) + " - SET " +
                          QString::number(set).rightJustified(2, '0');
    bool combine = true;
    const bool accepted = openChangeDialog(title, combine);
    // The lines are rewritten with ordinary arithmetic, after the dialog's set mode has ended; the photo
    // shown keeps its own mode, so its date dialog opens for it again.
    state_.ChangeTarget = caller == ChangeSet ? ChangeNone : caller;
    if (!accepted) return;
    applySetShift(set, state_.ChangeMask);
    // A line of the project shown: its correction follows the set's new shift.
    if (state_.ChangeTarget == ChangeEntry) infoPanel_->showEntryCorrection(projectPanel_->currentRow());
}

void hoofdscherm::alignSets() {
    std::vector<int> selected;
    for (int i = 0; i < state_.project.EntryCount(); ++i)
        if (state_.project.ProjectTable[std::size_t(i)].Selected) selected.push_back(i);
    AlignResult r = alignSelection(state_.project, selected);
    auto text = [this](int i) { return QString::fromStdString(state_.LanguageTable[std::size_t(i)]); };
    // One line: its set is aligned on its photos' GPS time, the one clock that is never wrong.
    if (selected.size() == 1) {
        const int set = entrySetNumber(state_.project.ProjectTable[std::size_t(selected.front())]);
        if (set != 0) {
            alignSetToGps(set);
            return;
        }
    }
    if (!r.ok()) {
        showReport(text(56), text(refusalText(r.error)), {});
        return;
    }
    // Which camera's clock was right is the user's to say, once per pair of sets in a session: the line
    // standing above need not be the right one.
    const std::pair<int, int> sets = std::minmax(r.set, r.referenceSet);
    int& right = rightClock_[sets];
    if (right == 0) {
        auto photoOf = [&](int set) {
            for (int i : selected)
                if (entrySetNumber(state_.project.ProjectTable[std::size_t(i)]) == set)
                    return state_.project.ProjectTable[std::size_t(i)].ProjectPath;
            return std::string();
        };
        right = askRightClock(r.referenceSet, photoOf(r.referenceSet), r.set, photoOf(r.set));
        if (right == 0) {
            rightClock_.erase(sets);
            return;
        }
    }
    if (right != r.referenceSet) r = alignSelection(state_.project, selected, right);
    if (!r.ok()) {
        showReport(text(56), text(refusalText(r.error)), {});
        return;
    }

    // The change dialog in set mode, opened on the computed mask: the user sees it and may adjust it.
    state_.SelectedSet = r.set;
    const int caller = state_.ChangeTarget;
    state_.ChangeTarget = ChangeSet;
    state_.ChangeMask = r.setMask;
    // The new mask replaces the set's mask rather than adding to it, so it is shown on the zero
    // timestamp, as a set's first shift shows it.
    state_.ChangeBase = "0000:00:00 00:00:00";
    QString title = text(56) + " - SET " + QString::number(r.set).rightJustified(2, '0');
    if (!r.ownMasks.empty()) title += " - " + text(60) + " " + QString::number(r.replacedOwnMasks);
    bool combine = true;
    const bool accepted = openChangeDialog(title, combine);
    // As after a set shift, the lines are rewritten with ordinary arithmetic once set mode has ended, and
    // the photo shown keeps its own mode.
    state_.ChangeTarget = caller == ChangeSet ? ChangeNone : caller;
    if (!accepted) return;  // Cancel: the set's mask and every own mask stay as they were
    applyOwnMasks(state_.project, r);
    applySetMask(state_.project, r.set, state_.ChangeMask);
    projectPanel_->reload();
}

int hoofdscherm::askRightClock(int setA, const std::string& photoA, int setB, const std::string& photoB) {
    auto text = [this](int i) { return QString::fromStdString(state_.LanguageTable[std::size_t(i)]); };
    // A set is named by its number and the camera that took one of its lines (make and model as read).
    auto name = [](int set, const std::string& photo) {
        QString camera;
        if (!photo.empty()) {
            const PhotoMetadata m = readExif(photo);
            const auto shown = [&m](const std::string& t) {
                return m.type == FileType::QuickTime ? QString::fromUtf8(t.data(), qsizetype(t.size()))
                                                     : QString::fromLatin1(t.data(), qsizetype(t.size()));
            };
            QStringList parts;
            if (m.has(ExifMake) && !m.fields.Make.empty()) parts << shown(m.fields.Make).trimmed();
            if (m.has(ExifModel) && !m.fields.Model.empty()) {
                const QString model = shown(m.fields.Model).trimmed();
                // Many cameras repeat the make at the start of the model.
                if (parts.isEmpty() || !model.startsWith(parts.front(), Qt::CaseInsensitive)) parts << model;
                else parts = QStringList{model};
            }
            camera = parts.join(' ');
        }
        const QString number = "SET " + QString::number(set).rightJustified(2, '0');
        return camera.isEmpty() ? number : number + " - " + camera;
    };
    QMessageBox box(QMessageBox::Question, text(56), text(160), QMessageBox::Cancel, this);
    box.setObjectName("rightclock");
    box.button(QMessageBox::Cancel)->setText(text(8));
    QPushButton* first = box.addButton(name(setA, photoA), QMessageBox::AcceptRole);
    first->setObjectName("rightset" + QString::number(setA));
    QPushButton* second = box.addButton(name(setB, photoB), QMessageBox::AcceptRole);
    second->setObjectName("rightset" + QString::number(setB));
    box.setDefaultButton(first);
    box.exec();
    if (box.clickedButton() == first) return setA;
    if (box.clickedButton() == second) return setB;
    return 0;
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
    infoPanel_->showPhotoInfo(path);
    state_.ChangeTarget = ChangeFile;
}

void hoofdscherm::setThumbnailGrid(bool on) {
    thumbnails_->setChecked(on);
    filePanel_->setThumbnailGrid(on);
    changeOptions([on](Options& o) { o.ThumbnailGrid = on; });
}

void hoofdscherm::setKeepFileDates(bool on) {
    state_.KeepFileDates = on;
    keepfiledates_->setChecked(on);
    changeOptions([on](Options& o) { o.KeepFileDates = on; });
}

void hoofdscherm::changeOptions(const std::function<void(Options&)>& change) {
    Options options = loadOptions(state_.ProgramFolder);
    change(options);
    if (!saveOptions(state_.ProgramFolder, options).empty()) return;
    std::fprintf(stderr, "kavelora: %s\n", state_.LanguageTable[169].c_str());
    showStatus(QString::fromStdString(state_.LanguageTable[169]));
}
