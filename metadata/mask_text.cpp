/*
 * Turns a typed change mask into the composed 20-character form. parseMaskText passes composed
 * text through unchanged. Otherwise it removes the sign and reads the body as a clock or as units
 * into six components. It then carries seconds into minutes, hours and days, refuses more than 99
 * days, and writes each component with appendComponent.
 */
#include "metadata/mask_text.h"

#include <array>

namespace kavelora {

namespace {

enum Component { Year, Month, Day, Hour, Minute, Second, ComponentCount };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to maxDigits decimal digits at text[at]; false when there is none or more follow.
bool readNumber(std::string_view text, std::size_t& at, std::size_t maxDigits, long& value) {
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && isDigit(text[at])) {
        // A digit beyond maxDigits fails the read instead of truncating the number.
        if (at - start == maxDigits) return false;
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    return at > start;
}

// "1y2mo3d4h5m6s": units in falling order, each at most once.
bool readUnits(std::string_view text, std::array<long, ComponentCount>& v) {
    std::size_t at = 0;
    int next = Year;  // the smallest component still allowed
    while (at < text.size()) {
        long n = 0;
        // A number must be followed by a unit letter, so "+5" is refused.
        if (!readNumber(text, at, 9, n) || at == text.size()) return false;
        int unit;
        switch (text[at]) {
        case 'y': unit = Year; break;
        case 'd': unit = Day; break;
        case 'h': unit = Hour; break;
        case 's': unit = Second; break;
        case 'm':
            // "mo" is a month and a bare "m" a minute; ++at skips the 'o'.
            unit = at + 1 < text.size() && text[at + 1] == 'o' ? Month : Minute;
            if (unit == Month) ++at;
            break;
        default: return false;
        }
        ++at;
        // Hours, minutes and seconds may run past their range: they carry upward later.
        if (unit < next || n > (unit == Year ? 9999 : unit <= Day ? 99 : 999999999)) return false;
        v[static_cast<std::size_t>(unit)] = n;
        next = unit + 1;
    }
    return next != Year;
}

// "H:MM:SS" or "HH:MM:SS".
bool readClock(std::string_view text, std::array<long, ComponentCount>& v) {
    if (text.size() != 7 && text.size() != 8) return false;
    // h is 1 or 2, and the colons sit at h and h+3; for "0:59:30", h is 1 and the colons are at 1
    // and 4.
    const std::size_t h = text.size() - 6;  // digits of the hour
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool colon = i == h || i == h + 3;
        if (colon ? text[i] != ':' : !isDigit(text[i])) return false;
    }
    auto two = [&](std::size_t at) { return (text[at] - '0') * 10L + (text[at + 1] - '0'); };
    v[Hour] = h == 1 ? text[0] - '0' : two(0);
    v[Minute] = two(h + 1);
    v[Second] = two(h + 4);
    // The hour is left unchecked and carried later: "30:00:00" becomes 1 day 6 hours.
    return v[Minute] <= 59 && v[Second] <= 59;
}

void appendComponent(std::string& out, char sign, long value, int width) {
    // A zero component always gets '+', whatever the sign.
    out += value == 0 ? '+' : sign;
    std::string digits = std::to_string(value);
    // The checks and carries keep every value within its width, so this count never goes negative.
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

}  // namespace

bool isComposedMaskText(std::string_view text) {
    if (text.size() != 20) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool signPos = i == 0 || i == 5 || i == 8 || i == 11 || i == 14 || i == 17;
        const char c = text[i];
        if (signPos ? (c != '+' && c != '-') : !isDigit(c)) return false;
    }
    return true;
}

std::optional<std::string> parseMaskText(std::string_view text) {
    if (isComposedMaskText(text)) return std::string(text);
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    const char sign = text[0];
    const std::string_view body = text.substr(1);
    std::array<long, ComponentCount> v{};
    // Any colon selects the clock form.
    const bool clock = body.find(':') != std::string_view::npos;
    if (!(clock ? readClock(body, v) : readUnits(body, v))) return std::nullopt;

    // Seconds carry first so that their minutes join the hour carry; for "+150m", minute 150
    // becomes 2 hours and 30 minutes.
    v[Minute] += v[Second] / 60;
    v[Second] %= 60;
    v[Hour] += v[Minute] / 60;
    v[Minute] %= 60;
    v[Day] += v[Hour] / 24;
    v[Hour] %= 24;
    // Days are limited after the carry: "+2400h" gives 100 days and is refused.
    if (v[Day] > 99) return std::nullopt;

    std::string mask;
    mask.reserve(20);
    // For "-1h", this writes "+0000+00+00-01+00+00".
    for (int c = Year; c < ComponentCount; ++c) appendComponent(mask, sign, v[static_cast<std::size_t>(c)], c == Year ? 4 : 2);
    return mask;
}

}  // namespace kavelora
