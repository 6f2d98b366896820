/*
 * Runs a small pool of worker threads that turn file paths into scaled thumbnails. The workers and
 * the event-loop thread share a mutex-guarded queue, a running set and a done list. want replaces
 * the queue. Each worker pops a path, gets an image through the cache or by decoding directly,
 * shapes it to fit_, appends it to done_ and posts at most one pending deliver call. deliver runs
 * on the object's thread, moves the results into the cost-bounded pixmap cache or the failed set,
 * and emits arrived. VisibleRows and wantedAround decide which paths a view asks for.
 */
#include "ui/thumbnailloader.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include "core/thumbnail_cache.h"
#include "ui/thumbnailer.h"

using kavelora::ThumbnailSize;

ThumbnailLoader::ThumbnailLoader(QSize fit, qint64 keptBytes, bool padded, QObject* parent)
    : QObject(parent), fit_(fit), padded_(padded), cacheFolder_(kavelora::thumbnailCacheFolder()) {
    // Cache cost is counted in kilobytes, matching the per-picture cost in deliver. The floor of 1
    // stops a tiny budget becoming 0: 512 bytes gives a maximum cost of 1.
    pictures_.setMaxCost(static_cast<qsizetype>(std::max<qint64>(keptBytes / 1024, 1)));
    // Reads of the cache and of the photos wait on the disk as much as they decode: a few more threads
    // than cores keep reads in flight; more would only crowd the window's own thread.
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0, which clamps to 2 workers; 16 cores give 4.
    const unsigned count = std::clamp(cores, 2u, 4u);
    for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
}

ThumbnailLoader::~ThumbnailLoader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Workers wake, see stop_ and return. Each first finishes the picture it holds, and join
        // waits for that.
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

QPixmap ThumbnailLoader::picture(const QString& path) const {
    const QPixmap* p = pictures_.object(path);
    return p ? *p : QPixmap();
}

ThumbnailLoader::State ThumbnailLoader::state(const QString& path) const {
    // Workers never touch pictures_ or failed_, so these reads take no lock. A picture evicted
    // from the cache reads as Waiting again and is queued anew by the next want.
    if (pictures_.contains(path)) return State::Shown;
    if (failed_.contains(path)) return State::Failed;
    return State::Waiting;
}

void ThumbnailLoader::want(const QStringList& paths) {
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        for (const QString& p : paths)
            if (!pictures_.contains(p) && !failed_.contains(p) && !running_.contains(p)) queue_.push_back(p);
    }
    wake_.notify_all();
}

int ThumbnailLoader::waiting() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

int ThumbnailLoader::busy() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(running_.size() + done_.size());
}

void ThumbnailLoader::work() {
    // Below the window's own thread in the scheduler's eyes: on a busy machine the window keeps
    // answering, and the thumbnails take the time that is left.
    errno = 0;
    // getpriority can legitimately return -1, so clearing errno beforehand tells a failure from a
    // value. The new nice value is capped at 19, the lowest priority.
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    if (errno == 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(nice + 5, 19));
    for (;;) {
        QString path;
        {
            std::unique_lock lock(mutex_);
            // The predicate guards against spurious wake-ups, and stop_ is checked before any
            // remaining queued work.
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            path = queue_.front();
            queue_.pop_front();
            running_.insert(path);
        }
        // With no cache folder the picture is decoded directly and nothing is stored.
        QImage image = cacheFolder_.empty() ? kavelora::makeThumbnailImage(path, ThumbnailSize::Normal)
                                            : kavelora::thumbnailFor(path, ThumbnailSize::Normal, cacheFolder_, true).image;
        // Scaled here, not on the window's thread, and only down: a small picture stays as it is.
        if (!image.isNull() && (image.width() > fit_.width() || image.height() > fit_.height()))
            image = image.scaled(fit_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // For example, with a 128×128 fit a 128×96 image is drawn at (0, 16) on a transparent
        // 128×128 box.
        if (!image.isNull() && padded_ && image.size() != fit_) {
            QImage box(fit_, QImage::Format_ARGB32_Premultiplied);
            box.fill(Qt::transparent);
            QPainter painter(&box);
            painter.drawImage((fit_.width() - image.width()) / 2, (fit_.height() - image.height()) / 2, image);
            painter.end();
            image = std::move(box);
        } else if (!image.isNull()) {
            // Both branches end in a 32-bit format, premultiplied where the image has alpha.
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        }
        std::lock_guard lock(mutex_);
        running_.remove(path);
        // A null image is passed on as well; deliver records it as a failure.
        done_.push_back({path, std::move(image)});
        // One delivery for whatever is done by the time the event loop gets to it.
        if (!delivering_) {
            delivering_ = true;
            // The queued call runs deliver on the loader's thread. delivering_ stays true until
            // deliver takes the batch, so results finished in the meantime join that same batch.
            QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
        }
    }
}

void ThumbnailLoader::deliver() {
    std::vector<Done> batch;
    {
        std::lock_guard lock(mutex_);
        // Taking the batch and clearing delivering_ under one lock means a worker finishing just
        // afterwards posts a fresh delivery instead of being missed.
        batch.swap(done_);
        delivering_ = false;
    }
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(batch.size()));
    for (Done& d : batch) {
        if (d.image.isNull()) {
            failed_.insert(d.path);
        } else {
            // Cost is in kilobytes: a 128×128 ARGB32 image of 65,536 bytes costs 64.
            const qsizetype cost = std::max<qsizetype>(d.image.sizeInBytes() / 1024, 1);
            pictures_.insert(d.path, new QPixmap(QPixmap::fromImage(std::move(d.image))), cost);
        }
        paths << d.path;
    }
    if (!paths.isEmpty()) emit arrived(paths);
}

