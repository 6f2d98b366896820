/*
 * Shows the project's entries as a horizontal timeline with one lane per set number, each photo
 * placed by its corrected timestamp, so that sets can be shifted in time against each other.
 * Photos and lanes only forward keys and mouse events to TripTimeline, which keeps the shared
 * state: the one pending lane move (pendingSet_, pendingSeconds_), the drag in progress and the
 * picked photos. A pending move is either confirmed, which turns it into a set mask written into
 * the project, or cancelled; two picked photos in different lanes can instead be aligned through
 * alignFromPair. reload rebuilds every lane from the project and starts a worker thread that reads
 * camera names and thumbnails, whose results come back to arrived through queued calls on the
 * event loop's thread.
 */
#include "ui/triptimeline.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/parallel_reads.h"
#include "core/thumbnail_cache.h"
#include "metadata/exif_reader.h"
#include "metadata/quicktime_dates.h"
#include "project/align.h"
#include "project/sets.h"
#include "ui/thumbnailer.h"

namespace kavelora {

namespace {

// The cell of one photo; thumbnails are scaled to fit inside it with their proportions kept.
constexpr int PhotoWidth = 64;
constexpr int PhotoHeight = 48;
constexpr int LaneHeight = PhotoHeight + 28;  // the photos, and the lane's name above them
// The x of the earliest timestamp first_, and the margin kept at both ends of the canvas.
constexpr int LeftMargin = 24;
constexpr int RulerHeight = 22;  // the time axis's labels above the lanes
// Pixels a press must move sideways before it counts as a drag; a shorter move ends as a click
// that picks the photo.
constexpr int DragThreshold = 4;
// Given to correctedWith in confirmMove where the set's own mask is to be left out of a timestamp.
const std::string ZeroMask = "+0000+00+00+00+00+00";

// Keeps what follows the last '/', or the whole path when there is none, e.g. "trip/day1/a.jpg"
// gives "a.jpg".
QString fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return QFile::decodeName(QByteArray::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)));
}

// The camera as people name it: the model, with the maker's first word before it where the model
// does not already say it ("Canon EOS 40D", "NIKON D70", "Panasonic DMC-FZ30").
QString cameraName(const PhotoMetadata& meta) {
    // Make and Model are read as Latin-1 and trimmed, so padding the camera leaves in them does
    // not reach the lane names.
    const QString make = QString::fromLatin1(meta.fields.Make).trimmed();
    const QString model = QString::fromLatin1(meta.fields.Model).trimmed();
    if (model.isEmpty()) return make;
    // Only the maker's first word is compared, case-insensitively: make "Maker Works" with model
    // "X10" gives "Maker X10", with model "MAKER X10" the model alone. An empty model gives the
    // make, which may be empty too.
    const QString brand = make.section(' ', 0, 0);
    if (brand.isEmpty() || model.contains(brand, Qt::CaseInsensitive)) return model;
    return brand + ' ' + model;
}

}  // namespace

// ---- a photo ------------------------------------------------------------------------------------

TimelinePhoto::TimelinePhoto(TripTimeline* owner, int entry, QWidget* parent)
    : QWidget(parent), owner_(owner), entry_(entry) {
    // A fixed cell size lets placePhotos and focusNeighbour reckon with PhotoWidth; strong focus
    // lets arrow keys reach handleKey.
    setFixedSize(PhotoWidth, PhotoHeight);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName("timelinephoto");
}

void TimelinePhoto::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TimelinePhoto::setPicked(bool picked) {
    picked_ = picked;
    update();
}

void TimelinePhoto::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A null picture is the state until the worker thread's thumbnail arrives, or for good when
    // none could be made.
    if (picture_.isNull()) {
        painter.fillRect(rect(), palette().color(QPalette::Mid));  // the placeholder until it has come
    } else {
        // Scaled to fit and centred, so a picture of another shape is letterboxed inside the cell.
        const QSize size = picture_.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.drawImage(target, picture_);
    }
    // Picked gives a solid highlight border, focus alone a dotted text-coloured one; a picked
    // photo with focus keeps the solid highlight.
    if (picked_ || hasFocus()) {
        painter.setPen(QPen(picked_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::Text), 3,
                            hasFocus() && !picked_ ? Qt::DotLine : Qt::SolidLine));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void TimelinePhoto::keyPressEvent(QKeyEvent* event) {
    // The owner gets the key first, with this photo as the place the arrows move from; only keys
    // it does not use go to QWidget.
    if (!owner_->handleKey(event, this)) QWidget::keyPressEvent(event);
}

