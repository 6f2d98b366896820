// Captions that may be longer than their control: the control keeps the whole text (text() returns it,
// screen readers read it) and paints the part that fits, with "…" where the rest was cut; the tool tip
// then shows the whole text. A text that fits paints as usual and has no tool tip of its own.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// A label that elides instead of clipping. Single-line labels elide with the given mode (a path in the
// middle, so the file name stays visible); a word-wrapping label shows the lines that fit and elides
// the last of them.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);
    void setElideMode(Qt::TextElideMode mode);
    // What the label paints at its current size and font.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }
    // The width the whole text needs on one line, margins included.
    int wholeTextWidth() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode mode_;
};

// A push button or check box that elides its caption when the button is too narrow for it.
template <class Button>
class ElidedButton : public Button {
public:
    using Button::Button;
    QString shownText() const;
    bool isElided() const { return shownText() != this->text(); }
    // The width the whole caption needs.
    int wholeTextWidth() const { return this->sizeHint().width(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

using ElidedPushButton = ElidedButton<QPushButton>;
using ElidedCheckBox = ElidedButton<QCheckBox>;

// Shows `whole` in a tool tip at the cursor when the widget paints less of it; true when it did.
bool showWholeTextTip(QWidget* widget, QEvent* event, const QString& whole, bool elided);
