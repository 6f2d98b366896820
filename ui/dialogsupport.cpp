#include "ui/dialogsupport.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace {

// The size of the decorations around a window's client area (title bar, borders). Before a window
// is first shown its decorations are unknown (frameGeometry equals geometry); the main window's
// decorations are then the best guess, as both windows are decorated by the same window manager.
// A window without a frame has none to guess.
QSize decorationSize(const QWidget* window, const QWidget* fallback) {
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {0, 0};
    QSize extra = window->frameGeometry().size() - window->geometry().size();
    if (extra.isEmpty() && fallback != nullptr)
        extra = fallback->frameGeometry().size() - fallback->geometry().size();
    return extra.expandedTo(QSize(0, 0));
}

const char* const WatchedProperty = "kaveloraFrameWatched";

bool decorationKnown(const QWidget* window) {
    return (window->windowFlags() & Qt::FramelessWindowHint) ||
           !(window->frameGeometry().size() - window->geometry().size()).isEmpty();
}

// On a first showing the frame was guessed from the main window's. The window manager tells its real
// frame a little after the dialog appears; the dialog is then centred once more, unless it has been
// moved away meanwhile. The watcher looks for at most half a second, then goes.
class FrameWatcher : public QObject {
public:
    FrameWatcher(QWidget* dialog, QWidget* mainWindow)
        : QObject(dialog), dialog_(dialog), mainWindow_(mainWindow), placedAt_(dialog->pos()) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start();  // made while the dialog is being shown
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            finish();
        return false;
    }

private:
    void look() {
        if (!decorationKnown(dialog_)) {
            if (++tries_ > 25) finish();
            return;
        }
        const QPoint now = dialog_->pos();
        finish();
        if ((now - placedAt_).manhattanLength() <= 64)
            centreOverMainWindow(dialog_, mainWindow_);
    }
    void finish() {
        timer_.stop();
        dialog_->setProperty(WatchedProperty, false);
        dialog_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* dialog_;
    QWidget* mainWindow_;
    QPoint placedAt_;
    QTimer timer_;
    int tries_ = 0;
};

}  // namespace

void centreOverMainWindow(QWidget* dialog, QWidget* mainWindow) {
    if (dialog == nullptr || mainWindow == nullptr)
        return;
    const QRect outer = mainWindow->frameGeometry();
    const QSize own = dialog->size() + decorationSize(dialog, mainWindow);
    const QPoint frameAt(outer.left() + (outer.width() - own.width()) / 2,
                         outer.top() + (outer.height() - own.height()) / 2);
    // For a window, move() places the outer frame's top-left corner, once the frame is known. Before
    // the first showing it is not, and the window system would take the point for the client area's
    // corner and hang the title bar above it; the native window's frame position says what is meant.
    const bool guessed = !decorationKnown(dialog);
    dialog->move(frameAt);
    if (!(dialog->windowFlags() & Qt::FramelessWindowHint)) {
        dialog->winId();
        if (QWindow* window = dialog->windowHandle())
            window->setFramePosition(frameAt);
    }
    if (guessed && !dialog->property(WatchedProperty).toBool()) {
        dialog->setProperty(WatchedProperty, true);
        dialog->installEventFilter(new FrameWatcher(dialog, mainWindow));
    }
}

double twipsPerPixel(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int twipsToPixels(const QWidget* widget, int twips) {
    return static_cast<int>(std::lround(twips / twipsPerPixel(widget)));
}


void closeCompletionWhenFinished(QDialog* dialog) {
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        for (QCompleter* completer : dialog->findChildren<QCompleter*>())
            if (completer->popup() && completer->popup()->isVisible()) completer->popup()->hide();
    });
}
