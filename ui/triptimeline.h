// The trip timeline: one lane per set in use, each photo a thumbnail at its shown time on one time
// axis, so a camera whose clock was wrong is seen at a glance. A lane dragged sideways (or moved with
// Shift, Ctrl and Ctrl+Shift and the arrow keys) shows its offset and, once confirmed, gives the set
// that mask as a set shift does; one photo picked in each of two lanes aligns those two sets as
// "Align sets" does with that pair. The widget works on the project it is given through the core's
// operations and says projectChanged() after each change.
#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "project/project.h"

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;
class QTimer;

namespace kavelora {

class TripTimeline;

// One photo of a lane: its thumbnail (a grey placeholder until it has come), focusable, named for
// screen readers by file and shown time.
class TimelinePhoto : public QWidget {
    Q_OBJECT
public:
    TimelinePhoto(TripTimeline* owner, int entry, QWidget* parent);
    int entry() const { return entry_; }
    void setPicture(const QImage& picture);
    void setPicked(bool picked);
    bool picked() const { return picked_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TripTimeline* owner_;
    int entry_;
    QImage picture_;
    bool picked_ = false;
};

// A lane: the photos of one set, with its name at the left edge of what is shown.
class TimelineLane : public QWidget {
    Q_OBJECT
public:
    TimelineLane(TripTimeline* owner, int set, QWidget* parent);
    int set() const { return set_; }
    QLabel* header() const { return header_; }
    std::vector<TimelinePhoto*> photos;  // in the order of their shown time

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TripTimeline* owner_;
    int set_;
    QLabel* header_;
};

class TripTimeline : public QWidget {
    Q_OBJECT
public:
    // text gives the language table's texts; the project must outlive the widget.
    TripTimeline(Project& project, std::function<QString(int)> text, QWidget* parent = nullptr);
    ~TripTimeline() override;

    // Builds the lanes anew from the project (after any change to it from outside).
    void reload();
    void retranslate();

    double pixelsPerSecond() const { return pixelsPerSecond_; }
    void zoomBy(double factor);

    // The lane being moved and by how many seconds; 0 and 0 when none is.
    int pendingSet() const { return pendingSet_; }
    qint64 pendingSeconds() const { return pendingSeconds_; }
    // Moves a set's lane by seconds more (not yet confirmed).
    void moveLane(int set, qint64 seconds);
    void confirmMove();  // the set gets the mask that moves its photos by the pending offset
    void cancelMove();   // the lane goes back

    // Picks entry's photo: alone, or (add) as the second photo in another lane.
    void pick(int entry, bool add);
    std::vector<int> picked() const { return picked_; }
    // The picked pair's set that keeps its time (by default the upper lane's).
    void setRightSet(int set);
    bool alignPicked();

    TimelineLane* lane(int set) const;
    TimelinePhoto* photo(int entry) const;
    // "+1 h 13 min 05 s"
    static QString offsetText(qint64 seconds);
    // "SET 02 · Canon EOS 40D": the set and the camera most of its photos come from.
    QString laneName(int set) const;

signals:
    void projectChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TimelinePhoto;
    friend class TimelineLane;

    struct Loaded {
        QImage picture;
        QString camera;
    };
    void startLoading();
    void stopLoading();
    void arrived(const QString& path, const Loaded& loaded);
    void refreshNames();
    void layoutLanes();
    void paintRuler(QPainter& painter, const QRect& area);
    void placePhotos(TimelineLane* lane);
    int xOf(qint64 seconds) const;
    void updateBar();
    bool handleKey(QKeyEvent* event, TimelinePhoto* from);
    void focusNeighbour(TimelinePhoto* from, int dx, int dy);

    // Mouse: a press on a lane or a photo, a drag beyond a few pixels moves the lane.
    void pressed(TimelineLane* lane, QPoint global);
    void dragged(QPoint global);
    bool released(QPoint global);  // true when it was a drag, not a click

    Project& project_;
    std::function<QString(int)> text_;
    QScrollArea* scroll_;
    QWidget* canvas_;
    QLabel* offsetLabel_;
    QPushButton* confirm_;
    QPushButton* cancel_;
    QLabel* rightLabel_;
    QComboBox* rightSet_;
    QPushButton* align_;
    QPushButton* zoomIn_;
    QPushButton* zoomOut_;
    QLabel* status_;
    std::vector<TimelineLane*> lanes_;
    std::vector<qint64> seconds_;  // shown time of each entry; -1 without a valid date
    qint64 first_ = 0;             // the earliest shown time
    qint64 last_ = 0;
    double pixelsPerSecond_ = 0.02;
    int pendingSet_ = 0;
    qint64 pendingSeconds_ = 0;
    std::vector<int> picked_;
    QHash<QString, Loaded> loaded_;  // by path: survives reloads
    QHash<QString, std::vector<TimelinePhoto*>> byPath_;
    QTimer* namesTimer_;

    TimelineLane* dragLane_ = nullptr;
    QPoint dragStart_;
    qint64 dragBase_ = 0;
    bool dragging_ = false;

    std::shared_ptr<std::atomic<bool>> cancelLoad_;
    std::thread loader_;
};

}  // namespace kavelora
