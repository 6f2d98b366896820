#include "ui/dialogsupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {

// The size of the decorations around a window's client area (title bar, borders). Before a window
// is first shown its decorations are unknown (frameGeometry equals geometry); the main window's
// decorations are then the best guess, as both windows are decorated by the same window manager.
QSize decorationSize(const QWidget* window, const QWidget* fallback) {
    QSize extra = window->frameGeometry().size() - window->geometry().size();
    if (extra.isEmpty() && fallback != nullptr)
        extra = fallback->frameGeometry().size() - fallback->geometry().size();
    return extra.expandedTo(QSize(0, 0));
}

}  // namespace

void centreOverMainWindow(QWidget* dialog, QWidget* mainWindow) {
    if (dialog == nullptr || mainWindow == nullptr)
        return;
    const QRect outer = mainWindow->frameGeometry();
    const QSize own = dialog->size() + decorationSize(dialog, mainWindow);
    const int left = outer.left() + (outer.width() - own.width()) / 2;
    const int top = outer.top() + (outer.height() - own.height()) / 2;
    // For a window, move() places the outer frame's top-left corner.
    dialog->move(left, top);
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

