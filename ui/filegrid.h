// The file panel's list File1 shown as a grid of thumbnails, each with its file name under it. It stays
// the same list widget, laid out in lines that wrap, so selecting, double-clicking, Enter, the keys and
// adding work on the grid as they do on the list. Only the thumbnails of the cells on screen and around
// them are asked for; a placeholder stands in each cell until its picture has come.
#pragma once

#include <QObject>
#include <QSize>
#include <functional>

class QListWidget;
class ThumbnailLoader;
class VisibleRows;
class FileGridDelegate;

class FileGrid : public QObject {
    Q_OBJECT
public:
    // pathOfRow gives the full path of a row's file.
    FileGrid(QListWidget* list, std::function<QString(int)> pathOfRow);

    void setOn(bool on);
    bool isOn() const { return on_; }
    // The folder shown changes: requests for the one left are dropped.
    void folderLeft();
    ThumbnailLoader* loader() const { return loader_; }
    // The cell each file takes in the grid.
    QSize cellSize() const;

private:
    void showRows(int first, int last);

    QListWidget* list_;
    std::function<QString(int)> pathOfRow_;
    ThumbnailLoader* loader_;
    VisibleRows* visible_;
    FileGridDelegate* delegate_;
    bool on_ = false;
    int listScrollMode_ = 0;
};
