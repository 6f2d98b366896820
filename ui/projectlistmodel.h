// The project list sortlijst as a view of the project: one display line per entry of ProjectTable.
// The selection of the view and the entries' Selected marks mirror each other both ways.
#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QPixmap>

#include "session/declararties.h"

class QAbstractItemView;
class QItemSelection;
class ThumbnailLoader;

class ProjectListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ProjectListModel(kavelora::Declararties& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Shows this model in view and mirrors the view's selection into the Selected marks.
    void bindView(QAbstractItemView* view);

    // The rows changed in number or order: show them anew and put the marks on the view. The current
    // line keeps its position, as a list box keeps its index.
    void reload();
    // The rows were put in another order, the same ones: line p was line from[p] before. The current
    // line follows its photo, and the marks (which went with their entries) are put on the view.
    void reorder(const std::vector<int>& from);
    // Only marks changed: put them on the view.
    void marksChanged();
    // The line of row changed.
    void lineChanged(int row);

    // Each line carries its photo's thumbnail from loader (a placeholder until it has come).
    void setThumbnails(ThumbnailLoader* loader);
    // The photo of row, as a path.
    QString pathOfRow(int row) const;

private:
    void takeSelection(const QItemSelection& selected, const QItemSelection& deselected);

    kavelora::Declararties& state_;
    QAbstractItemView* view_ = nullptr;
    bool applyingMarks_ = false;
    ThumbnailLoader* thumbnails_ = nullptr;
    QPixmap waiting_, failed_;
};
