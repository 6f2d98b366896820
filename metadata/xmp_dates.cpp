/*
 * Finds the capture dates in XMP text and turns each readable one into a date slot. findXmpDates
 * scans for each of the four property names, keeps only whole names used as an element or an
 * attribute, and returns their values sorted by offset. addXmpSlots picks the shown date each
 * value copies, through shownSeconds, and records the seconds between the two in the slot, so the
 * XMP text can move with that date.
 */
#include "metadata/xmp_dates.h"

#include <algorithm>

#include "metadata/quicktime_dates.h"

namespace kavelora {

namespace {

struct Property {
    const char* name;
    int field;
};
// Two names map to each field; every occurrence of either name gives its own XmpDate.
constexpr Property Properties[] = {
    {"exif:DateTimeOriginal", ExifOriginal},
    {"photoshop:DateCreated", ExifOriginal},
    {"xmp:CreateDate", ExifDigitized},
    {"exif:DateTimeDigitized", ExifDigitized},
};

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
           c == '-' || c == '.';
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The date and time of a value in either form; the rest (fraction, zone) is not looked at.
std::optional<std::int64_t> valueSeconds(std::string_view value) {
    // Only the first 19 bytes count: "2021-05-03T10:00:00+02:00" becomes "2021:05:03 10:00:00",
    // and the zone is ignored.
    if (value.size() < 19) return std::nullopt;
    std::string exifForm(value.substr(0, 19));
    if (exifForm[4] == '-' && exifForm[7] == '-' && exifForm[10] == 'T') {
        exifForm[4] = exifForm[7] = ':';
        exifForm[10] = ' ';
    }
    return timestampSeconds(exifForm);
}

}  // namespace

std::vector<XmpDate> findXmpDates(std::string_view text) {
    std::vector<XmpDate> dates;
    for (const Property& p : Properties) {
        const std::string_view name = p.name;
        // Each search restarts one byte past the last hit, so every occurrence of the name is
        // tried.
        for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
            // The whole name, not the tail of a longer one nor a closing tag.
            if (at > 0 && isNameChar(text[at - 1])) continue;
            // A '/' just before the name marks a closing tag such as </exif:DateTimeOriginal>,
            // which holds no value.
            if (at > 0 && text[at - 1] == '/') continue;
            std::size_t i = at + name.size();
            if (i < text.size() && isNameChar(text[i])) continue;
            std::size_t start = 0;
            // An element's value runs to the next '<'; an attribute's value runs to the quote that
            // opened it.
            char end = '<';
            if (at > 0 && text[at - 1] == '<') {
                // Element: <name> value </name>
                if (i >= text.size() || text[i] != '>') continue;
                start = i + 1;
            } else {
                // Attribute: name = "value" or 'value'
                while (i < text.size() && isBlank(text[i])) ++i;
                if (i >= text.size() || text[i] != '=') continue;
                ++i;
                while (i < text.size() && isBlank(text[i])) ++i;
                if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) continue;
                end = text[i];
                start = i + 1;
            }
            const std::size_t stop = text.find(end, start);
            if (stop == std::string_view::npos) continue;
            XmpDate d;
            d.field = p.field;
            d.offset = start;
            d.property = std::string(name);
            // Only the first 64 bytes of the value are kept; offset still points at the value's
            // first byte in text.
            d.value = std::string(text.substr(start, std::min<std::size_t>(stop - start, 64)));
            d.seconds = valueSeconds(d.value);
            dates.push_back(std::move(d));
        }
    }
    // Results come out grouped by property, so sorting restores the order in which they stand in
    // the text.
    std::sort(dates.begin(), dates.end(), [](const XmpDate& a, const XmpDate& b) { return a.offset < b.offset; });
    return dates;
}

std::optional<std::int64_t> shownSeconds(const PhotoMetadata& meta, int field) {
    if (!meta.has(static_cast<ExifFlag>(field))) return std::nullopt;
    const std::string& stored = field == ExifOriginal ? meta.fields.DateTimeOriginal : meta.fields.DateTimeDigitized;
    // A stored date longer than 19 characters is read from its last 19.
    return timestampSeconds(stored.size() > 19 ? std::string_view(stored).substr(stored.size() - 19) : stored);
}

void addXmpSlots(std::string_view text, std::uint64_t textAt, const PhotoMetadata& meta, std::vector<DateSlot>& slots,
                 std::string* problem) {
    for (const XmpDate& d : findXmpDates(text)) {
        if (!d.seconds) {
            // Only the first unreadable date is named; later ones are skipped without a word.
            if (problem && problem->empty()) *problem = d.property + " '" + d.value + "' is no date and time";
            continue;
        }
        // A clip shows one date, and so does a photo without a digitised date: every XMP date is then a
        // copy of the original one.
        const int field = meta.type == FileType::QuickTime || !meta.has(ExifDigitized) ? ExifOriginal : d.field;
        const auto shown = shownSeconds(meta, field);
        if (!shown) continue;
        // For example, a shown 10:00:00 against an XMP 08:00:00 gives 7200; a skew outside the
        // int32 range is dropped because zoneSeconds cannot hold it.
        const std::int64_t skew = *shown - *d.seconds;
        if (skew < INT32_MIN || skew > INT32_MAX) continue;
        DateSlot slot;
        slot.field = field;
        slot.encoding = DateEncoding::XmpText;
        slot.offset = static_cast<std::int64_t>(textAt + d.offset);
        // Only the 19 date and time characters are replaced, so a fraction or zone after them is
        // kept.
        slot.size = 19;
        slot.old = d.value.substr(0, 19);
        slot.zoneSeconds = static_cast<std::int32_t>(skew);
        slots.push_back(std::move(slot));
    }
}

}  // namespace kavelora
