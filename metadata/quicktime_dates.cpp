#include "metadata/quicktime_dates.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace kavelora {

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back (the usual
// era-of-400-years arithmetic).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool digitsAt(std::string_view t, std::size_t from, std::size_t n, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        if (i >= t.size() || t[i] < '0' || t[i] > '9') return false;
        value = value * 10 + (t[i] - '0');
    }
    return true;
}

std::string twoDigits(int v) { return {char('0' + v / 10), char('0' + v % 10)}; }

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The six numbers of "YYYY?MM?DD?HH?MM?SS" with the given separators, checked to be a real time.
std::optional<std::int64_t> parseLayout(std::string_view t, char dateSep, char middle) {
    if (t.size() < 19 || t[4] != dateSep || t[7] != dateSep || t[10] != middle || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!digitsAt(t, 0, 4, y) || !digitsAt(t, 5, 2, mo) || !digitsAt(t, 8, 2, d) || !digitsAt(t, 11, 2, h) ||
        !digitsAt(t, 14, 2, mi) || !digitsAt(t, 17, 2, s))
        return std::nullopt;
    static constexpr int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] + (mo == 2 && leapYear(y)) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return civilSeconds(y, mo, d, h, mi, s);
}

// The seconds since 1904 a time field holds as read; -1 when the slot holds no time field.
std::int64_t oldFieldSeconds(const DateSlot& slot) {
    if (slot.old.size() != slot.size || (slot.size != 4 && slot.size != 8)) return -1;
    std::uint64_t v = 0;
    for (const char c : slot.old) v = v << 8 | static_cast<unsigned char>(c);
    return v > static_cast<std::uint64_t>(INT64_MAX) ? -1 : static_cast<std::int64_t>(v);
}

}  // namespace

