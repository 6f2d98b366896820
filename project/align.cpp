#include "project/align.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "metadata/timestamps.h"
#include "project/sets.h"

namespace kavelora {

namespace {

// A timestamp's six components, valid ones only: month 1..12, day within its month, and so on.
struct Civil {
    long Y = 0, M = 0, D = 0, h = 0, m = 0, s = 0;
};

constexpr long long DaySeconds = 86400;

long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 0000-03-01 of a date of the proleptic Gregorian calendar. Works for any day number d of
// month m, also past the month's end: the days simply run on, as applyShift's day loop does.
long long daysFromCivil(long y, long m, long d) {
    y -= m <= 2;
    const long long era = floorDiv(y, 400);
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

Civil civilFromSeconds(long long t) {
    long long z = floorDiv(t, DaySeconds);
    const long long sod = t - z * DaySeconds;
    const long long era = floorDiv(z, 146097);
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    Civil c;
    c.D = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
    c.M = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
    c.Y = static_cast<long>(yoe + era * 400 + (c.M <= 2));
    c.h = static_cast<long>(sod / 3600);
    c.m = static_cast<long>(sod % 3600 / 60);
    c.s = static_cast<long>(sod % 60);
    return c;
}

long long timeOfDay(const Civil& c) { return c.h * 3600LL + c.m * 60LL + c.s; }
long long seconds(const Civil& c) { return daysFromCivil(c.Y, c.M, c.D) * DaySeconds + timeOfDay(c); }

std::string_view lastNineteen(std::string_view t) { return t.size() > 19 ? t.substr(t.size() - 19) : t; }

// Strict reading: "YYYY:MM:DD HH:MM:SS" with every digit in place and every component in its range.
std::optional<Civil> parseTimestamp(std::string_view text) {
    const std::string_view t = lastNineteen(text);
    if (t.size() != 19) return std::nullopt;
    for (std::size_t i = 0; i < 19; ++i) {
        const char want = i == 4 || i == 7 || i == 13 || i == 16 ? ':' : (i == 10 ? ' ' : '0');
        if (want == '0' ? (t[i] < '0' || t[i] > '9') : t[i] != want) return std::nullopt;
    }
    Civil c;
    c.Y = readNumberPiece(t, 1, 4);
    c.M = readNumberPiece(t, 6, 2);
    c.D = readNumberPiece(t, 9, 2);
    c.h = readNumberPiece(t, 12, 2);
    c.m = readNumberPiece(t, 15, 2);
    c.s = readNumberPiece(t, 18, 2);
    if (c.M < 1 || c.M > 12 || c.D < 1 || c.D > daysInMonth(c.M, c.Y) || c.h > 23 || c.m > 59 || c.s > 59)
        return std::nullopt;
    return c;
}

std::string formatTimestamp(const Civil& c) {
    return padNumber(c.Y, 4) + ":" + padNumber(c.M, 2) + ":" + padNumber(c.D, 2) + " " + padNumber(c.h, 2) + ":" +
           padNumber(c.m, 2) + ":" + padNumber(c.s, 2);
}

// The first and last moment applyShift can give: years are limited to 0..9999.
const long long FirstSecond = daysFromCivil(0, 1, 1) * DaySeconds;
const long long LastSecond = daysFromCivil(9999, 12, 31) * DaySeconds + DaySeconds - 1;

std::optional<std::string> timestampAt(long long t) {
    if (t < FirstSecond || t > LastSecond) return std::nullopt;
    return formatTimestamp(civilFromSeconds(t));
}

bool maskChangesSomething(std::string_view mask) {
    for (const TextPiece& piece : MaskPieces)
        if (readNumberPiece(mask, piece.first, piece.length) != 0) return true;
    return false;
}

int setOf(const ProjectEntry& e) { return entrySetNumber(e); }

const std::string& setMaskOf(const Project& p, int set) { return p.SetShift[static_cast<std::size_t>(set)]; }

// a * b / c rounded to the nearest whole number, halves away from zero, without overflow for any
// pair of second counts of the years 0..9999.
long long mulDivRound(long long a, long long b, long long c) {
    __int128 num = static_cast<__int128>(a) * b;
    if (c < 0) {
        num = -num;
        c = -c;
    }
    const __int128 half = c / 2;
    const __int128 q = num >= 0 ? (num + half) / c : -((-num + half) / c);
    return static_cast<long long>(q);
}

AlignResult failure(AlignError e) {
    AlignResult r;
    r.error = e;
    return r;
}

bool inRange(const Project& p, int i) { return i >= 0 && i < p.EntryCount(); }

}  // namespace

std::optional<std::string> alignmentMask(std::string_view from, std::string_view to) {
    const auto a = parseTimestamp(from);
    const auto b = parseTimestamp(to);
    if (!a || !b) return std::nullopt;
    const long long diff = seconds(*b) - seconds(*a);
    const char sign = diff < 0 ? '-' : '+';
    long long rest = std::llabs(diff);
    long long months = 0;
    if (rest >= 100 * DaySeconds) {
        // applyShift adds years and months to the month first and then lets the day (the old day plus
        // the day difference) run on through the months from there. So pick the month k nearest to the
        // target from which the remaining difference keeps the sign of the whole: it is then less than
        // about two months, well within 99 days, and every piece of the mask has the same sign.
        auto remaining = [&](long long k) {
            const long long y = floorDiv(k, 12);
            const long long mo = k - y * 12 + 1;
            return seconds(*b) - ((daysFromCivil(static_cast<long>(y), static_cast<long>(mo), 1) + a->D - 1) * DaySeconds +
                                  timeOfDay(*a));
        };
        long long k = b->Y * 12LL + b->M - 1;
        if (diff > 0)
            while (remaining(k) < 0) --k;
        else
            while (remaining(k) > 0) ++k;
        months = std::llabs(k - (a->Y * 12LL + a->M - 1));
        rest = std::llabs(remaining(k));
    }
    // A difference of zero carries "+", as the change dialog writes it.
    const auto piece = [&](long long v, int width) {
        return std::string(1, v == 0 ? '+' : sign) + padNumber(static_cast<long>(v), width);
    };
    std::string mask = piece(months / 12, 4) + piece(months % 12, 2) + piece(rest / DaySeconds, 2) +
                       piece(rest % DaySeconds / 3600, 2) + piece(rest % 3600 / 60, 2) + piece(rest % 60, 2);
    // The year limit of applyShift can still stand in the way at the calendar's ends.
    if (applyShift(from, mask, 0) != lastNineteen(to)) return std::nullopt;
    return mask;
}

std::string alignErrorText(AlignError error) {
    switch (error) {
    case AlignError::None: return {};
    case AlignError::OutOfRange: return "line number outside the project";
    case AlignError::SameSet: return "the two lines of a pair must lie in different sets";
    case AlignError::NoSet: return "a line has no set number";
    case AlignError::NoDate: return "a line has no valid date";
    case AlignError::SameMoment: return "the two pairs were taken at the same moment";
    case AlignError::NotSameSets: return "the two pairs do not lie between the same two sets";
    case AlignError::NoMask: return "no mask reaches that time within the years 0 to 9999";
    case AlignError::Selection: return "select two lines, or four for two pairs";
    }
    return {};
}

std::string correctedWith(const ProjectEntry& e, std::string_view ownMask, std::string_view setMask) {
    return applyShift(applyShift(lastNineteen(e.ProjectDate), ownMask, 0), setMask, 0);
}

AlignResult alignFromPair(const Project& p, int ref, int line) {
    if (!inRange(p, ref) || !inRange(p, line)) return failure(AlignError::OutOfRange);
    const ProjectEntry& r = p.ProjectTable[static_cast<std::size_t>(ref)];
    const ProjectEntry& l = p.ProjectTable[static_cast<std::size_t>(line)];
    const int refSet = setOf(r), set = setOf(l);
    if (refSet == 0 || set == 0) return failure(AlignError::NoSet);
    if (refSet == set) return failure(AlignError::SameSet);
    if (!parseTimestamp(r.ProjectDate) || !parseTimestamp(l.ProjectDate)) return failure(AlignError::NoDate);
    const std::string target = correctedWith(r, r.ProjectShift, setMaskOf(p, refSet));
    const std::string before = applyShift(lastNineteen(l.ProjectDate), l.ProjectShift, 0);
    const auto mask = alignmentMask(before, target);
    if (!mask) return failure(AlignError::NoMask);
    AlignResult result;
    result.set = set;
    result.referenceSet = refSet;
    result.setMask = *mask;
    return result;
}

AlignResult alignFromTwoPairs(const Project& p, int ref1, int line1, int ref2, int line2) {
    for (int i : {ref1, line1, ref2, line2})
        if (!inRange(p, i)) return failure(AlignError::OutOfRange);
    const auto& t = p.ProjectTable;
    const ProjectEntry &r1 = t[std::size_t(ref1)], &l1 = t[std::size_t(line1)];
    const ProjectEntry &r2 = t[std::size_t(ref2)], &l2 = t[std::size_t(line2)];
    const int refSet = setOf(r1), set = setOf(l1);
    if (refSet == 0 || set == 0 || setOf(r2) == 0 || setOf(l2) == 0) return failure(AlignError::NoSet);
    if (refSet == set || setOf(r2) == setOf(l2)) return failure(AlignError::SameSet);
    if (setOf(r2) != refSet || setOf(l2) != set) return failure(AlignError::NotSameSets);
    for (const ProjectEntry* e : {&r1, &l1, &r2, &l2})
        if (!parseTimestamp(e->ProjectDate)) return failure(AlignError::NoDate);

    // Original times of the aligned set's lines, corrected times of the references.
    const long long o1 = *timestampSeconds(l1.ProjectDate), o2 = *timestampSeconds(l2.ProjectDate);
    if (o1 == o2) return failure(AlignError::SameMoment);
    const std::string c1 = correctedWith(r1, r1.ProjectShift, setMaskOf(p, refSet));
    const std::string c2 = correctedWith(r2, r2.ProjectShift, setMaskOf(p, refSet));
    const auto setMask = alignmentMask(l1.ProjectDate, c1);
    const auto c2s = timestampSeconds(c2);
    if (!setMask || !c2s) return failure(AlignError::NoMask);

    // Corrected time as a straight line over the original time, through both pairs: the first
    // pair's offset plus an extra correction that grows linearly from zero at the first pair.
    const long long offset = *timestampSeconds(c1) - o1;
    const long long extraAtSecond = *c2s - o2 - offset;

    AlignResult result;
    result.set = set;
    result.referenceSet = refSet;
    result.setMask = *setMask;
    for (int i = 0; i < p.EntryCount(); ++i) {
        const ProjectEntry& e = t[std::size_t(i)];
        if (setOf(e) != set) continue;
        const auto o = timestampSeconds(e.ProjectDate);
        if (!o) continue;  // no date to correct: its own mask stays
        const long long extra = mulDivRound(extraAtSecond, *o - o1, o2 - o1);
        const long long target = *o + offset + extra;
        // The own mask acts before the set's mask. With a mask of days and times the set's mask adds
        // a fixed number of seconds and y = o + extra lands at once. A mask with months adds calendar
        // months, whose lengths around y differ from those around o: move y by what is still missing
        // until it lands. Calendar months skip a few days (the 29th to 31st after a shorter month);
        // a target there cannot be reached and the nearest time that can is taken.
        long long y = *o + extra, best = y, bestMiss = -1;
        for (int round = 0; round < 8; ++round) {
            const auto at = timestampAt(y);
            const auto got = at ? timestampSeconds(applyShift(*at, *setMask, 0)) : std::nullopt;
            if (!got) break;
            const long long miss = target - *got;
            if (bestMiss < 0 || std::llabs(miss) < bestMiss) {
                best = y;
                bestMiss = std::llabs(miss);
            }
            if (miss == 0) break;
            y += miss;
        }
        const auto at = timestampAt(best);
        const auto own = at && bestMiss >= 0 ? alignmentMask(e.ProjectDate, *at) : std::nullopt;
        if (!own) return failure(AlignError::NoMask);
        if (maskChangesSomething(e.ProjectShift)) ++result.replacedOwnMasks;
        result.ownMasks.push_back({i, *own});
    }
    return result;
}

AlignResult alignSelection(const Project& p, std::vector<int> selected) { return alignSelection(p, std::move(selected), 0); }

AlignResult alignSelection(const Project& p, std::vector<int> selected, int referenceSet) {
    std::sort(selected.begin(), selected.end());
    if (selected.size() != 2 && selected.size() != 4) return failure(AlignError::Selection);
    for (int i : selected)
        if (!inRange(p, i)) return failure(AlignError::OutOfRange);
    const int upperSet = setOf(p.ProjectTable[std::size_t(selected[0])]);
    bool chosenIsThere = false;
    for (int i : selected) chosenIsThere = chosenIsThere || (referenceSet != 0 && setOf(p.ProjectTable[std::size_t(i)]) == referenceSet);
    const int refSet = chosenIsThere ? referenceSet : upperSet;
    // In each pair the line of the reference set is the reference, whichever of the two stands above.
    auto ordered = [&](int upper, int lower) {
        return setOf(p.ProjectTable[std::size_t(lower)]) == refSet ? std::pair{lower, upper} : std::pair{upper, lower};
    };
    if (selected.size() == 2) {
        const auto [ref, line] = ordered(selected[0], selected[1]);
        return alignFromPair(p, ref, line);
    }
    const auto [ref1, line1] = ordered(selected[0], selected[1]);
    const auto [ref2, line2] = ordered(selected[2], selected[3]);
    return alignFromTwoPairs(p, ref1, line1, ref2, line2);
}

void applyOwnMasks(Project& p, const AlignResult& r) {
    for (const OwnMaskChange& c : r.ownMasks)
        if (c.index >= 0 && c.index < p.EntryCount()) p.ProjectTable[std::size_t(c.index)].ProjectShift = c.mask;
}

GpsAlignment alignToGps(const Project& p, int set, const std::function<std::string(const ProjectEntry&)>& gpsUtcOf,
                        const std::function<std::int32_t(std::int64_t)>& zoneAt) {
    GpsAlignment out;
    std::vector<std::int64_t> errors;
    int first = -1;
    for (int i = 0; i < p.EntryCount(); ++i) {
        const ProjectEntry& e = p.ProjectTable[static_cast<std::size_t>(i)];
        if (entrySetNumber(e) != set) continue;
        const auto shown = timestampSeconds(correctedTimestamp(p, i));
        if (!shown) continue;
        const std::string gps = gpsUtcOf(e);
        const auto utc = timestampSeconds(gps);
        if (!utc) continue;
        errors.push_back(*shown - (*utc + zoneAt(*utc)));
        if (first < 0) first = i;
    }
    out.photos = static_cast<int>(errors.size());
    if (errors.empty()) return out;
    std::sort(errors.begin(), errors.end());
    const std::size_t n = errors.size();
    // The mean of the middle two, rounded half away from zero, from their sum so nothing is lost.
    const std::int64_t sum = n % 2 ? 2 * errors[n / 2] : errors[n / 2 - 1] + errors[n / 2];
    out.medianError = sum >= 0 ? (sum + 1) / 2 : -((-sum + 1) / 2);
    out.spread = errors.back() - errors.front();

    // The mask that carries one entry from its own corrected time to that time less the error.
    const ProjectEntry& e = p.ProjectTable[static_cast<std::size_t>(first)];
    std::string_view stored = e.ProjectDate;
    if (stored.size() > 19) stored = stored.substr(stored.size() - 19);
    const std::string own = applyShift(stored, e.ProjectShift);
    const auto shown = timestampSeconds(correctedTimestamp(p, first));
    const std::string to = timestampText(*shown - out.medianError);
    if (const auto mask = alignmentMask(own, to)) out.setMask = *mask;
    return out;
}

}  // namespace kavelora