void TimelinePhoto::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    // A press on a photo starts a possible drag of its whole lane; the parent is the lane, as
    // reload creates each photo inside its lane.
    owner_->pressed(static_cast<TimelineLane*>(parentWidget()), event->globalPosition().toPoint());
}

void TimelinePhoto::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) owner_->dragged(event->globalPosition().toPoint());
}

void TimelinePhoto::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Only a release that was not a drag picks the photo; Ctrl adds it as the second pick instead
    // of replacing the picks.
    if (!owner_->released(event->globalPosition().toPoint()))
        owner_->pick(entry_, event->modifiers() & Qt::ControlModifier);
}

void TimelinePhoto::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Keyboard moves can land on a photo outside the shown area, so focus scrolls it into view
    // with 40 by 10 pixels of room.
    owner_->scroll_->ensureWidgetVisible(this, 40, 10);
    update();
}

void TimelinePhoto::focusOutEvent(QFocusEvent* event) {
    // Repaints so the dotted focus border disappears.
    QWidget::focusOutEvent(event);
    update();
}

// ---- a lane -------------------------------------------------------------------------------------

TimelineLane::TimelineLane(TripTimeline* owner, int set, QWidget* parent)
    : QWidget(parent), owner_(owner), set_(set), header_(new QLabel(this)) {
    setObjectName("timelinelane");
    header_->setObjectName("timelinelanename");
    // The lane's name sits at its top left; the scroll bar handler keeps it at the left edge of
    // what is shown.
    header_->move(4, 2);
}

void TimelineLane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Lanes alternate their background by set number: odd sets get AlternateBase.
    painter.fillRect(rect(), (set_ % 2) ? palette().color(QPalette::AlternateBase) : palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    // The lane with a move not yet confirmed is outlined.
    if (owner_->pendingSet() == set_) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void TimelineLane::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) owner_->pressed(this, event->globalPosition().toPoint());
}

void TimelineLane::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) owner_->dragged(event->globalPosition().toPoint());
}

void TimelineLane::mouseReleaseEvent(QMouseEvent* event) {
    // A release on the lane's background never picks anything, so whether it was a drag does not
    // matter here.
    if (event->button() == Qt::LeftButton) owner_->released(event->globalPosition().toPoint());
}

// ---- the timeline -------------------------------------------------------------------------------

TripTimeline::TripTimeline(Project& project, std::function<QString(int)> text, QWidget* parent)
    : QWidget(parent), project_(project), text_(std::move(text)) {
    setObjectName("triptimeline");
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("timelinescroll");
    // The canvas holds the ruler and the lanes; as it is not resized by the scroll area, it keeps
    // the size layoutLanes gives it and is scrolled.
    canvas_ = new QWidget;
    canvas_->setObjectName("timelinecanvas");
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(false);
    // The viewport is watched for Ctrl+wheel zoom and resizes, the canvas for its paint event,
    // which draws the ruler.
    scroll_->viewport()->installEventFilter(this);
    canvas_->installEventFilter(this);
    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int x) {
        // The lanes' names stay at the left edge of what is shown.
        for (TimelineLane* lane : lanes_) lane->header()->move(x + 4, 2);
    });

    offsetLabel_ = new QLabel(this);
    offsetLabel_->setObjectName("timelineoffset");
    confirm_ = new QPushButton(this);
    confirm_->setObjectName("timelineconfirm");
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("timelinecancel");
    rightLabel_ = new QLabel(this);
    rightSet_ = new QComboBox(this);
    rightSet_->setObjectName("timelineright");
    rightSet_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rightLabel_->setBuddy(rightSet_);
    align_ = new QPushButton(this);
    align_->setObjectName("timelinealign");
    zoomIn_ = new QPushButton("+", this);
    zoomIn_->setObjectName("timelinezoomin");
    zoomOut_ = new QPushButton("\u2212", this);
    zoomOut_->setObjectName("timelinezoomout");
    // The zoom buttons are made about as wide as they are high.
    for (QPushButton* b : {zoomIn_, zoomOut_}) b->setFixedWidth(b->sizeHint().height() + 8);
    status_ = new QLabel(this);
    status_->setObjectName("timelinestatus");
    status_->setWordWrap(true);

    auto* bar = new QHBoxLayout;
    bar->addWidget(zoomOut_);
    bar->addWidget(zoomIn_);
    bar->addSpacing(12);
    bar->addWidget(offsetLabel_);
    bar->addWidget(confirm_);
    bar->addWidget(cancel_);
    bar->addStretch(1);
    bar->addWidget(rightLabel_);
    bar->addWidget(rightSet_);
    bar->addWidget(align_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    layout->addWidget(status_);

    connect(confirm_, &QPushButton::clicked, this, &TripTimeline::confirmMove);
    connect(cancel_, &QPushButton::clicked, this, &TripTimeline::cancelMove);
    connect(align_, &QPushButton::clicked, this, &TripTimeline::alignPicked);
    connect(zoomIn_, &QPushButton::clicked, this, [this] { zoomBy(1.5); });
    connect(zoomOut_, &QPushButton::clicked, this, [this] { zoomBy(1 / 1.5); });
    // Coalesces lane name refreshes: arrived starts it only when it is not already running, so
    // names update about five times a second at most.
    namesTimer_ = new QTimer(this);
    namesTimer_->setSingleShot(true);
    namesTimer_->setInterval(200);
    connect(namesTimer_, &QTimer::timeout, this, &TripTimeline::refreshNames);
    // The bar's texts are set first; reload then builds the lanes, names them and starts reading
    // thumbnails.
    retranslate();
    reload();
}

