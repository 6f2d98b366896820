// The size of the large view for a picture on a screen: a pure function, so it can be checked on any
// screen size without a window.
#pragma once

#include <QSize>

namespace kavelora {

// Rounds num / den to the nearest whole number, halves to the even neighbour (den > 0, num >= 0).
long long roundHalfEvenRatio(long long num, long long den);

// The inner size of the large view for a picture of natural size `picture` (screen pixels) on a screen
// of size `screen`: the picture's own size when it fits within 80 % of the screen in both directions,
// else scaled down, proportions kept, until the tighter side is exactly 80 % of the screen.
// Empty when the picture has no area.
QSize fitLargeView(QSize picture, QSize screen);

}  // namespace kavelora
