#include "ui/largeview_geometry.h"

namespace kavelora {

long long roundHalfEvenRatio(long long num, long long den) {
    const long long q = num / den;
    const long long twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0)) return q + 1;
    return q;
}

QSize fitLargeView(QSize picture, QSize screen) {
    const long long pw = picture.width();
    const long long ph = picture.height();
    if (pw <= 0 || ph <= 0) return {};
    // 80 % of the screen: w * 4 / 5 in whole numbers, so no binary fraction of 0.8 creeps in.
    const long long maxW = roundHalfEvenRatio(4LL * qMax(0, screen.width()), 5);
    const long long maxH = roundHalfEvenRatio(4LL * qMax(0, screen.height()), 5);
    if (maxW <= 0 || maxH <= 0) return {};
    if (pw <= maxW && ph <= maxH) return QSize(int(pw), int(ph));
    // pw / maxW > ph / maxH, compared without division.
    if (pw * maxH > ph * maxW) {
        const long long h = roundHalfEvenRatio(ph * maxW, pw);
        return QSize(int(maxW), int(qMax(1LL, h)));
    }
    const long long w = roundHalfEvenRatio(pw * maxH, ph);
    return QSize(int(qMax(1LL, w)), int(maxH));
}

}  // namespace kavelora