QPixmap ThumbnailLoader::placeholder(QSize size, bool failed) {
    QPixmap p(size);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    // The box is one pixel short on each axis so that drawRect's outline stays inside the pixmap.
    const QRect box(0, 0, size.width() - 1, size.height() - 1);
    painter.fillRect(box, QColor(222, 222, 222));
    painter.setPen(QColor(176, 176, 176));
    painter.drawRect(box);
    if (failed) {
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
    }
    return p;
}

// ---- which rows a view shows ---------------------------------------------------------------------

VisibleRows::VisibleRows(QAbstractItemView* view, std::function<void(int, int)> visible)
    : QObject(view), view_(view), visible_(std::move(visible)), timer_(new QTimer(this)) {
    // Each schedule restarts the single-shot timer, so a burst of scroll steps yields one call 15
    // ms after the last step.
    timer_->setSingleShot(true);
    // Long enough to take a scroll's many steps as one, short enough not to be seen.
    timer_->setInterval(15);
    connect(timer_, &QTimer::timeout, this, [this] {
        const auto [first, last] = rows();
        visible_(first, last);
    });
    auto later = [this] { schedule(); };
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, later);
    QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::modelReset, this, later);
    connect(model, &QAbstractItemModel::layoutChanged, this, later);
    connect(model, &QAbstractItemModel::rowsInserted, this, later);
    connect(model, &QAbstractItemModel::rowsRemoved, this, later);
    // Resize and show events of the viewport are caught in eventFilter, because they change which
    // rows fit without any model or scroll signal.
    view->viewport()->installEventFilter(this);
}

void VisibleRows::schedule() { timer_->start(); }

bool VisibleRows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) schedule();
    return QObject::eventFilter(watched, event);
}

std::pair<int, int> VisibleRows::rows() const {
    const QAbstractItemModel* model = view_->model();
    const int n = model ? model->rowCount(view_->rootIndex()) : 0;
    const QRect area = view_->viewport()->rect();
    // Gives -1, -1 for an empty model, an empty viewport or a hidden view.
    if (n == 0 || area.isEmpty() || !view_->isVisible()) return {-1, -1};
    auto rect = [&](int row) { return view_->visualRect(model->index(row, 0, view_->rootIndex())); };
    // The rows run down the view in order (a grid's lines too): the first whose bottom is inside the
    // view, and the last whose top is.
    int lo = 0, hi = n;
    // visualRect is in viewport coordinates. With rows 20 px tall, scrolled by 100 in a 200 px
    // view, row 4 ends at -1, so first is 5; row 14 starts at 180 and row 15 at 200, so last is
    // 14.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (rect(mid).bottom() < area.top()) lo = mid + 1;
        else hi = mid;
    }
    const int first = lo;
    // The second search starts at first, since no earlier row can be the last one shown.
    lo = first;
    hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (rect(mid).top() <= area.bottom()) lo = mid + 1;
        else hi = mid;
    }
    const int last = lo - 1;
    // first equal to n means every row lies above the viewport.
    if (first >= n || last < first) return {-1, -1};
    return {first, last};
}

QStringList wantedAround(int first, int last, int count, const std::function<QString(int)>& pathOfRow) {
    QStringList paths;
    if (first < 0 || last < first) return paths;
    // With rows 10 to 19 shown out of 100, the list is 10 to 19, then 20 to 29, then 9 down to 0.
    const int shown = last - first + 1;
    for (int r = first; r <= last && r < count; ++r) paths << pathOfRow(r);
    for (int r = last + 1; r <= last + shown && r < count; ++r) paths << pathOfRow(r);
    for (int r = first - 1; r >= first - shown && r >= 0; --r) paths << pathOfRow(r);
    return paths;
}