// The worker thread posts calls that name this object, so it is cancelled and joined before the
// timeline goes.
TripTimeline::~TripTimeline() { stopLoading(); }

void TripTimeline::retranslate() {
    // Every visible text comes from text_ by number, so a language change only needs this method
    // called again.
    confirm_->setText(text_(131));
    cancel_->setText(text_(132));
    align_->setText(text_(133));
    rightLabel_->setText(text_(134));
    rightSet_->setAccessibleName(text_(134));
    zoomIn_->setToolTip(text_(135));
    zoomIn_->setAccessibleName(text_(135));
    zoomOut_->setToolTip(text_(136));
    zoomOut_->setAccessibleName(text_(136));
    scroll_->setAccessibleName(text_(130));
    scroll_->setToolTip(text_(137));
    for (TimelineLane* lane : lanes_) {
        lane->header()->setText(laneName(lane->set()));
        lane->header()->adjustSize();
        lane->setAccessibleName(laneName(lane->set()));
    }
    // Refreshes the offset label and the set combo, whose items carry lane names.
    updateBar();
}

// E.g. -3725 gives "-1 h 02 min 05 s", 65 gives "+1 min 05 s" and 0 gives "+0 s"; minutes and
// seconds are zero-padded only after a larger unit.
QString TripTimeline::offsetText(qint64 seconds) {
    const QChar sign = seconds < 0 ? QChar('-') : QChar('+');
    qint64 left = std::llabs(seconds);
    const qint64 h = left / 3600, m = left % 3600 / 60, s = left % 60;
    if (h > 0)
        return QStringLiteral("%1%2 h %3 min %4 s").arg(sign).arg(h).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
    if (m > 0) return QStringLiteral("%1%2 min %3 s").arg(sign).arg(m).arg(s, 2, 10, QChar('0'));
    return QStringLiteral("%1%2 s").arg(sign).arg(s);
}

// Counts the camera names read so far for the set's entries and adds the most frequent one; on a
// tie max_element keeps the first, the name that sorts lowest. Before any camera has arrived the
// name is just e.g. "SET 03".
QString TripTimeline::laneName(int set) const {
    std::map<QString, int> cameras;
    for (int i = 0; i < project_.EntryCount(); ++i) {
        const ProjectEntry& e = project_.ProjectTable[std::size_t(i)];
        if (entrySetNumber(e) != set) continue;
        const auto it = loaded_.constFind(QFile::decodeName(QByteArray::fromStdString(e.ProjectPath)));
        if (it != loaded_.constEnd() && !it->camera.isEmpty()) ++cameras[it->camera];
    }
    QString name = QStringLiteral("SET %1").arg(set, 2, 10, QChar('0'));
    const auto most = std::max_element(cameras.begin(), cameras.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most != cameras.end()) name += QString::fromUtf8(" \u00b7 ") + most->first;
    return name;
}

