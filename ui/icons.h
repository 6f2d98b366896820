// The program's pictures: button icons, the start picture of the preview and the window icon.
// Button icons come from the desktop's icon theme when it has them; otherwise they are drawn as
// vector paths at whatever size the button asks for, so they stay crisp at any scale.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace kavelora {

enum class IconKind {
    StepUp,     // small up arrow of a value stepper
    StepDown,   // small down arrow of a value stepper
    ListUp,     // move the selected project lines up (omhoog)
    ListDown,   // move the selected project lines down (omlaag)
    Delete,     // remove the selected project lines (deletefoto)
    Folder,     // pick a folder (folder browser button)
    Edit,       // edit a value of the photo information panel (editdatorg, editdatdig, editomschr)
    App,        // the program's own icon (same as windowIcon())
};

// The icon for a button: the theme's icon when the desktop theme has one, else the drawn one.
QIcon kaveloraIcon(IconKind kind);

// Always the drawn icon, never the theme's (for tests and for places that must look the same everywhere).
QIcon drawnIcon(IconKind kind);

// The program's icon from its SVG (shipped as the Qt resource ":/kavelora/kavelora.svg").
QIcon windowIcon();

// The picture the preview Image1 shows before any photo was read: a quiet drawn photo placeholder
// with the program's icon, exactly size (device-independent pixels).
QPixmap startPicture(QSize size);

}  // namespace kavelora
