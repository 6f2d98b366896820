// Geometry of the main window in twips (1440 to the inch): the design rectangles of its controls and
// the layout scherm computes from the window's outer size and the task bar's height. Plain values only,
// so the computation can be checked without a window.
#pragma once

#include <map>
#include <string>

namespace kavelora {

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipRect&) const = default;
};

using ControlRects = std::map<std::string, TwipRect>;

// The design height of the tall panels, and the most the layout shortens them by.
inline constexpr int DesignPanelHeight = 11535;
inline constexpr int MaxShortening = 2000;
// The inside size the window is designed for.
inline constexpr int DesignInsideWidth = 19395;
inline constexpr int DesignInsideHeight = 11895;

// Every placed control of the main window at its design position, keyed by its design name.
const ControlRects& designRects();

struct SchermInput {
    int outerWidth = 0;       // the window's outer width in twips
    int outerHeight = 0;      // its outer height in twips (title bar and menu bar included)
    int taskBarPixels = 0;    // height of a panel docked at the screen's bottom, 0 without one
    double twipsPerPixel = 15.0;
};

// The rectangles of every control after scherm: the computed places for the controls it moves and
// sizes, the design places for the rest. Running it twice on the same input gives the same result.
ControlRects schermLayout(const SchermInput& in);

}  // namespace kavelora