void TripTimeline::reload() {
    // A reload drops any pending move, drag and picks, since the lanes they point at are deleted;
    // deleting a lane also deletes its photo children.
    pendingSet_ = 0;
    pendingSeconds_ = 0;
    dragLane_ = nullptr;
    dragging_ = false;
    picked_.clear();
    for (TimelineLane* lane : lanes_) delete lane;
    lanes_.clear();
    byPath_.clear();

    // Indexed by entry number; -1 marks an entry without a usable corrected timestamp.
    seconds_.assign(std::size_t(project_.EntryCount()), -1);
    std::map<int, std::vector<int>> bySet;
    bool any = false;
    for (int i = 0; i < project_.EntryCount(); ++i) {
        const int set = entrySetNumber(project_.ProjectTable[std::size_t(i)]);
        // Entries with a set number below 1 get no lane.
        if (set < 1) continue;
        bySet[set].push_back(i);
        if (const auto s = timestampSeconds(correctedTimestamp(project_, i))) {
            seconds_[std::size_t(i)] = *s;
            // first_ and last_ span the dated entries of all shown sets; with none both are 0, so
            // xOf still works.
            first_ = any ? std::min<qint64>(first_, *s) : *s;
            last_ = any ? std::max<qint64>(last_, *s) : *s;
            any = true;
        }
    }
    if (!any) first_ = last_ = 0;
    for (auto& [set, entries] : bySet) {
        // Stable, so photos with equal times keep project order; undated photos (-1) come first,
        // matching their place at the lane's start.
        std::stable_sort(entries.begin(), entries.end(),
                         [this](int a, int b) { return seconds_[std::size_t(a)] < seconds_[std::size_t(b)]; });
        auto* lane = new TimelineLane(this, set, canvas_);
        for (int entry : entries) {
            auto* photo = new TimelinePhoto(this, entry, lane);
            const ProjectEntry& e = project_.ProjectTable[std::size_t(entry)];
            // The name is the file name and the last 19 characters of the corrected timestamp.
            const QString name = fileNameOf(e.ProjectPath) + ' ' +
                                 QString::fromLatin1(correctedTimestamp(project_, entry).c_str()).right(19);
            photo->setAccessibleName(name);
            photo->setToolTip(name);
            // Thumbnails already read are set at once, so a reload after a confirm does not show
            // placeholders again.
            const auto it = loaded_.constFind(QFile::decodeName(QByteArray::fromStdString(e.ProjectPath)));
            if (it != loaded_.constEnd()) photo->setPicture(it->picture);
            // Several entries may share one path, so each path lists all its photo widgets for
            // arrived to fill.
            byPath_[QFile::decodeName(QByteArray::fromStdString(e.ProjectPath))].push_back(photo);
            lane->photos.push_back(photo);
        }
        lanes_.push_back(lane);
    }
    retranslate();
    layoutLanes();
    // The lanes are created after the canvas may already be visible, so they are shown explicitly.
    for (TimelineLane* lane : lanes_) lane->show();
    // Only paths not yet in loaded_ are read again.
    startLoading();
}

int TripTimeline::xOf(qint64 seconds) const {
    // E.g. first_ = 1000, pixelsPerSecond_ = 0.5 and seconds = 1200 give 24 + 100 = 124.
    return LeftMargin + int(std::llround(double(seconds - first_) * pixelsPerSecond_));
}

void TripTimeline::layoutLanes() {
    // Wide enough for the last photo, both margins and the size of the pending shift, so a lane
    // dragged right stays on the canvas; never narrower than the viewport.
    const int width = xOf(last_) + PhotoWidth + 2 * LeftMargin +
                      int(std::llround(double(std::llabs(pendingSeconds_)) * pixelsPerSecond_));
    const int canvasWidth = std::max(width, scroll_->viewport()->width());
    canvas_->resize(canvasWidth, RulerHeight + int(lanes_.size()) * LaneHeight);
    int y = RulerHeight;
    for (TimelineLane* lane : lanes_) {
        lane->setGeometry(0, y, canvasWidth, LaneHeight);
        placePhotos(lane);
        y += LaneHeight;
    }
}

void TripTimeline::placePhotos(TimelineLane* lane) {
    // Only the lane with the pending move is drawn shifted; seconds_ itself is changed only by
    // reload after a confirm.
    const qint64 shift = lane->set() == pendingSet_ ? pendingSeconds_ : 0;
    for (TimelinePhoto* photo : lane->photos) {
        const qint64 s = seconds_[std::size_t(photo->entry())];
        // A photo without a date waits at the lane's start.
        photo->move(s < 0 ? 4 : xOf(s + shift), LaneHeight - PhotoHeight - 4);
    }
    // Repaints the lane so its pending-move outline follows pendingSet_.
    lane->update();
}

