#include "metadata/timestamps.h"

#include <cstdint>
#include <cstdlib>

namespace kavelora {

namespace {

// Floor division and the matching remainder in 0..unit-1: carries a component into the next one.
void carry(long& value, long& next, long unit) {
    long k = value / unit;
    if (value % unit < 0) --k;
    value -= k * unit;
    next += k;
}

long limitYear(long y) { return y < 0 ? 0 : (y > 9999 ? 9999 : y); }

}  // namespace

std::string padNumber(long value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

int daysInMonth(long month, long year) {
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default: return 30;
    }
}

long readNumberPiece(std::string_view text, int first, int length) {
    if (first < 1 || length <= 0 || static_cast<std::size_t>(first) > text.size()) return 0;
    std::string_view piece = text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(length));
    std::size_t i = 0;
    while (i < piece.size() && piece[i] == ' ') ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
    long value = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        if (value < 100000000L) value = value * 10 + (piece[i] - '0');
    }
    return negative ? -value : value;
}

bool isRealTimestamp(std::string_view t) {
    if (t.size() > 19) t = t.substr(t.size() - 19);
    if (t.size() != 19) return false;
    for (const TextPiece& p : TimestampPieces)
        for (int k = 0; k < p.length; ++k)
            if (t[static_cast<std::size_t>(p.first - 1 + k)] < '0' || t[static_cast<std::size_t>(p.first - 1 + k)] > '9')
                return false;
    if (t[4] != ':' || t[7] != ':' || t[10] != ' ' || t[13] != ':' || t[16] != ':') return false;
    // Every field within its range, the day within its month: 2024:02:30 or 25:00:00 names no moment,
    // and moving it would invent one.
    const long year = readNumberPiece(t, 1, 4), month = readNumberPiece(t, 6, 2), day = readNumberPiece(t, 9, 2);
    const long hour = readNumberPiece(t, 12, 2), minute = readNumberPiece(t, 15, 2), second = readNumberPiece(t, 18, 2);
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
    static constexpr int Days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && !leap ? 28 : Days[month - 1]);
}

std::string applyShift(std::string_view timestamp, std::string_view mask, int changeTarget) {
    if (timestamp.size() > 19) timestamp = timestamp.substr(timestamp.size() - 19);
    // A missing, blank or zero date names no moment: moving it would invent one.
    if (changeTarget != 3 && !isRealTimestamp(timestamp)) return std::string(timestamp);
    long v[6], d[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = readNumberPiece(timestamp, TimestampPieces[i].first, TimestampPieces[i].length);
        d[i] = readNumberPiece(mask, MaskPieces[i].first, MaskPieces[i].length);
    }
    d[5] = static_cast<std::int16_t>(d[5]);
    long Y = v[0] + d[0], M = v[1] + d[1], D = v[2] + d[2];
    long h = v[3] + d[3], m = v[4] + d[4], s = v[5] + d[5];

    carry(s, m, 60);
    carry(m, h, 60);
    carry(h, D, 24);

    if (M < 0) {
        const long r = (-M) % 12;
        Y -= (-M - r) / 12 + 1;
        M = 12 - r;
    } else if (M > 12) {
        const long r = M % 12;
        Y += (M - r) / 12;
        M = r;
    }
    // A month of 0 is December of the year before, except while a set's mask is shown on the zero
    // timestamp, where months are differences and 0 must stay 0.
    if (M == 0 && changeTarget != 3) {
        M = 12;
        --Y;
    }
    if (changeTarget != 3) {
        if (Y > 9999) return "9999:12:31 23:59:59";
        if (Y < 0) return "0000:01:01 00:00:00";
    }
    Y = limitYear(Y);

    if (changeTarget != 3) {
        bool changed = true;
        while (changed) {
            changed = false;
            if (D > daysInMonth(M, Y)) {
                D -= daysInMonth(M, Y);
                if (++M == 13) {
                    M = 1;
                    ++Y;
                }
                changed = true;
            }
            if (D < 1) {
                if (--M == 0) {
                    M = 12;
                    --Y;
                }
                D += daysInMonth(M, Y);
                changed = true;
            }
        }
    }
    if (changeTarget != 3) {
        if (Y > 9999) return "9999:12:31 23:59:59";
        if (Y < 0) return "0000:01:01 00:00:00";
    }
    Y = limitYear(Y);

    // Only the day of a set's mask can leave its two digits (a day difference near 99 with a carry
    // of hours); it is shown as 99 so the text keeps its fixed layout.
    const long day = std::labs(D) > 99 ? 99 : std::labs(D);
    return padNumber(Y, 4) + ":" + padNumber(std::labs(M), 2) + ":" + padNumber(day, 2) + " " + padNumber(h, 2) +
           ":" + padNumber(m, 2) + ":" + padNumber(s, 2);
}

}  // namespace kavelora
