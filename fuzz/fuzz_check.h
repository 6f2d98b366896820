// What every fuzz target uses to state an invariant: a broken one aborts, which libFuzzer reports
// as a crash together with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

#include <string>
#include <string_view>

#include "core/fileio.h"

// The whole file, or nothing when it cannot be read.
inline std::string readAll(const std::string& path) { return kavelora::readFileBytes(path).value_or(std::string()); }

// YYYY:MM:DD HH:MM:SS: digits everywhere but the separators.
inline bool isTimestampLayout(std::string_view t) {
    if (t.size() != 19) return false;
    for (std::size_t i = 0; i < 19; ++i) {
        const char want = (i == 4 || i == 7 || i == 13 || i == 16) ? ':' : i == 10 ? ' ' : '0';
        if (want == '0' ? (t[i] < '0' || t[i] > '9') : t[i] != want) return false;
    }
    return true;
}

// +YYYY+MM+DD+hh+mm+ss: a sign before every magnitude.
inline bool isComposedMaskLayout(std::string_view m) {
    if (m.size() != 20) return false;
    for (std::size_t i = 0; i < 20; ++i) {
        const bool sign = i == 0 || i == 5 || i == 8 || i == 11 || i == 14 || i == 17;
        if (sign ? (m[i] != '+' && m[i] != '-') : (m[i] < '0' || m[i] > '9')) return false;
    }
    return true;
}

// The number at 0-based index i of a text, two digits.
inline int twoDigits(std::string_view t, std::size_t i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); }
