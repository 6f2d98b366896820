/*
 * Gives StepField, a focusable QLabel, a face for screen readers. A factory installed on first
 * construction maps the StepField class to an accessible spin box whose value is the label text
 * read as a number and whose bounds are the stored range. setValueText keeps assistive tools in
 * step by posting a value-change event only when the text actually differs, and paintEvent draws a
 * ring while the field has focus.
 */
#include "ui/stepfield.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

// What a screen reader sees of a StepField: a spin box named by its caption, with the number as value.
class StepFieldAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit StepFieldAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return field()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        return s;
    }
    // Text that is not a whole number reads as 0, because toLongLong returns 0 when it fails.
    QVariant currentValue() const override { return field()->text().toLongLong(); }
    // Assistive tools cannot set the value; it changes only through setValueText.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return qlonglong(field()->maximum()); }
    QVariant minimumValue() const override { return qlonglong(field()->minimum()); }
    QVariant minimumStepSize() const override { return 1; }

private:
    StepField* field() const { return static_cast<StepField*>(widget()); }
};

QAccessibleInterface* stepFieldFactory(const QString& className, QObject* object) {
    // Returning nullptr for any other object lets Qt fall back to its other factories and built-in
    // interfaces.
    if (className == QLatin1String("StepField") && object && object->isWidgetType())
        return new StepFieldAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

StepField::StepField(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // A function-local static runs the lambda once, so the factory is installed a single time
    // however many fields are made.
    static const bool installed = [] {
        QAccessible::installFactory(stepFieldFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
}

void StepField::setValueText(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    QAccessibleValueChangeEvent event(this, text.toLongLong());
    QAccessible::updateAccessibility(&event);
}

void StepField::setRange(long minimum, long maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void StepField::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    // The field with the keyboard focus is ringed in the palette's highlight colour.
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), 2);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}
