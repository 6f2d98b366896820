/*
 * Shows the project's ProjectTable as a flat Qt list, one row per entry, with ProjectLine as the
 * text and, once a ThumbnailLoader is set, that loader's state for the row's path as the
 * decoration. The view's selection and each entry's Selected flag are kept in step both ways:
 * takeSelection copies the view's changes into the table, and marksChanged puts the flags back on
 * the view. applyingMarks_ is raised around every change the model makes itself, so the view's
 * echo of it is not copied back. Without bindView, reload and reorder only update the model and
 * marksChanged does nothing.
 */
#include "ui/projectlistmodel.h"

#include <QAbstractItemView>
#include <QFile>
#include <QItemSelectionModel>

#include "ui/thumbnailloader.h"

ProjectListModel::ProjectListModel(kavelora::Declararties& state, QObject* parent)
    : QAbstractListModel(parent), state_(state) {}

int ProjectListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent means a child index, which has no rows.
    return parent.isValid() ? 0 : state_.project.EntryCount();
}

QVariant ProjectListModel::data(const QModelIndex& index, int role) const {
    // An index at or past EntryCount yields an empty value instead of reading past the end of
    // ProjectTable.
    if (!index.isValid() || index.row() >= state_.project.EntryCount()) return {};
    if (role == Qt::DecorationRole && thumbnails_) {
        const QString path = pathOfRow(index.row());
        switch (thumbnails_->state(path)) {
        case ThumbnailLoader::State::Shown: return thumbnails_->picture(path);
        case ThumbnailLoader::State::Failed: return failed_;
        case ThumbnailLoader::State::Waiting: return waiting_;
        }
    }
    if (role != Qt::DisplayRole) return {};
    // ProjectLine holds bytes, which are turned into text with the local file name encoding.
    return QFile::decodeName(QByteArray::fromStdString(state_.project.ProjectTable[index.row()].ProjectLine));
}

QString ProjectListModel::pathOfRow(int row) const {
    return QFile::decodeName(QByteArray::fromStdString(state_.project.ProjectTable[row].ProjectPath));
}

void ProjectListModel::setThumbnails(ThumbnailLoader* loader) {
    thumbnails_ = loader;
    // Both placeholders are built once, at the loader's fit size, so data() hands out the same
    // pixmaps for every waiting or failed row; loader must not be null.
    waiting_ = ThumbnailLoader::placeholder(loader->fit(), false);
    failed_ = ThumbnailLoader::placeholder(loader->fit(), true);
}

void ProjectListModel::bindView(QAbstractItemView* view) {
    view_ = view;
    view->setModel(this);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& sel, const QItemSelection& desel) { takeSelection(sel, desel); });
}

void ProjectListModel::takeSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    // Selection changes caused by marksChanged, reload or reorder would otherwise be written back
    // into the marks they came from.
    if (applyingMarks_) return;
    const int n = state_.project.EntryCount();
    for (const QItemSelectionRange& range : deselected)
        for (int r = range.top(); r <= range.bottom() && r < n; ++r) state_.project.ProjectTable[r].Selected = false;
    for (const QItemSelectionRange& range : selected)
        for (int r = range.top(); r <= range.bottom() && r < n; ++r) state_.project.ProjectTable[r].Selected = true;
}

void ProjectListModel::marksChanged() {
    if (!view_) return;
    // One range per run of selected rows, applied in one call: fast also for thousands of lines.
    QItemSelection selection;
    const int n = state_.project.EntryCount();
    for (int r = 0; r < n;) {
        if (!state_.project.ProjectTable[r].Selected) {
            ++r;
            continue;
        }
        // The run is extended to its last selected row: with rows 2, 3, 4 and 7 marked, the
        // selection gets the ranges 2–4 and 7–7.
        int end = r;
        while (end + 1 < n && state_.project.ProjectTable[end + 1].Selected) ++end;
        selection.select(index(r), index(end));
        r = end + 1;
    }
    // ClearAndSelect deselects rows on its way, and without the flag takeSelection would clear
    // their Selected marks.
    applyingMarks_ = true;
    view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    applyingMarks_ = false;
}

void ProjectListModel::reload() {
    // A reset drops the current index, so its row is read first.
    const int current = view_ ? view_->selectionModel()->currentIndex().row() : -1;
    applyingMarks_ = true;
    beginResetModel();
    endResetModel();
    applyingMarks_ = false;
    if (view_ && current >= 0 && current < state_.project.EntryCount())
        view_->selectionModel()->setCurrentIndex(index(current), QItemSelectionModel::NoUpdate);
    marksChanged();
}

void ProjectListModel::reorder(const std::vector<int>& from) {
    const int n = state_.project.EntryCount();
    // A size that differs means rows were added or removed, which a move of persistent indexes
    // cannot follow.
    if (static_cast<int>(from.size()) != n) {
        reload();
        return;
    }
    std::vector<int> to(from.size());
    // Inverts from: with from = {2, 0, 1}, to[2] = 0, to[0] = 1 and to[1] = 2, so old row 0 is now
    // row 1.
    for (int p = 0; p < n; ++p) to[static_cast<std::size_t>(from[p])] = p;
    applyingMarks_ = true;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, the view's current index among them, move to their entries' new rows; a
    // row no longer in the table becomes invalid.
    for (const QModelIndex& old : persistentIndexList())
        changePersistentIndex(old, old.row() < n ? index(to[static_cast<std::size_t>(old.row())]) : QModelIndex());
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    applyingMarks_ = false;
    marksChanged();
}

void ProjectListModel::lineChanged(int row) {
    // Only the text is marked changed; a row outside the table is ignored.
    if (row >= 0 && row < state_.project.EntryCount()) emit dataChanged(index(row), index(row), {Qt::DisplayRole});
}
