// The IPTC dates of a JPEG's APP13 segment.
//
//   Photoshop resources, one after another:
//     "8BIM"  id (2, big-endian)  name (Pascal string: length byte and text, padded to an even size)
//     size (4, big-endian)  data, padded to an even size
//   resource 0x0404 holds the IPTC records:
//     0x1C  record (1)  dataset (1)  size (2, big-endian; the top bit set means a longer form)  data
//   record 2 dataset 55 DateCreated "YYYYMMDD", 60 TimeCreated "HHMMSS+hhmm",
//            dataset 62 DigitalCreationDate, 63 DigitalCreationTime (the same forms)
#include <optional>
#include <string>

#include "metadata/containers.h"
#include "metadata/quicktime_dates.h"
#include "metadata/xmp_dates.h"

namespace kavelora {

namespace {

constexpr int MaxResources = 4096;
constexpr int MaxRecords = 65536;

struct IptcValue {
    std::uint64_t offset = 0;
    std::string text;
};

bool digits(const std::string& t, std::size_t n) {
    if (t.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// A date (and time, when there is one) as slots that move with the shown field.
void addPair(const std::optional<IptcValue>& date, const std::optional<IptcValue>& time, int field, PhotoMetadata& meta) {
    if (!date || !digits(date->text, 8)) return;
    const bool haveTime = time && digits(time->text, 6);
    std::string stamp = date->text.substr(0, 4) + ":" + date->text.substr(4, 2) + ":" + date->text.substr(6, 2) + " ";
    stamp += haveTime ? time->text.substr(0, 2) + ":" + time->text.substr(2, 2) + ":" + time->text.substr(4, 2) : "00:00:00";
    const auto own = timestampSeconds(stamp);
    const auto shown = shownSeconds(meta, field);
    if (!own || !shown) return;
    const std::int64_t skew = *shown - *own;
    if (skew < INT32_MIN || skew > INT32_MAX) return;
    DateSlot slot;
    slot.field = field;
    slot.encoding = DateEncoding::IptcDate;
    slot.offset = static_cast<std::int64_t>(date->offset);
    slot.size = 8;
    slot.old = date->text.substr(0, 8);
    slot.zoneSeconds = static_cast<std::int32_t>(skew);
    meta.dateSlots.push_back(slot);
    if (!haveTime) return;
    slot.encoding = DateEncoding::IptcTime;
    slot.offset = static_cast<std::int64_t>(time->offset);
    slot.size = 6;
    slot.old = time->text.substr(0, 6);
    meta.dateSlots.push_back(slot);
}

}  // namespace

void addIptcSlots(ByteSource& src, std::uint64_t at, std::uint32_t size, PhotoMetadata& meta) {
    const std::uint64_t end = std::min<std::uint64_t>(at + size, src.size());
    std::uint64_t pos = at;
    for (int n = 0; n < MaxResources && pos + 12 <= end; ++n) {
        const auto sig = src.exactly(pos, 4);
        const auto id = src.be16(pos + 4);
        const auto nameLength = src.exactly(pos + 6, 1);
        if (!sig || !id || !nameLength || std::string_view(reinterpret_cast<const char*>(sig->data()), 4) != "8BIM") return;
        const std::uint64_t nameBytes = (1 + std::uint64_t{(*nameLength)[0]} + 1) & ~std::uint64_t{1};
        const auto dataSize = src.be32(pos + 6 + nameBytes);
        const std::uint64_t data = pos + 6 + nameBytes + 4;
        if (!dataSize || data > end || *dataSize > end - data) return;
        if (*id == 0x0404) {
            std::optional<IptcValue> date, time, digitalDate, digitalTime;
            std::uint64_t r = data;
            const std::uint64_t recordsEnd = data + *dataSize;
            for (int k = 0; k < MaxRecords && r + 5 <= recordsEnd; ++k) {
                const auto head = src.exactly(r, 5);
                if (!head || (*head)[0] != 0x1C || ((*head)[3] & 0x80)) break;
                const std::uint32_t length = std::uint32_t{(*head)[3]} << 8 | (*head)[4];
                if (length > recordsEnd - r - 5) break;
                if ((*head)[1] == 2 && length >= 6 && length <= 16) {
                    const Bytes v = src.at(r + 5, length);
                    IptcValue value{r + 5, std::string(reinterpret_cast<const char*>(v.data()), v.size())};
                    switch ((*head)[2]) {
                    case 55: if (!date) date = value; break;
                    case 60: if (!time) time = value; break;
                    case 62: if (!digitalDate) digitalDate = value; break;
                    case 63: if (!digitalTime) digitalTime = value; break;
                    default: break;
                    }
                }
                r += 5 + length;
            }
            addPair(date, time, ExifOriginal, meta);
            addPair(digitalDate, digitalTime, ExifDigitized, meta);
            return;
        }
        pos = data + *dataSize + (*dataSize & 1);
    }
}

}  // namespace kavelora
