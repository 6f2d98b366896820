#include "ui/longwork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <exception>
#include <memory>

namespace longwork {

namespace {

std::function<void(QProgressDialog*)>& dialogShownHook() {
    static std::function<void(QProgressDialog*)> hook;
    return hook;
}

// A progress dialog whose Cancel, Escape and close button all only ask the work to stop: the dialog
// stays until the work has ended, and says it is stopping.
class ProgressDialog final : public QProgressDialog {
public:
    ProgressDialog(QWidget* window, const Texts& texts, std::atomic<bool>& cancel)
        : QProgressDialog(window), texts_(texts), cancel_(cancel) {
        setObjectName("longworkProgress");
        setWindowTitle(texts.title);
        setLabelText(texts.label);
        setWindowModality(Qt::WindowModal);
        setAutoClose(false);
        setAutoReset(false);
        setMinimumDuration(0);
        auto* button = new QPushButton(texts.cancel, this);
        button->setObjectName("cancelButton");
        setCancelButton(button);
        // QProgressDialog hides itself on cancel; here the work decides when the dialog goes.
        disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
        connect(this, &QProgressDialog::canceled, this, [this, button] {
            cancel_ = true;
            button->setEnabled(false);
            if (!texts_.stopping.isEmpty()) setLabelText(texts_.stopping);
        });
    }

    void update(std::size_t done, std::size_t total) {
        if (total == 0) {
            if (maximum() != 0) setRange(0, 0);  // a busy bar: the end is unknown
        } else {
            const int max = static_cast<int>(std::min<std::size_t>(total, INT_MAX));
            if (maximum() != max) setRange(0, max);
            setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
        }
        if (cancel_ || texts_.count.isEmpty()) return;
        const QString count = total == 0 ? texts_.count.arg(done) : texts_.count.arg(done).arg(total);
        setLabelText(texts_.label + "\n" + count);
    }

    void reject() override { emit canceled(); }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        emit canceled();
    }

private:
    Texts texts_;
    std::atomic<bool>& cancel_;
};

// Drops input meant for anything but the progress dialog, and keeps every window open, while work
// runs. Paint, resize, expose and timer events pass, so the window stays drawn and sized.
class InputBlocker final : public QObject {
public:
    QWidget* dialog = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        if (forDialog(watched)) return false;
        if (event->type() == QEvent::Close) event->ignore();  // a close event left accepted would close
        return true;
    }

private:
    bool forDialog(QObject* watched) const {
        if (dialog == nullptr) return false;
        if (auto* w = qobject_cast<QWidget*>(watched)) return w == dialog || dialog->isAncestorOf(w);
        if (auto* win = qobject_cast<QWindow*>(watched)) return win == dialog->windowHandle();
        return false;
    }
};

}  // namespace

void setOnDialogShown(std::function<void(QProgressDialog*)> hook) { dialogShownHook() = std::move(hook); }

bool run(QWidget* window, const Texts& texts, const std::function<void(const kavelora::WorkControl&)>& work) {
    std::atomic<bool> cancel{false};
    std::atomic<std::size_t> done{0}, total{0};
    kavelora::WorkControl control;
    control.cancel = &cancel;
    control.progress = [&](std::size_t d, std::size_t t) {
        total.store(t, std::memory_order_relaxed);
        done.store(d, std::memory_order_relaxed);
    };

    std::exception_ptr error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(control);
        } catch (...) {
            error = std::current_exception();
        }
    }));
    // Most work on a local disk is done within a few milliseconds: waited for right here, it runs no
    // event loop, so nothing the user typed meanwhile is dropped (a folder name typed letter by letter
    // lists the folder after each letter).
    thread->start();
    if (thread->wait(QuickWaitMs)) {
        if (error) std::rethrow_exception(error);
        return !cancel;
    }

    InputBlocker blocker;
    qApp->installEventFilter(&blocker);
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

    std::unique_ptr<ProgressDialog> dialog;
    QTimer showTimer, tick;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &loop, [&] {
        dialog = std::make_unique<ProgressDialog>(window, texts, cancel);
        blocker.dialog = dialog.get();
        dialog->update(done, total);
        dialog->show();
        tick.start(50);
        if (dialogShownHook()) dialogShownHook()(dialog.get());
    });
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (dialog) dialog->update(done, total);
    });

    showTimer.start(ShowAfterMs - QuickWaitMs);
    if (!thread->isFinished()) loop.exec();
    thread->wait();
    showTimer.stop();
    tick.stop();
    if (dialog) dialog->hide();
    dialog.reset();
    qApp->removeEventFilter(&blocker);
    if (error) std::rethrow_exception(error);
    return !cancel;
}

}  // namespace longwork
