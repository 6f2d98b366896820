// The main window's operations of aligning sets from same-moment lines, undoing a photo's last save,
// and keeping file dates. They sit beside hoofdscherm.cpp because each is a short call of the core:
// the alignment in project/align, the restore in metadata/restore, the option in session/options.
#include <QAction>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "metadata/exif_reader.h"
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
    AlignResult r = alignSelection(state_.project, selected);
    auto text = [this](int i) { return QString::fromStdString(state_.LanguageTable[std::size_t(i)]); };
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
    if (!changedate_) changedate_ = new changedate(state_, this);
    changedate_->setWindowTitle(title);
    changedate_->datecomboBox()->setChecked(true);
    const bool accepted = changedate_->exec() == QDialog::Accepted;
    // As after a set shift, the lines are rewritten with ordinary arithmetic once set mode has ended, and
    // the photo shown keeps its own mode.
    state_.ChangeTarget = caller == ChangeSet ? ChangeNone : caller;
    if (!accepted) return;  // Cancel: the set's mask and every own mask stay as they were
    applyOwnMasks(state_.project, r);
    applySetMask(state_.project, r.set, state_.ChangeMask);
    projectModel_->reload();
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
