/*
 * Provides ProgressTrack, a frame that stores the copies made and the total and reports them to
 * assistive technology through a value interface registered by a factory. It also provides
 * fProgress, a modal dialog that starts one export on each activating showing. showEvent resets
 * the texts and the bar, then queues runExport with a zero timer. runExport runs exportProject on
 * a QThread of its own, while a nested event loop keeps the dialog responsive and a 30 ms timer
 * copies an atomic count into the filled frame and the track. Cancel, Escape and close only set
 * the shared cancel flag; the dialog leaves through accept() once the thread has finished.
 */
#include "ui/fprogress.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "ui/accessibility.h"
#include "ui/dialogsupport.h"

namespace {

class ProgressTrackAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressTrackAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only ValueInterface is answered here; every other type goes to the widget base.
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(percent()) + "%";
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return track()->done(); }
    // Writes are ignored, so assistive technology cannot move the bar.
    void setCurrentValue(const QVariant&) override {}
    // The maximum is never below 1, so an empty project does not report a range of 0 to 0.
    QVariant maximumValue() const override { return std::max(1, track()->total()); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    const ProgressTrack* track() const { return static_cast<const ProgressTrack*>(widget()); }
    int percent() const {
        const int total = track()->total();
        // The 100LL widens before the multiplication. For example, 7 done of 9 gives 700 / 9 = 77,
        // so text() returns "77%". A total of 0 gives 0.
        return total > 0 ? int(100LL * track()->done() / total) : 0;
    }
};

QAccessibleInterface* progressTrackFactory(const QString& className, QObject* object) {
    // The match is on the class name string, so the factory serves this track class only.
    if (className == QLatin1String("ProgressTrack") && object && object->isWidgetType())
        return new ProgressTrackAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

ProgressTrack::ProgressTrack(QWidget* parent) : QFrame(parent) {
    // A function-local static is initialised once, so only the first track built installs the
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(progressTrackFactory);
        return true;
    }();
    (void)installed;
}

void ProgressTrack::setProgress(int done, int total) {
    // Unchanged values return early, so the 30 ms ticks send no event while no copy finishes.
    if (done == done_ && total == total_) return;
    done_ = done;
    total_ = total;
    QAccessibleValueChangeEvent event(this, done);
    QAccessible::updateAccessibility(&event);
}

fProgress::fProgress(kavelora::Declararties& state, QWidget* mainWindow, std::function<std::string()> baseName)
    : QDialog(mainWindow), state_(state), mainWindow_(mainWindow), baseName_(std::move(baseName)) {
    setObjectName("fProgress");
    setWindowTitle("Form1");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Each rectangle is given in twips and converted with twipsToPixels.
    auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(twipsToPixels(this, left), twipsToPixels(this, top), twipsToPixels(this, width),
                       twipsToPixels(this, height));
    };
    lProgress_ = new QLabel("Bezig met exporteren...", this);
    lProgress_->setObjectName("lProgress");
    place(lProgress_, 240, 180, 4800, 255);

    shape1_ = new ProgressTrack(this);
    shape1_->setObjectName("Shape1");
    shape1_->setFrameShape(QFrame::Box);
    shape1_->setLineWidth(1);
    place(shape1_, 240, 540, 4800, 375);

    // The filled part lies on the frame, same left and top, and grows to the right.
    shape2_ = new QFrame(this);
    shape2_->setObjectName("Shape2");
    shape2_->setAutoFillBackground(true);
    QPalette fill = shape2_->palette();
    fill.setColor(QPalette::Window, QColor(0, 0, 128));
    shape2_->setPalette(fill);
    // The filled frame starts one pixel wide at the track's top-left; raise keeps it above the
    // track.
    shape2_->setGeometry(shape1_->x(), shape1_->y(), 1, shape1_->height());
    shape2_->raise();
    kavelora::markDecorative(shape2_);

    bCancel_ = new QPushButton("Cancel", this);
    bCancel_->setObjectName("bCancel");
    place(bCancel_, 3840, 1080, 1200, 375);
    connect(bCancel_, &QPushButton::clicked, this, &fProgress::requestCancel);

    setFixedSize(twipsToPixels(this, 5280), twipsToPixels(this, 1680));
}

