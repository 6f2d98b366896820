#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusFrame>
#include <QMenu>
#include <QWidget>

namespace {

constexpr const char* DecorativeProperty = "kaveloraDecorative";

// The children Qt would list for a widget (windows, menus and its own helper widgets are never
// children), less those the user cannot see.
QList<QWidget*> shownChildren(const QWidget* parent) {
    QList<QWidget*> shown;
    const QRect inside = parent->rect();
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || qobject_cast<QFocusFrame*>(w) || qobject_cast<QMenu*>(w)) continue;
        const QString name = w->objectName();
        if (name == QLatin1String("qt_rubberband") || name == QLatin1String("qt_qmainwindowextension") ||
            name == QLatin1String("qt_spinbox_lineedit"))
            continue;
        if (w->isHidden() || w->property(DecorativeProperty).toBool()) continue;
        // Before the container has a size nothing can be said to lie outside it.
        if (!inside.isEmpty() && !inside.intersects(w->geometry())) continue;
        shown.append(w);
    }
    return shown;
}

class ShownChildrenAccessible : public QAccessibleWidget {
public:
    ShownChildrenAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return int(shownChildren(widget()).size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = shownChildren(widget());
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
        return int(shownChildren(widget()).indexOf(static_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QWidget* w : shownChildren(widget()))
            if (QAccessibleInterface* c = QAccessible::queryAccessibleInterface(w); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }
};

// Class names are offered from the most derived up: "QWidget" is reached only by widgets that no more
// particular interface claimed, and "QDialog" by every dialog of the program's own.
QAccessibleInterface* containerFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QDialog")) return new ShownChildrenAccessible(widget, QAccessible::Dialog);
    if (className == QLatin1String("QWidget"))
        return new ShownChildrenAccessible(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client);
    return nullptr;
}

// The line's caption and value as one name; everything else as Qt reads a label.
class CaptionedValueAccessible : public QAccessibleWidget {
public:
    explicit CaptionedValueAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<CaptionedValueLabel*>(widget())->spokenText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* captionedValueFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CaptionedValueLabel") && object && object->isWidgetType())
        return new CaptionedValueAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

CaptionedValueLabel::CaptionedValueLabel(const QLabel* caption, QWidget* parent) : ElidedLabel(parent), caption_(caption) {
    kavelora::installAccessibility();
}

QString CaptionedValueLabel::spokenText() const {
    const QString value = text();
    const QString caption = caption_->text();
    return value.mid(1).trimmed().isEmpty() ? caption : caption + value;
}

// QLabel::setText announces a new name by itself; a new caption needs saying.
void CaptionedValueLabel::announceName() {
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

namespace kavelora {

void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(containerFactory);
        QAccessible::installFactory(captionedValueFactory);
        return true;
    }();
    (void)installed;
}

void markDecorative(QWidget* widget) { widget->setProperty(DecorativeProperty, true); }

}  // namespace kavelora
