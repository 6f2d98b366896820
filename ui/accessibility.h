// What a screen reader is shown of the window beyond Qt's own accessible interfaces.
#pragma once

#include "ui/fittedtext.h"

class QWidget;

namespace kavelora {

// Installs, once, the program's accessible interface for plain containers (the window's inside, the
// dialogs, a control made of several widgets): their children in the accessibility tree are only the
// controls a user can see there. A hidden control, one placed outside its container, and a widget
// marked as decoration are left out, so a screen reader does not read a button that is not there.
void installAccessibility();

// Marks a widget that only draws (a frame over other controls, the filled part of a bar): it is left
// out of the accessibility tree.
void markDecorative(QWidget* widget);

}  // namespace kavelora

// The value half of a caption-and-value line ("Manufacturer" beside ": Canon"). A screen reader reads
// it as one line, the caption and the value, "Manufacturer: Canon", always the texts shown at the time;
// before there is a value (the text is ":" alone), the caption alone.
class CaptionedValueLabel : public ElidedLabel {
    Q_OBJECT
public:
    CaptionedValueLabel(const QLabel* caption, QWidget* parent);
    // The line as it is read.
    QString spokenText() const;
    // Tells a screen reader that the line reads differently (the caption changed).
    void announceName();

private:
    const QLabel* caption_;
};
