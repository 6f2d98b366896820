// applyShift on arbitrary timestamp and mask texts: outside set mode a timestamp that is no real moment
// comes back unchanged; otherwise the result has the timestamp's layout, and outside set mode every
// component lies in its range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "metadata/timestamps.h"

using namespace kavelora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // First byte: the change target (0..3) and where the input splits into timestamp and mask.
    const int target = data[0] & 3;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t cut = rest.size() < 19 ? rest.size() / 2 : (data[0] >> 2) % 2 == 0 ? 19 : 20;
    if (cut > rest.size()) cut = rest.size();
    const std::string timestamp = rest.substr(0, cut);
    const std::string mask = rest.substr(cut);

    const std::string result = applyShift(timestamp, mask, target);
    // Outside set mode a timestamp that names no real moment is never moved: it comes back as it is.
    if (target != 3 && !isRealTimestamp(timestamp)) {
        FUZZ_CHECK(result == (timestamp.size() > 19 ? timestamp.substr(timestamp.size() - 19) : timestamp));
        return 0;
    }
    FUZZ_CHECK(isTimestampLayout(result));
    if (target != 3) {
        const int month = twoDigits(result, 5), day = twoDigits(result, 8);
        FUZZ_CHECK(month >= 1 && month <= 12);
        FUZZ_CHECK(day >= 1 && day <= 31);
        FUZZ_CHECK(twoDigits(result, 11) <= 23 && twoDigits(result, 14) <= 59 && twoDigits(result, 17) <= 59);
    }
    // A result is a real date: shifting it by the blank mask gives it back. (Year 9999 is left out:
    // the year is held at 9999 after the days are counted, so 10000-02-29 is shown as 9999:02:29.)
    if (target != 3 && result.compare(0, 4, "9999") != 0)
        FUZZ_CHECK(applyShift(result, "    :  :     :  :  ", target) == result);
    return 0;
}
