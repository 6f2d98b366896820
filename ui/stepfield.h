// A value of the change dialog: a white field that shows a number, takes the keyboard focus in the Tab
// order, and reads to a screen reader as a spin box with its caption and its value. The dialog handles
// its keys (digits open the hand entry, the arrow keys step) through its event filter.
#pragma once

#include <QLabel>

class StepField : public QLabel {
    Q_OBJECT
public:
    explicit StepField(const QString& text, QWidget* parent = nullptr);

    // Sets the shown number and tells assistive technology when it changed.
    void setValueText(const QString& text);

    // The bounds a screen reader announces with the value.
    void setRange(long minimum, long maximum);
    long minimum() const { return minimum_; }
    long maximum() const { return maximum_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    long minimum_ = 0;
    long maximum_ = 0;
};