void TripTimeline::zoomBy(double factor) {
    // The moment at the middle of what is shown stays there.
    QScrollBar* h = scroll_->horizontalScrollBar();
    // The time, in seconds after first_, at the viewport's centre before the zoom.
    const double middle = (h->value() + scroll_->viewport()->width() / 2.0 - LeftMargin) / pixelsPerSecond_;
    // Clamped so repeated zooming cannot reach zero or grow without end.
    pixelsPerSecond_ = std::clamp(pixelsPerSecond_ * factor, 1e-6, 200.0);
    layoutLanes();
    // The scroll bar clamps this to its range, so near the ends the centre moment may move.
    h->setValue(int(middle * pixelsPerSecond_ + LeftMargin - scroll_->viewport()->width() / 2.0));
}

TimelineLane* TripTimeline::lane(int set) const {
    // Linear search; nullptr when no lane has that set.
    for (TimelineLane* l : lanes_)
        if (l->set() == set) return l;
    return nullptr;
}

TimelinePhoto* TripTimeline::photo(int entry) const {
    for (TimelineLane* l : lanes_)
        for (TimelinePhoto* p : l->photos)
            if (p->entry() == entry) return p;
    return nullptr;
}

void TripTimeline::moveLane(int set, qint64 seconds) {
    // Keyboard steps add to any offset already pending for the same lane; a pending move of
    // another lane is dropped first.
    if (!lane(set)) return;
    if (pendingSet_ != 0 && pendingSet_ != set) cancelMove();
    pendingSet_ = set;
    pendingSeconds_ += seconds;
    placePhotos(lane(set));
    updateBar();
}

void TripTimeline::confirmMove() {
    const int set = pendingSet_;
    const qint64 seconds = pendingSeconds_;
    if (set == 0) return;
    // The set's new mask moves its photos from their times before the set's mask (own masks applied)
    // to their shown times plus the offset: found on the first photo with a date, as a set shift
    // gives one mask to every photo of the set.
    std::optional<std::string> mask;
    // Stops at the first dated entry of the set whose target time could be written as a timestamp.
    for (int i = 0; i < project_.EntryCount() && !mask; ++i) {
        const ProjectEntry& e = project_.ProjectTable[std::size_t(i)];
        if (entrySetNumber(e) != set || seconds_[std::size_t(i)] < 0) continue;
        const std::string before = correctedWith(e, e.ProjectShift, ZeroMask);
        const std::string target = timestampText(seconds_[std::size_t(i)] + seconds);
        // An empty target, a time timestampText cannot express, moves on to the next entry.
        if (!target.empty()) mask = alignmentMask(before, target);
    }
    // With no dated entry or no writable target, status text 62 is shown and the pending move is
    // dropped.
    if (!mask) {
        status_->setText(text_(62));
        cancelMove();
        return;
    }
    applySetMask(project_, set, *mask);
    status_->setText(laneName(set) + ": " + QString::fromStdString(*mask));
    // Rebuilding reads the new corrected times, which now include the offset, and clears the
    // pending move.
    reload();
    emit projectChanged();
}

void TripTimeline::cancelMove() {
    const int set = pendingSet_;
    pendingSet_ = 0;
    pendingSeconds_ = 0;
    // Puts the lane back at its unshifted times; a set without a lane is skipped.
    if (TimelineLane* l = lane(set)) placePhotos(l);
    updateBar();
}

void TripTimeline::pick(int entry, bool add) {
    TimelinePhoto* p = photo(entry);
    if (!p) return;
    const int set = entrySetNumber(project_.ProjectTable[std::size_t(entry)]);
    // Without Ctrl, or with nothing picked yet, the photo becomes the only pick. With Ctrl, a
    // photo in the first pick's lane changes nothing.
    if (add && !picked_.empty()) {
        // The second photo: one in another lane; a third replaces the second.
        const int firstSet = entrySetNumber(project_.ProjectTable[std::size_t(picked_.front())]);
        if (firstSet != set) {
            if (picked_.size() == 2) photo(picked_[1])->setPicked(false);
            picked_.resize(1);
            picked_.push_back(entry);
        }
    } else {
        for (int e : picked_)
            if (TimelinePhoto* old = photo(e)) old->setPicked(false);
        picked_ = {entry};
    }
    // Picked photos are marked again, since a third pick may have reused the second's place.
    for (int e : picked_) photo(e)->setPicked(true);
    updateBar();
}

void TripTimeline::setRightSet(int set) {
    const int at = rightSet_->findData(set);
    // A set that is not in the combo leaves the choice as it is.
    if (at >= 0) rightSet_->setCurrentIndex(at);
}