void fProgress::showEvent(QShowEvent* event) {
    if (!isActivation(event)) {
        QDialog::showEvent(event);
        return;
    }
    // Every activating showing restarts the bar at one pixel and at 0 of the project's entry
    // count, and reloads the texts. The button is re-enabled because requestCancel disables it.
    centreOverMainWindow(this, mainWindow_);
    shape2_->resize(1, shape1_->height());
    shape1_->setProgress(0, state_.project.EntryCount());
    lProgress_->setText(QString::fromStdString(state_.LanguageTable[54]));
    shape1_->setAccessibleName(lProgress_->text());
    bCancel_->setText(QString::fromStdString(state_.LanguageTable[8]));
    bCancel_->setEnabled(true);
    setWindowTitle(QString::fromStdString(state_.LanguageTable[55]));
    QDialog::showEvent(event);
    // The export runs once the window is on the screen, from the event loop of the modal showing.
    if (!running_ && !pending_) {
        pending_ = true;
        cancel_ = false;
        // The zero-delay timer runs once the showing has returned to the event loop of exec.
        QTimer::singleShot(0, this, [this] { runExport(); });
    }
}

void fProgress::runExport() {
    pending_ = false;
    // Both flags are set or cleared together, so reject and closeEvent keep requesting a cancel
    // across the hand-off.
    running_ = true;
    // The export runs on a thread of its own over the project, which nothing changes meanwhile: this
    // window is modal. The bar follows the copies from here, a few times a second.
    std::atomic<int> done{0};
    const int total = state_.project.EntryCount();
    kavelora::ExportProgress progress;
    progress.cancel = &cancel_;
    // The callback only stores the count; widgets are touched only by showBar on this thread.
    progress.afterCopy = [&done](int d, int) { done.store(d, std::memory_order_relaxed); };
    kavelora::ExportOptions options;
    options.folder = state_.ExportFolder;
    options.baseName = baseName_ ? baseName_() : std::string();
    options.setMtime = state_.CopyFileTimes;
    options.skipExisting = skipExisting_;
    auto showBar = [&] {
        state_.ExportTotal = total;
        // The index is one less than the copies made, never below 0: 3 done of 10 gives index 2
        // with a total of 10.
        state_.ExportIndex = std::max(0, done.load(std::memory_order_relaxed) - 1);
        shape2_->resize(kavelora::progressBarWidth(state_.ExportIndex, shape1_->width(), state_.ExportTotal),
                        shape1_->height());
        shape1_->setProgress(done.load(std::memory_order_relaxed), total);
    };
    state_.ExportActive = true;
    // The lambda captures these locals by reference; this function does not return before
    // thread->wait(), so they outlive the thread.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            report_ = kavelora::exportProject(state_.project, options, progress);
        } catch (const std::exception&) {
            report_.cancelled = true;  // out of memory: what was copied stays, and is consistent
        }
    }));
    QEventLoop loop;
    // quit is connected before start, so the thread's end cannot be missed.
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, showBar);
    thread->start();
    tick.start(30);
    // The nested loop keeps painting and Cancel clicks alive while the export runs; it is skipped
    // when the thread has already finished.
    if (!thread->isFinished()) loop.exec();
    // wait ensures the thread has returned before report_ is read and before unique_ptr destroys
    // the QThread.
    thread->wait();
    tick.stop();
    // The last tick may come before the last copy, so one more call draws the final count. With no
    // copy made, the bar stays one pixel wide.
    if (done > 0) showBar();
    state_.ExportActive = false;
    running_ = false;
    // accept ends the modal exec whether the export finished or was cancelled; the caller reads
    // report().
    accept();
}

void fProgress::requestCancel() {
    // Outside an export this does nothing.
    if (!running_ && !pending_) return;
    cancel_ = true;
    // The button is disabled so that repeated clicks have no further effect.
    bCancel_->setEnabled(false);
    lProgress_->setText(QString::fromStdString(state_.LanguageTable[69]));
    shape1_->setAccessibleName(lProgress_->text());
}

// Escape and the close button act as Cancel: the window goes when the export has stopped.
void fProgress::reject() {
    // While an export is queued or running, the dialog stays open; runExport's accept closes it.
    if (running_ || pending_)
        requestCancel();
    else
        QDialog::reject();
}

void fProgress::closeEvent(QCloseEvent* event) {
    if (running_ || pending_) {
        // ignore keeps the window open until runExport accepts.
        event->ignore();
        requestCancel();
    } else {
        QDialog::closeEvent(event);
    }
}
