#include "ui/filegrid.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/thumbnailloader.h"

namespace {

// The box a thumbnail is shown in (the cache's 128-pixel thumbnails scaled down), and the room around it.
const QSize PictureBox(88, 66);
constexpr int Margin = 4;
// The pictures kept in memory: some 2,500 of them, enough for scrolling back and forth in a large folder.
constexpr qint64 KeptBytes = 64ll * 1024 * 1024;

}  // namespace

// Draws a cell of the grid: the thumbnail (or its placeholder) centred at the top, the file name under
// it, shortened in its middle where it is too long; selection and focus as the list draws them.
class FileGridDelegate : public QStyledItemDelegate {
public:
    FileGridDelegate(ThumbnailLoader* loader, std::function<QString(int)> pathOfRow, QObject* parent)
        : QStyledItemDelegate(parent), loader_(loader), pathOfRow_(std::move(pathOfRow)),
          waiting_(ThumbnailLoader::placeholder(PictureBox, false)), failed_(ThumbnailLoader::placeholder(PictureBox, true)) {}

    bool on = false;

    QSize cell(const QFontMetrics& fm) const {
        return {PictureBox.width() + 2 * Margin, Margin + PictureBox.height() + Margin + fm.height() + Margin};
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!on) return QStyledItemDelegate::sizeHint(option, index);
        return cell(option.fontMetrics);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!on) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString name = opt.text;
        // The selection and the focus frame as the style draws them, without the text.
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect box(opt.rect.left() + (opt.rect.width() - PictureBox.width()) / 2, opt.rect.top() + Margin,
                        PictureBox.width(), PictureBox.height());
        const QString path = pathOfRow_(index.row());
        switch (loader_->state(path)) {
        case ThumbnailLoader::State::Shown: {
            const QPixmap picture = loader_->picture(path);
            const QSize size = picture.deviceIndependentSize().toSize();
            // Standing on the box's bottom edge, so the names line up under pictures of any shape.
            painter->drawPixmap(QPoint(box.left() + (box.width() - size.width()) / 2, box.bottom() + 1 - size.height()),
                                picture);
            break;
        }
        case ThumbnailLoader::State::Failed:
            painter->drawPixmap(box.topLeft(), failed_);
            break;
        case ThumbnailLoader::State::Waiting:
            painter->drawPixmap(box.topLeft(), waiting_);
            break;
        }

        const QRect textRect(opt.rect.left() + 2, box.bottom() + 1 + Margin, opt.rect.width() - 4, opt.fontMetrics.height());
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        painter->save();
        painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter,
                          opt.fontMetrics.elidedText(name, Qt::ElideMiddle, textRect.width()));
        painter->restore();
    }

private:
    ThumbnailLoader* loader_;
    std::function<QString(int)> pathOfRow_;
    QPixmap waiting_;
    QPixmap failed_;
};

FileGrid::FileGrid(QListWidget* list, std::function<QString(int)> pathOfRow)
    : QObject(list), list_(list), pathOfRow_(std::move(pathOfRow)), loader_(new ThumbnailLoader(PictureBox, KeptBytes, false, this)),
      visible_(new VisibleRows(list, [this](int first, int last) { showRows(first, last); })),
      delegate_(new FileGridDelegate(loader_, pathOfRow_, this)) {
    list_->setItemDelegate(delegate_);
    listScrollMode_ = list_->verticalScrollMode();
    connect(loader_, &ThumbnailLoader::arrived, this, [this] {
        if (on_) list_->viewport()->update();
    });
}

QSize FileGrid::cellSize() const { return delegate_->cell(list_->fontMetrics()); }

void FileGrid::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    delegate_->on = on;
    // The list's own mode with its lines wrapped: the same view, laid out as a grid.
    list_->setFlow(on ? QListView::LeftToRight : QListView::TopToBottom);
    list_->setWrapping(on);
    list_->setResizeMode(on ? QListView::Adjust : QListView::Fixed);
    list_->setGridSize(on ? cellSize() : QSize());
    list_->setVerticalScrollMode(on ? QAbstractItemView::ScrollPerPixel
                                    : static_cast<QAbstractItemView::ScrollMode>(listScrollMode_));
    list_->doItemsLayout();
    if (list_->currentItem()) list_->scrollToItem(list_->currentItem());
    if (on) visible_->schedule();
    else loader_->want({});
}

void FileGrid::folderLeft() { loader_->want({}); }

void FileGrid::showRows(int first, int last) {
    if (!on_) return;
    loader_->want(wantedAround(first, last, list_->count(), pathOfRow_));
}