bool TripTimeline::alignPicked() {
    // Needs exactly two picks, which pick keeps in different lanes.
    if (picked_.size() != 2) return false;
    const int right = rightSet_->currentData().toInt();
    const int a = picked_[0], b = picked_[1];
    // The photo from the set chosen as right goes first to alignFromPair, so that set keeps its
    // times.
    const bool aIsRight = entrySetNumber(project_.ProjectTable[std::size_t(a)]) == right;
    const AlignResult r = alignFromPair(project_, aIsRight ? a : b, aIsRight ? b : a);
    if (!r.ok()) {
        // A missing date or mask reports text 62, any other failure text 59; the project is left
        // unchanged.
        status_->setText(text_(r.error == AlignError::NoDate || r.error == AlignError::NoMask ? 62 : 59));
        return false;
    }
    // Own masks are applied before the set mask, the order alignFromPair's result is written in.
    applyOwnMasks(project_, r);
    applySetMask(project_, r.set, r.setMask);
    status_->setText(laneName(r.set) + ": " + QString::fromStdString(r.setMask));
    reload();
    emit projectChanged();
    return true;
}

void TripTimeline::updateBar() {
    const bool moving = pendingSet_ != 0;
    offsetLabel_->setText(moving ? laneName(pendingSet_) + "  " + offsetText(pendingSeconds_) : QString());
    confirm_->setEnabled(moving);
    cancel_->setEnabled(moving);

    // The two picked photos' sets; the upper lane keeps its time unless the user says otherwise.
    std::vector<int> sets;
    // Sets are collected in lane order, so index 0 of the combo is the upper lane, the default one
    // to keep its time.
    for (TimelineLane* l : lanes_)
        for (int e : picked_)
            if (entrySetNumber(project_.ProjectTable[std::size_t(e)]) == l->set()) sets.push_back(l->set());
    // The chosen set is remembered across the rebuild and restored when it is still offered.
    const int chosen = rightSet_->currentData().toInt();
    rightSet_->clear();
    if (picked_.size() == 2)
        for (int set : sets) rightSet_->addItem(laneName(set), set);
    const int keep = rightSet_->findData(chosen);
    rightSet_->setCurrentIndex(keep >= 0 ? keep : 0);
    rightSet_->setEnabled(picked_.size() == 2);
    align_->setEnabled(picked_.size() == 2);
    // Screen readers are told the offset label changed, as it is not focused while the offset is
    // stepped.
    if (moving) QAccessible::updateAccessibility(new QAccessibleEvent(offsetLabel_, QAccessible::NameChanged));
}

void TripTimeline::pressed(TimelineLane* lane, QPoint global) {
    dragLane_ = lane;
    dragStart_ = global;
    dragging_ = false;
    // A new drag on the lane that already has a pending offset continues from it instead of
    // starting at zero.
    dragBase_ = pendingSet_ == lane->set() ? pendingSeconds_ : 0;
}

void TripTimeline::dragged(QPoint global) {
    if (!dragLane_) return;
    const int dx = global.x() - dragStart_.x();
    // Until the threshold is crossed nothing moves, so a click cannot shift the lane by accident.
    if (!dragging_ && std::abs(dx) < DragThreshold) return;
    // Starting a drag on another lane drops that lane's pending move.
    if (!dragging_ && pendingSet_ != 0 && pendingSet_ != dragLane_->set()) cancelMove();
    dragging_ = true;
    pendingSet_ = dragLane_->set();
    // Pixels become seconds: at pixelsPerSecond_ = 0.1 a move of 30 pixels gives 300 s on top of
    // dragBase_.
    pendingSeconds_ = dragBase_ + std::llround(dx / pixelsPerSecond_);
    placePhotos(dragLane_);
    updateBar();
}

bool TripTimeline::released(QPoint global) {
    // The release point is applied as the final drag position before the drag state is cleared.
    if (dragLane_ && dragging_) dragged(global);
    const bool wasDrag = dragging_;
    dragLane_ = nullptr;
    dragging_ = false;
    // Tells a photo whether this was a drag, so only a click picks.
    return wasDrag;
}

