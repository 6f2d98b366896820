// Aligning one set of the project on another from photos both cameras took at the same moment, and
// correcting a camera's clock drift from two such pairs. Everything here computes masks; nothing
// changes until the caller applies the result (applyOwnMasks, then applySetMask), so that a dialog
// can show the mask first.
#pragma once

#include "metadata/quicktime_dates.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/project.h"

namespace kavelora {

// The composed mask that moves timestamp `from` onto timestamp `to` with the ordinary arithmetic of
// applyShift, so that applyShift(from, mask) == to to the second. Days, hours, minutes and seconds are
// carried upward (seconds and minutes below 60, hours below 24); every piece that is not zero
// carries the sign of the difference, a zero piece "+". Where the days would pass 99, whole years and months come first and the days, hours,
// minutes and seconds that remain fill up the rest; such a mask moves other timestamps by calendar
// months. Nothing when either text is not a valid timestamp of the years 0..9999 (a stored form of 20
// characters is taken as its last 19).
std::optional<std::string> alignmentMask(std::string_view from, std::string_view to);

// Seconds of a valid timestamp on one scale (timestampSeconds, shared with the clip dates): only their
// differences matter here.

enum class AlignError {
    None,
    OutOfRange,     // a line number outside the project
    SameSet,        // a pair whose two lines lie in one set
    NoSet,          // a line without a readable set number
    NoDate,         // a line whose original or corrected date is missing or not a valid timestamp
    SameMoment,     // the two pairs' lines of the set being aligned were taken at the same moment
    NotSameSets,    // the two pairs do not lie between the same two sets
    NoMask,         // no mask reaches the reference time (years beyond 0..9999)
    Selection,      // neither two nor four lines selected
};

// English text of an error, for the command-line tool.
std::string alignErrorText(AlignError error);

// What an alignment would do: the set that gets a new mask, that mask, and (for a drift correction)
// the new own mask of each entry of that set, by 0-based index.
struct OwnMaskChange {
    int index = 0;
    std::string mask;
};
struct AlignResult {
    AlignError error = AlignError::None;
    int set = 0;                        // 1..15: the set being aligned
    int referenceSet = 0;               // 1..15: the set that keeps its times
    std::string setMask;
    std::vector<OwnMaskChange> ownMasks;  // empty for a single pair
    int replacedOwnMasks = 0;           // entries whose earlier own mask changed something
    bool ok() const { return error == AlignError::None; }
};

// One pair (0-based indexes): the set of `line` gets the mask that makes line's corrected time equal
// ref's corrected time; own masks stay as they are.
AlignResult alignFromPair(const Project& p, int ref, int line);

// Two pairs between the same two sets (0-based indexes; ref1 and ref2 in the reference set). The set
// of line1 and line2 gets the first pair's offset as its mask, and every entry of that set gets an
// own mask: the extra correction found at the second pair, taken linearly over the entries' original
// times through zero at the first pair, rounded to whole seconds. So the corrected times of the set
// lie on the straight line through both pairs: both pairs agree to the second, every other entry
// within half a second. Own masks being replaced play no part. Entries without a valid original date
// keep their own mask.
AlignResult alignFromTwoPairs(const Project& p, int ref1, int line1, int ref2, int line2);

// The window's choice: two selected lines (0-based, any order) are one pair, the upper line's set the
// reference; four are two pairs, the two upper lines the first pair and the two lower the second,
// the upper line's set the reference, each pair one line of each set.
AlignResult alignSelection(const Project& p, std::vector<int> selected);
// The same with the reference set chosen by the user: referenceSet, when it is the set of one of the
// lines, keeps its times and the other set moves; any other value means the upper line's set.
AlignResult alignSelection(const Project& p, std::vector<int> selected, int referenceSet);

// Puts the own masks of a result into the project. The caller then gives the set its mask and
// rewrites the set's lines as a set shift does (applySetMask), after the user has seen the mask.
void applyOwnMasks(Project& p, const AlignResult& r);

// The corrected timestamp of entry `index` (own mask, then its set's mask, ordinary arithmetic), as
// the lines and the export show it; `ownMask` and `setMask` stand in for the project's when given.
std::string correctedWith(const ProjectEntry& e, std::string_view ownMask, std::string_view setMask);

// Aligning a set on GPS time, the one clock of a trip that is never wrong. Over the set's entries whose
// photo has GPS time, each entry's clock error is its corrected date (with the set's current mask) less
// the GPS time on the project's zone; the set gets the mask that cancels the median error (of an even
// count the mean of the middle two), rounded to whole seconds.
struct GpsAlignment {
    int photos = 0;                 // entries with GPS time; 0: nothing to align on
    std::int64_t medianError = 0;   // seconds the set's clock was ahead
    std::int64_t spread = 0;        // largest less smallest error, seconds
    std::string setMask;            // the new mask of the set; empty when none reaches (years 0..9999)
};

// gpsUtcOf gives an entry's GPS time ("YYYY:MM:DD HH:MM:SS", UTC; empty without one); zoneAt the
// project's offset at a UTC moment (seconds since 1970).
GpsAlignment alignToGps(const Project& p, int set, const std::function<std::string(const ProjectEntry&)>& gpsUtcOf,
                        const std::function<std::int32_t(std::int64_t)>& zoneAt);

}  // namespace kavelora