std::int64_t civilSeconds(int year, int month, int day, int hour, int minute, int second) {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

std::string timestampText(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    if (y < 0 || y > 9999) return {};
    const int h = static_cast<int>(rest / 3600), mi = static_cast<int>(rest / 60 % 60), s = static_cast<int>(rest % 60);
    return twoDigits(static_cast<int>(y / 100)) + twoDigits(static_cast<int>(y % 100)) + ':' + twoDigits(int(m)) + ':' +
           twoDigits(int(d)) + ' ' + twoDigits(h) + ':' + twoDigits(mi) + ':' + twoDigits(s);
}

std::optional<std::int64_t> timestampSeconds(std::string_view timestamp) {
    if (timestamp.size() == 20) timestamp.remove_prefix(1);
    if (timestamp.size() != 19) return std::nullopt;
    return parseLayout(timestamp, ':', ' ');
}

std::int32_t machineZoneAt(std::int64_t utcSeconds) {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

std::int64_t machineLocalToUtc(std::int64_t localSeconds) {
    // The instant lies within 14 hours of the local time read as UTC; the offsets in force 14 hours
    // before and after it are the candidates. One that reads back as this local time is a reading of
    // it; of two (the hour passed twice) the larger offset, the earlier instant. Neither (the hour
    // skipped): the offset before the change.
    constexpr std::int64_t Span = 14 * 3600;
    const std::int32_t before = machineZoneAt(localSeconds - Span);
    const std::int32_t after = machineZoneAt(localSeconds + Span);
    const bool beforeFits = machineZoneAt(localSeconds - before) == before;
    const bool afterFits = machineZoneAt(localSeconds - after) == after;
    if (beforeFits && afterFits) return localSeconds - std::max(before, after);
    if (afterFits) return localSeconds - after;
    return localSeconds - before;
}

std::optional<AppleDate> parseAppleDate(std::string_view text) {
    const auto local = parseLayout(text, '-', 'T');
    if (!local) return std::nullopt;
    AppleDate date;
    date.local = *local;
    std::string_view zone = text.substr(19);
    // Fractions of a second some writers add stay as they are.
    if (!zone.empty() && zone[0] == '.') {
        std::size_t i = 1;
        while (i < zone.size() && zone[i] >= '0' && zone[i] <= '9') ++i;
        zone.remove_prefix(i);
    }
    int hh = 0, mm = 0;
    if (zone.empty()) {
        // No zone: the machine's, at that time (taken twice so that the guess settles across a change).
        date.zoneSeconds = static_cast<std::int32_t>(date.local - machineLocalToUtc(date.local));
        date.machineZone = true;
    } else if (zone[0] == 'Z') {
        date.zoneSeconds = 0;
    } else if ((zone[0] == '+' || zone[0] == '-') && digitsAt(zone, 1, 2, hh) &&
               (digitsAt(zone, 3, 2, mm) || (zone.size() > 3 && zone[3] == ':' && digitsAt(zone, 4, 2, mm))) &&
               hh <= 23 && mm <= 59) {
        date.zoneSeconds = (zone[0] == '-' ? -1 : 1) * (hh * 3600 + mm * 60);
    } else {
        return std::nullopt;
    }
    return date;
}

void showClipOnZone(PhotoMetadata& meta, std::int32_t zone) {
    if (meta.type != FileType::QuickTime || !meta.clip.present || meta.clip.appleText || !meta.has(ExifOriginal))
        return;
    const std::string text = timestampText(meta.clip.utc + zone);
    if (text.empty()) return;
    const std::int32_t change = zone - meta.clip.zone;
    meta.clip.zone = zone;
    meta.clip.machineZone = false;
    meta.fields.DateTimeOriginal = meta.fields.DateTimeOriginal.substr(0, 1) + text;
    for (DateSlot& slot : meta.dateSlots) {
        if (slot.encoding == DateEncoding::AppleText || slot.encoding == DateEncoding::ExifText) continue;
        slot.zoneSeconds += change;
        slot.shownZone = zone;
        slot.followsMachineZone = false;
    }
}

std::string zoneText(std::int32_t seconds) {
    const char sign = seconds < 0 ? '-' : '+';
    const std::int64_t minutes = std::abs(static_cast<std::int64_t>(seconds)) / 60;
    return sign + twoDigits(static_cast<int>(minutes / 60 % 100)) + ':' + twoDigits(static_cast<int>(minutes % 60));
}

std::optional<std::int32_t> parseZone(std::string_view text) {
    if (text == "Z") return 0;
    int hh = 0, mm = 0;
    if (text.size() < 5 || (text[0] != '+' && text[0] != '-') || !digitsAt(text, 1, 2, hh)) return std::nullopt;
    if (text.size() == 6 && text[3] == ':') {
        if (!digitsAt(text, 4, 2, mm)) return std::nullopt;
    } else if (text.size() != 5 || !digitsAt(text, 3, 2, mm)) {
        return std::nullopt;
    }
    if (hh > 14 || mm > 59) return std::nullopt;
    return (text[0] == '-' ? -1 : 1) * (hh * 3600 + mm * 60);
}

std::optional<std::int64_t> captureInstant(const PhotoMetadata& meta, std::optional<std::int32_t> zone,
                                           std::optional<std::int32_t> fallback) {
    if (meta.type == FileType::QuickTime && meta.clip.present) return meta.clip.utc;
    if (!meta.has(ExifOriginal)) return std::nullopt;
    const auto local = timestampSeconds(meta.fields.DateTimeOriginal);
    if (!local) return std::nullopt;
    if (!zone) zone = parseZone(meta.times.offsetOriginal);
    if (!zone) zone = fallback;
    return zone ? *local - *zone : machineLocalToUtc(*local);
}

std::optional<std::string> encodeQuickTimeSlot(const DateSlot& slot, std::string_view timestamp, std::string& why) {
    const auto shown = timestampSeconds(timestamp);
    if (!shown) {
        why = "not a valid timestamp: " + std::string(timestamp);
        return std::nullopt;
    }
    if (slot.encoding == DateEncoding::AppleText) {
        // The text keeps its own clock and zone: only "YYYY-MM-DDTHH:MM:SS" changes.
        std::string text = timestampText(*shown);
        if (text.size() != 19 || slot.size != 19) {
            why = "the clip's creation date text cannot hold " + std::string(timestamp);
            return std::nullopt;
        }
        text[4] = text[7] = '-';
        text[10] = 'T';
        return text;
    }
    // zoneSeconds is the shown time less this field's own UTC time: the shown zone plus the field's
    // distance from the shown field. The new shown time goes back to UTC on the shown zone (on the
    // machine's clock, its offset at the new time), and the field keeps its distance; a shown time that
    // did not change leaves the field as it is.
    const std::int64_t own = oldFieldSeconds(slot);
    std::int64_t since1904 = *shown - slot.zoneSeconds + QuickTimeEpochOffset;
    if (slot.followsMachineZone && own >= 0 && *shown != own - QuickTimeEpochOffset + slot.zoneSeconds) {
        const std::int64_t distance = static_cast<std::int64_t>(slot.zoneSeconds) - slot.shownZone;
        since1904 = machineLocalToUtc(*shown) - distance + QuickTimeEpochOffset;
    }
    const bool wide = slot.encoding == DateEncoding::QuickTime64;
    if (slot.size != (wide ? 8u : 4u) || (slot.encoding != DateEncoding::QuickTime32 && !wide)) {
        why = "not a clip time field";
        return std::nullopt;
    }
    if (since1904 <= 0) {
        why = "a clip's time cannot lie before 1904";
        return std::nullopt;
    }
    if (!wide && since1904 > 0xFFFFFFFFll) {
        why = "the clip stores its times in 32 bits, which end in February 2040";
        return std::nullopt;
    }
    std::string bytes(slot.size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[bytes.size() - 1 - i] = static_cast<char>(static_cast<std::uint64_t>(since1904) >> (8 * i) & 0xFF);
    return bytes;
}

}  // namespace kavelora