void TripTimeline::focusNeighbour(TimelinePhoto* from, int dx, int dy) {
    auto* lane = static_cast<TimelineLane*>(from->parentWidget());
    if (dy == 0) {
        auto& photos = lane->photos;
        const auto at = std::find(photos.begin(), photos.end(), from) - photos.begin();
        const auto next = at + dx;
        // At either end of the lane focus stays where it is.
        if (next >= 0 && next < static_cast<std::ptrdiff_t>(photos.size())) photos[std::size_t(next)]->setFocus(Qt::TabFocusReason);
        return;
    }
    // Lanes are stepped in screen order; beyond the top or bottom lane nothing happens.
    const auto at = std::find(lanes_.begin(), lanes_.end(), lane) - lanes_.begin() + dy;
    if (at < 0 || at >= static_cast<std::ptrdiff_t>(lanes_.size())) return;
    const auto& photos = lanes_[std::size_t(at)]->photos;
    if (photos.empty()) return;
    // The photo of that lane nearest in time.
    const int x = from->x() + from->width() / 2;
    TimelinePhoto* nearest = *std::min_element(photos.begin(), photos.end(), [x](TimelinePhoto* a, TimelinePhoto* b) {
        return std::abs(a->x() + a->width() / 2 - x) < std::abs(b->x() + b->width() / 2 - x);
    });
    nearest->setFocus(Qt::TabFocusReason);
}

bool TripTimeline::handleKey(QKeyEvent* event, TimelinePhoto* from) {
    // Only Shift and Ctrl count; other modifiers are ignored.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const int key = event->key();
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && from) {
        const int direction = key == Qt::Key_Left ? -1 : 1;
        const int set = static_cast<TimelineLane*>(from->parentWidget())->set();
        // No modifier moves focus; Shift shifts the lane 1 s, Ctrl 60 s, and Shift with Ctrl 3600
        // s.
        if (mods == Qt::NoModifier) focusNeighbour(from, direction, 0);
        else if (mods == Qt::ShiftModifier) moveLane(set, direction);
        else if (mods == Qt::ControlModifier) moveLane(set, direction * 60);
        else moveLane(set, direction * 3600);
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && from && mods == Qt::NoModifier) {
        focusNeighbour(from, 0, key == Qt::Key_Up ? -1 : 1);
        return true;
    }
    // Without a photo (the timeline itself), only Enter, Escape and the zoom keys work.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && pendingSet_ != 0) {
        confirmMove();
        return true;
    }
    if (key == Qt::Key_Escape && pendingSet_ != 0) {
        cancelMove();
        return true;
    }
    if (key == Qt::Key_Space && from) {
        pick(from->entry(), mods & Qt::ControlModifier);
        return true;
    }
    // Equal is accepted too, as Plus often needs Shift.
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
        zoomBy(1.5);
        return true;
    }
    if (key == Qt::Key_Minus) {
        zoomBy(1 / 1.5);
        return true;
    }
    return false;
}

void TripTimeline::keyPressEvent(QKeyEvent* event) {
    // Called for keys that reach the timeline rather than a photo.
    if (!handleKey(event, nullptr)) QWidget::keyPressEvent(event);
}

// Ticks at a round step that leaves about 120 pixels between labels, labelled with as much of the
// date and time as that step needs.
void TripTimeline::paintRuler(QPainter& painter, const QRect& area) {
    static const qint64 Steps[] = {1,    5,     10,    30,    60,     300,    600,     1800,    3600,
                                   3 * 3600, 6 * 3600, 12 * 3600, 86400, 7 * 86400, 30 * 86400, 365 * 86400};
    // When even a year is under 120 pixels, the largest step is used.
    qint64 step = Steps[std::size(Steps) - 1];
    // E.g. at 0.05 pixels per second, 1800 s gives 90 pixels and 3600 s gives 180, so the step is
    // one hour.
    for (qint64 candidate : Steps)
        if (candidate * pixelsPerSecond_ >= 120) {
            step = candidate;
            break;
        }
    painter.setPen(palette().color(QPalette::WindowText));
    // One step extra at each side, so labels that start just outside the repainted area are still
    // drawn.
    const qint64 from = first_ + qint64((area.left() - LeftMargin) / pixelsPerSecond_) - step;
    const qint64 to = first_ + qint64((area.right() - LeftMargin) / pixelsPerSecond_) + step;
    // Starts at the multiple of step at or before from, also for negative values: from = -50 and
    // step = 60 start at -60.
    for (qint64 t = from - ((from % step) + step) % step; t <= to; t += step) {
        const int x = xOf(t);
        const QString stamp = QString::fromStdString(timestampText(t));
        if (stamp.isEmpty()) continue;
        // Steps of a day or more show the first 10 characters, steps of a minute or more
        // characters 5 to 15, shorter steps everything from character 11.
        const QString label = step >= 86400 ? stamp.left(10) : step >= 60 ? stamp.mid(5, 11) : stamp.mid(11);
        painter.drawLine(x, RulerHeight - 6, x, RulerHeight);
        painter.drawText(x + 3, RulerHeight - 8, label);
    }
}

