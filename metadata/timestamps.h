// Timestamps (YYYY:MM:DD HH:MM:SS) and change masks as fixed-layout text, and their arithmetic.
#pragma once

#include <string>
#include <string_view>

namespace kavelora {

// Where the six components (year, month, day, hour, minute, second) stand, as 1-based character
// positions and lengths: in a timestamp, and in a mask, whose pieces include the sign in front.
struct TextPiece {
    int first;
    int length;
};
inline constexpr TextPiece TimestampPieces[6] = {{1, 4}, {6, 2}, {9, 2}, {12, 2}, {15, 2}, {18, 2}};
inline constexpr TextPiece MaskPieces[6] = {{1, 5}, {6, 3}, {9, 3}, {12, 3}, {15, 3}, {18, 3}};

// Decimal digits of value, zero-padded on the left to width characters.
std::string padNumber(long value, int width);

// Days of a month of the Gregorian calendar; 30 for a month outside 1..12.
int daysInMonth(long month, long year);

// Reads a number from the piece of text at 1-based character position first, length characters long
// (as far as the text goes): leading blanks skipped, an optional sign, then digits; no digits reads 0.
long readNumberPiece(std::string_view text, int first, int length);

// Applies a change mask (blank or composed form) to a timestamp (the last 19 characters of a stored
// form are taken when 20 are given) and returns the new 19-character timestamp. changeTarget 3 (a set's
// mask being composed) leaves months and days unnormalised.
// True for a timestamp that names a real moment: digits and separators where the layout has them, a month of 1 to 12
// and a day of 1 to 31 (the last 19 characters are taken when 20 are given). A missing, blank or
// all-zero date is none, and no operation moves it.
bool isRealTimestamp(std::string_view timestamp);

// A timestamp that is no real moment comes back as it is, outside the composition of a set's mask.
// Arithmetic that would leave the years 0 to 9999 stops at their ends (0000:01:01 00:00:00 and
// 9999:12:31 23:59:59), outside the composition of a set's mask.
std::string applyShift(std::string_view timestamp, std::string_view mask, int changeTarget = 0);

}  // namespace kavelora
