/*
 * Shortens a label's or button's text with an ellipsis where the widget is too narrow, and shows
 * the whole text as a tooltip only then. Each widget works out its shown text in shownText on
 * every paint. When that equals the whole text, the base class paints as usual; otherwise the
 * frame or button is drawn with the shortened text. Both widgets' event handlers share
 * showWholeTextTip.
 */
#include "ui/fittedtext.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <QToolTip>

// Only tooltip events on widgets without a tooltip of their own are handled here. When the text is
// whole, any tip already showing is hidden, and the event is ignored but still consumed.
bool showWholeTextTip(QWidget* widget, QEvent* event, const QString& whole, bool elided) {
    if (event->type() != QEvent::ToolTip || !widget->toolTip().isEmpty())
        return false;
    if (!elided) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), whole, widget);
    return true;
}

// ---- ElidedLabel -----------------------------------------------------------------------------------

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {
    // Plain text keeps the font-metrics measurement in line with what is painted.
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
    mode_ = mode;
    update();
}

int ElidedLabel::wholeTextWidth() const {
    const QMargins m = contentsMargins();
    // The width needed to show the text unshortened: its advance plus the contents margins and the
    // label's margin on both sides.
    return fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
}

QString ElidedLabel::shownText() const {
    const QString whole = text();
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (whole.isEmpty() || area.width() <= 0)
        return whole;
    const QFontMetrics fm = fontMetrics();
    if (!wordWrap())
        return fm.horizontalAdvance(whole) <= area.width() ? whole : fm.elidedText(whole, mode_, area.width());

    // Lay the text out in lines of the label's width; when more lines are needed than fit, the last line
    // that fits takes the rest of the text, elided at its end.
    QTextLayout layout(whole, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // The number of lines that fit, never less than one. For example, a height of 50 with a line
    // spacing of 16 gives 3.
    const int fitting = std::max(1, area.height() / std::max(1, fm.lineSpacing()));
    int lastStart = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        // When the line after the last fitting one is being laid out, lastStart is the start of
        // the last fitting line. The text before it stays, and from there on the text is collapsed
        // to single spaces and elided to one line.
        if (lines == fitting) {
            layout.endLayout();
            const QString rest = whole.mid(lastStart).simplified();
            return whole.left(lastStart) + fm.elidedText(rest, Qt::ElideRight, area.width());
        }
        lastStart = line.textStart();
        ++lines;
    }
    layout.endLayout();
    return whole;
}

bool ElidedLabel::event(QEvent* event) {
    if (showWholeTextTip(this, event, text(), isElided()))
        return true;
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame first, then the shortened text where QLabel would put the whole one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(), shown, foregroundRole());
}

// ---- ElidedButton ----------------------------------------------------------------------------------

template <class Button>
QString ElidedButton<Button>::shownText() const {
    const QString whole = this->text();
    // The size hint's width is what the button needs to show its whole caption.
    const int need = this->sizeHint().width();
    if (need <= this->width())
        return whole;
    // What the style puts around the caption (frame, indicator, padding) stays; the caption gets the rest.
    const QFontMetrics fm = this->fontMetrics();
    // For example, a need of 120 with a caption advance of 80 leaves 40 for the chrome. A width of
    // 90 then gives the caption 50 pixels.
    const int chrome = need - fm.horizontalAdvance(whole);
    return fm.elidedText(whole, Qt::ElideRight, std::max(0, this->width() - chrome));
}

template <class Button>
bool ElidedButton<Button>::event(QEvent* event) {
    if (showWholeTextTip(this, event, this->text(), isElided()))
        return true;
    return Button::event(event);
}

template <class Button>
void ElidedButton<Button>::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (shown == this->text()) {
        Button::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    this->initStyleOption(&option);
    option.text = shown;
    // Check boxes are drawn as a check box control and every other button as a push button, with
    // the shortened caption.
    if constexpr (std::is_base_of_v<QCheckBox, Button>)
        painter.drawControl(QStyle::CE_CheckBox, option);
    else
        painter.drawControl(QStyle::CE_PushButton, option);
}

// Explicit instantiations are needed because the template's members are defined only in this file;
// other button types would not link.
template class ElidedButton<QPushButton>;
template class ElidedButton<QCheckBox>;
