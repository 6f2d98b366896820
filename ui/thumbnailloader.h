// Thumbnails for a view of many files: taken from the desktop's thumbnail cache (made and stored there
// when missing or stale) by worker threads, scaled to the size the view shows, and kept in memory up to
// a bound. The view says which files it wants now, most wanted first; each call replaces the previous
// wish, so requests for files scrolled out of sight or of a folder left behind are dropped before they
// start. The pictures are handed over on the event loop's thread in batches.
#pragma once

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class QAbstractItemView;
class QTimer;

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    enum class State { Waiting, Shown, Failed };

    // fit: the box each thumbnail is scaled into; keptBytes: how much memory the kept pictures may take.
    // With padded, every picture is the whole box, the thumbnail centred on a transparent ground, so
    // what a view draws beside it lines up whatever the photo's shape.
    ThumbnailLoader(QSize fit, qint64 keptBytes, bool padded, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    QSize fit() const { return fit_; }
    // The picture of path once it has come; a null pixmap before (and for a file that has none).
    QPixmap picture(const QString& path) const;
    State state(const QString& path) const;

    // The files wanted now, most wanted first. Those already here, failed or being made are skipped; the
    // requests of an earlier call that have not started are dropped.
    void want(const QStringList& paths);
    // Requests not yet started; for tests and the benchmark.
    int waiting() const;
    // Made now or being made.
    int busy() const;

    // A light grey box of size, with a cross when the file had no picture.
    static QPixmap placeholder(QSize size, bool failed);

signals:
    // Pictures (or failures) came for these files.
    void arrived(const QStringList& paths);

private:
    struct Done {
        QString path;
        QImage image;
    };
    void work();
    void deliver();

    QSize fit_;
    bool padded_;
    std::string cacheFolder_;
    QCache<QString, QPixmap> pictures_;
    QSet<QString> failed_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<QString> queue_;
    QSet<QString> running_;
    std::vector<Done> done_;
    bool delivering_ = false;  // a delivery is posted to the event loop and has not yet run
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

// Follows which rows of view are on screen: after a scroll, a resize or a change of the rows, calls
// visible(first, last) once the view has settled for a moment (first -1 when none is shown). Rows laid
// out in order (a list, or a grid filled line by line) are found by halving, so a folder of 20,000
// files costs a few look-ups.
class VisibleRows : public QObject {
    Q_OBJECT
public:
    VisibleRows(QAbstractItemView* view, std::function<void(int first, int last)> visible);
    // Looks again soon (the view changed in a way it cannot see, such as its mode).
    void schedule();
    // The rows shown now.
    std::pair<int, int> rows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* view_;
    std::function<void(int, int)> visible_;
    QTimer* timer_;
};

// What a view of files asks for: the shown rows first, then the rows around them, as far again as is
// shown on each side, so a short scroll finds its thumbnails ready.
QStringList wantedAround(int first, int last, int count, const std::function<QString(int)>& pathOfRow);