bool TripTimeline::eventFilter(QObject* watched, QEvent* event) {
    // The canvas's own painting is replaced by the ruler; the lanes are child widgets and paint
    // themselves.
    if (watched == canvas_ && event->type() == QEvent::Paint) {
        QPainter painter(canvas_);
        paintRuler(painter, static_cast<QPaintEvent*>(event)->rect());
        return true;
    }
    if (watched == scroll_->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                // Ctrl+wheel zooms by 1.25 per event; a plain wheel falls through and scrolls.
                zoomBy(wheel->angleDelta().y() > 0 ? 1.25 : 1 / 1.25);
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            // A wider viewport may need a wider canvas, which layoutLanes keeps at least viewport
            // wide.
            layoutLanes();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- thumbnails and cameras, read off the event loop's thread -----------------------------------

void TripTimeline::startLoading() {
    // A previous load is cancelled and joined before its fields are reused.
    stopLoading();
    std::vector<std::string> paths;
    for (const ProjectEntry& e : project_.ProjectTable)
        if (!loaded_.contains(QFile::decodeName(QByteArray::fromStdString(e.ProjectPath)))) paths.push_back(e.ProjectPath);
    std::sort(paths.begin(), paths.end());
    // Sorted and deduplicated, so a path shared by several entries is read once.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    if (paths.empty()) return;
    // Each run gets its own flag, so a stopped run's flag stays set.
    cancelLoad_ = std::make_shared<std::atomic<bool>>(false);
    // With no cache folder, thumbnails are made directly from the files.
    const std::string cache = thumbnailCacheFolder();
    // The thread is joined before the timeline goes, so it may name the timeline as the results' target.
    TripTimeline* self = this;
    // The paths, cache folder and flag are captured by value, so the thread needs nothing else
    // from the timeline but self.
    loader_ = std::thread([paths = std::move(paths), cache, cancel = cancelLoad_, self] {
        WorkControl control;
        // The shared flag is passed on, so stopLoading can end the work early.
        control.cancel = cancel.get();
        forEachInOrder<Loaded>(
            paths.size(),
            [&](std::size_t i) {
                // Reads the camera name from EXIF and a thumbnail, scaled here to the photo cell
                // so the event loop's thread only stores it.
                Loaded l;
                l.camera = cameraName(readExif(paths[i]));
                const QString path = QFile::decodeName(QByteArray::fromStdString(paths[i]));
                QImage image = cache.empty() ? makeThumbnailImage(path, ThumbnailSize::Normal)
                                             : thumbnailFor(path, ThumbnailSize::Normal, cache, true).image;
                if (!image.isNull())
                    l.picture = image.scaled(PhotoWidth, PhotoHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                return l;
            },
            [&](std::size_t i, Loaded&& l) {
                // Handed to the event loop's thread; dropped there when the timeline is gone.
                QMetaObject::invokeMethod(
                    self, [self, path = QFile::decodeName(QByteArray::fromStdString(paths[i])), l = std::move(l)] {
                        self->arrived(path, l);
                    },
                    Qt::QueuedConnection);
            },
            control);
    });
}

void TripTimeline::stopLoading() {
    // Blocks until the worker thread has ended.
    if (cancelLoad_) cancelLoad_->store(true);
    if (loader_.joinable()) loader_.join();
}

void TripTimeline::arrived(const QString& path, const Loaded& loaded) {
    // loaded_ outlives reloads; every widget sharing the path gets the picture.
    loaded_.insert(path, loaded);
    for (TimelinePhoto* p : byPath_.value(path)) p->setPicture(loaded.picture);
    // The lanes' names follow the cameras as they come, a few times a second rather than per photo.
    if (!loaded.camera.isEmpty() && !namesTimer_->isActive()) namesTimer_->start();
}

// Only headers whose names changed are set and resized.
void TripTimeline::refreshNames() {
    for (TimelineLane* l : lanes_) {
        const QString name = laneName(l->set());
        if (l->header()->text() == name) continue;
        l->header()->setText(name);
        l->header()->adjustSize();
        l->setAccessibleName(name);
    }
    // The combo's items carry lane names, so they are refreshed too.
    updateBar();
}

}  // namespace kavelora
