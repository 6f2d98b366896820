// View > "Trip timeline": the timeline in a window of its own beside the main window, on the window's
// project. Changes made in the timeline rewrite the project list; changes made in the project list
// redraw the timeline.
#include <QListView>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "session/session.h"
#include "ui/hoofdscherm.h"
#include "ui/projectpanel.h"
#include "ui/triptimeline.h"

using namespace kavelora;

void hoofdscherm::openTripTimeline() {
    auto text = [this](int i) { return QString::fromStdString(state_.LanguageTable[static_cast<std::size_t>(i)]); };
    if (!timelineWindow_) {
        timelineWindow_ = new QWidget(this, Qt::Window);
        timelineWindow_->setObjectName("triptimelinewindow");
        timeline_ = new TripTimeline(state_.project, text, timelineWindow_);
        auto* layout = new QVBoxLayout(timelineWindow_);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(timeline_);
        connect(timeline_, &TripTimeline::projectChanged, this, [this] {
            reloadingFromTimeline_ = true;
            projectPanel_->reload();
            reloadingFromTimeline_ = false;
        });
        auto* list = findChild<QListView*>("sortlijst");
        connect(list->model(), &QAbstractItemModel::modelReset, timeline_, [this] {
            // The timeline's own change comes back here too; it has drawn itself already.
            if (timelineWindow_->isVisible() && !reloadingFromTimeline_) timeline_->reload();
        });
        // Below the main window's size, on the same screen.
        const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        timelineWindow_->resize(qMin(area.width() - 40, 1200), qMin(area.height() - 80, 520));
    } else {
        timeline_->reload();
    }
    timelineWindow_->setWindowTitle(text(130));
    timelineWindow_->show();
    timelineWindow_->raise();
    timelineWindow_->activateWindow();
}
