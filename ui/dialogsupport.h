// Helpers shared by the program's dialogs.
#pragma once

#include <QShowEvent>

class QDialog;
class QWidget;

// Whether a show event starts an activation: the program showing the dialog. The window system
// showing it again (after a restore) is no new activation and reloads nothing.
inline bool isActivation(const QShowEvent* event) { return !event->spontaneous(); }

// Places the dialog so that its outer frame is centred over the main window's outer frame:
// top = main top + (main height - dialog height) / 2, left likewise with the widths. The dialog
// may reach beyond the main window or the screen. Without a main window nothing moves.
void centreOverMainWindow(QWidget* dialog, QWidget* mainWindow);

// Twips per pixel of the screen the widget is on (1440 / logical dots per inch; 15 at 96 dpi).
double twipsPerPixel(const QWidget* widget);

// A length in twips as whole pixels for the widget's screen.
int twipsToPixels(const QWidget* widget, int twips);


// Qt's own file dialog leaves its file-name completion popup open when Enter accepts a name while the
// popup offers names; the open popup then takes the next click anywhere in the program. From now on
// every completion popup of the dialog closes when the dialog ends.
void closeCompletionWhenFinished(QDialog* dialog);
