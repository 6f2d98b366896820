// Change masks as people type them. Besides the composed form (+YYYY+MM+DD+hh+mm+ss), a mask may be
// written as a signed duration:
//   units      +1h  -30m  +1d2h  -1y2mo3d4h5m6s     y, mo, d, h, m, s in this order, each at most once
//   clock      +0:59:30  -12:00:00                  exactly H:MM:SS or HH:MM:SS
// Each part of the mask is at most 99 (years 9999). Seconds, minutes and hours past their range carry
// upward (+150m is 2 h 30 min, +100h is 4 d 4 h); days past 99, typed or carried, are refused. Months
// never carry: a month is no fixed number of days, and past 99 they are refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavelora {

// True when text is a mask in its composed form: six signed, zero-padded differences, such as
// +0000+00+00+01+00+00.
bool isComposedMaskText(std::string_view text);

// The composed mask that text means, in either form; empty for anything else. A duration gives each
// non-zero component the duration's sign and each zero one "+", as the change dialog composes it.
std::optional<std::string> parseMaskText(std::string_view text);

// One line naming both forms, for messages that refuse a mask.
inline constexpr const char* MaskFormsHint =
    "a mask is +YYYY+MM+DD+hh+mm+ss (such as +0000+00+00+01+00+00) or a signed duration such as +1h, -30m, "
    "+1d2h, -1y2mo3d4h5m6s or +0:59:30";

}  // namespace kavelora
