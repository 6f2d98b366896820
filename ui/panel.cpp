/*
 * Holds what every panel shares: its controls are kept by design name, placed from twip
 * rectangles, and captioned from the language table, and its dialogs open over the main window.
 */
#include "ui/panel.h"

#include <cmath>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QToolButton>

#include "ui/fittedtext.h"
#include "ui/reportdialog.h"

using namespace kavelora;

// Both use the file-name encoding that Qt uses for the local file system.
QString fromBytes(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
std::string toBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

Panel::Panel(Declararties& state, QWidget* surface) : QObject(surface), state_(state), surface_(surface) {}

QWidget* Panel::control(const std::string& name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

void Panel::adopt(const char* name, QWidget* control) {
    control->setObjectName(name);
    // Adding a second control under the same name replaces the entry. The earlier control stays on
    // the surface but is no longer placed, named or found.
    controls_[name] = control;
}

void Panel::place(const ControlRects& rects, double twipsPerPixel) {
    // Each value is rounded to the nearest pixel. For example, 1440 twips at 15 twips per pixel
    // gives 96 pixels.
    auto px = [twipsPerPixel](int twips) { return static_cast<int>(std::lround(twips / twipsPerPixel)); };
    // A control with no rectangle in rects keeps its current geometry.
    for (const auto& [name, w] : controls_)
        if (const auto r = rects.find(name); r != rects.end())
            w->setGeometry(px(r->second.left), px(r->second.top), px(r->second.width), px(r->second.height));
}

QString Panel::text(int index) const { return QString::fromStdString(state_.LanguageTable[std::size_t(index)]); }

longwork::Texts Panel::longWorkTexts(int label, int count) const {
    // The values follow the field order of longwork::Texts: title 63, label, count, Cancel caption
    // 8, and stopping text 69. A count of 0 leaves the count empty, so no count is shown.
    return {text(63), text(label), count ? text(count) : QString(), text(8), text(69)};
}

void Panel::showReport(const QString& title, const QString& heading, const QStringList& lines) const {
    ReportDialog dialog(title, heading, lines, text(6), window());
    dialog.exec();
}

QWidget* Panel::window() const { return surface_->window(); }

QLabel* Panel::addLabel(const char* name, const QString& caption) {
    auto* label = add(name, new ElidedLabel(surface_));
    label->setText(caption);
    return label;
}

QLabel* Panel::addTitle(const char* name, const QString& caption) {
    QLabel* label = addLabel(name, caption);
    QFont font = label->font();
    font.setPointSizeF(13.5);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton* Panel::addButton(const char* name, const QString& caption) {
    return add(name, new ElidedPushButton(caption, surface_));
}

QToolButton* Panel::addPictureButton(const char* name) {
    auto* button = add(name, new QToolButton(surface_));
    button->setAutoRaise(false);
    return button;
}

QWidget* Panel::addShape(const char* name, const QColor& colour) {
    auto* shape = add(name, new QWidget(surface_));
    shape->setAutoFillBackground(true);
    QPalette pal = shape->palette();
    pal.setColor(QPalette::Window, colour);
    shape->setPalette(pal);
    // A widget made later sits above earlier ones, so lowering the shape puts it beneath the
    // controls already on the surface.
    shape->lower();
    return shape;
}

void Panel::nameByCaptions() {
    for (const auto& [name, w] : controls_) {
        // This reads the captions as they are now, so it belongs after they are set. Buttons with
        // no text, such as picture buttons, keep the accessible name they had.
        if (auto* label = qobject_cast<QLabel*>(w)) label->setAccessibleName(label->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) b->setAccessibleName(b->text());
    }
}
