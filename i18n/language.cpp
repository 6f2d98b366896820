#include "i18n/language.h"
#include "i18n/language_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "core/fileio.h"

namespace kavelora {

namespace {

// Entry 74 is put together from three pieces, as the help dialog has always shown it.
std::string helpText74() {
    return std::string("Use the buttons to sort") + "," +
           " change exif information of (multiple) picture(s). You can always save your project in the menu, or"
           " show your current project as a slide show.";
}

std::string helpText76() {
    return std::string("If you have problems with the program then please contact me(") + MakerContact +
           "). Then I might be able to make the program better.";
}

// Entries without a built-in text stay empty here and are never touched when the texts are loaded.
const std::array<std::string, LanguageTableSize>& builtInTable() {
    static const std::array<std::string, LanguageTableSize> table = [] {
        std::array<std::string, LanguageTableSize> t{};
        t[1] = "File";
        t[2] = "Load project";
        t[3] = "Setup";
        t[4] = "Help";
        t[5] = "About";
        t[6] = "OK";
        t[7] = "Reset";
        t[8] = "Cancel";
        t[9] = "Select Folder";
        t[10] = "Set language";
        t[11] = "Save project";
        t[12] = "View";
        t[13] = "Slide show";
        t[14] = "Reset project";
        t[15] = "End program";
        t[16] = "Export finished";
        t[17] = "These entries were not exported:";
        t[18] = "The photo was not saved:";
        t[19] = "copies made";
        t[20] = "skipped";
        t[21] = "Photo information";
        t[22] = "File selection";
        t[23] = "Save as";
        t[24] = "Sort on date";
        t[25] = "Select all";
        t[26] = "Shift date";
        t[27] = "<<< Add";
        t[28] = "setselection";
        t[29] = "File name";
        t[30] = "Select location";
        t[31] = "Manufacturer";
        t[32] = "Model";
        t[33] = "Length x width";
        t[34] = "Date original";
        t[35] = "Date digitized";
        t[36] = "Remark";
        t[37] = "Save photo";
        t[38] = "Photo up";
        t[39] = "Photo down";
        t[40] = "Delete photo";
        t[41] = "Select SET";
        t[42] = "Deselect all";
        // Names screen readers give to controls without a caption of their own, and what the language
        // dialog adds to its "English" item (the texts compiled into the program).
        t[43] = "Project list";
        t[44] = "Photo files";
        t[45] = "Photo preview, click to show it large";
        t[46] = "up";
        t[47] = "down";
        t[48] = "Photo folder";
        t[49] = "built-in";
        t[50] = "Programmer";
        t[51] = "This program is open-source. For more information about the creator and for other programs go to";
        t[52] = "Language";
        t[53] = "Select your language";
        t[54] = "Exporting...";
        t[55] = "Progress exporting photos";
        t[56] = "Align sets";
        t[57] = "Restore photo from backup";
        t[58] = "Keep file dates";
        t[59] = "Select two lines of different sets, or four lines: two pairs between the same two sets";
        t[60] = "own masks replaced:";
        t[61] = "The two pairs were taken at the same moment";
        t[62] = "No date to align on";
        // Long work: the progress dialog's title, what runs, its count, and the wait after Cancel.
        t[63] = "Please wait";
        t[64] = "Adding photos...";
        t[65] = "Reading the folder...";
        t[66] = "Shifting the set's times...";
        t[67] = "%1 of %2";
        t[68] = "%1 photos found";
        t[69] = "Stopping after the photos in hand...";
        t[70] = "General";
        t[71] = "This program puts the photos and clips of a trip, taken with several cameras, into one order "
                "and corrects their capture times. The times are written into the files themselves, without "
                "losing quality.";
        t[72] = "How to?";
        t[73] = "On the right side of the screen you can select photos and clips. Click one to see it and change "
                "its times; click the picture to see it large, where the arrow keys step through the list. "
                "Select files and use the <<< Add button to add them to your sorting project.";
        t[74] = helpText74();
        t[75] = "Problems?";
        t[76] = helpText76();
        t[77] = "This clip keeps its times in 32 bits, which end in February 2040: nothing was written.";
        t[80] = "Year";
        t[81] = "Month";
        t[82] = "Day";
        t[83] = "Hour";
        t[84] = "Minute";
        t[85] = "Second";
        t[86] = "Current time";
        t[87] = "New time";
        t[88] = "Relative";
        t[89] = "Combine";
        t[90] = "original date";
        t[91] = "digitized date";
        t[92] = "and";
        t[93] = "Change";
        t[95] = "SET selection";
        t[96] = "Select SET";
        t[110] = "Time zone of the trip…";
        t[111] = "The project shows clips on this zone. Now: %1, %2.";
        t[112] = "set by hand";
        t[113] = "from the photos";
        t[114] = "this computer's zone";
        t[115] = "auto (the photos' zone, else this computer's)";
        t[116] = "Copies get the capture time as file time";
        t[117] = "Align to GPS time";
        t[118] = "photos with GPS time:";
        t[119] = "spread (s):";
        t[120] = "No photo of this set has GPS time";
        t[121] = "The errors spread over more than two minutes: a photo's GPS time may be stale";
        // The trip timeline and the thumbnails.
        t[130] = "Trip timeline";
        t[131] = "Confirm";
        t[132] = "Cancel";
        t[133] = "Align these";
        t[134] = "Keeps its time:";
        t[135] = "Zoom in";
        t[136] = "Zoom out";
        t[137] = "Drag a lane sideways, or move it with Shift, Ctrl or Ctrl+Shift and the arrow keys; Enter confirms, Escape cancels";
        t[138] = "Thumbnails";
        // Align sets: the question which camera's clock was right.
        t[160] = "Which camera's clock was right? The other set is moved onto it.";
        // The window's own captions: a value line without a value, the question before unsaved work is
        // dropped, the Setup menu's items, and the grey strip at the bottom.
        t[161] = "not available";
        t[162] = "Save changes to %1?";
        t[163] = "Save";
        t[164] = "Discard";
        t[165] = "the new project";
        t[166] = "Slide interval (sec)";
        t[167] = "Backup copy";
        t[168] = "sorts photos and corrects their capture times";
        t[169] = "The settings could not be saved";
        // The export and the files in its way.
        t[170] = "Files in the way";
        t[171] = "files in the export folder already have the names of copies, such as:";
        t[172] = "Replace";
        t[173] = "Skip those";
        t[174] = "The disk is full; the export stopped. Complete copies:";
        t[175] = "The last complete copy:";
        // Adding photos, a file that cannot be read, a loaded project's missing photos, and a project
        // line's corrected date.
        t[180] = "%1 not added: a project holds at most 9,999 photos";
        t[181] = "%1 already in the project";
        t[182] = "Cannot read this file";
        t[183] = "Photos of this project missing: %1. Look for them in another folder, under the same names?";
        t[184] = "Corrected: %1 (%2)";
        // The grey strip's messages, and the help page's sections on what the program has learnt since.
        t[185] = "Export cancelled";
        t[186] = "Project saved:";
        t[187] = "Photo saved:";
        t[188] = "Each camera's photos form a set: choose SET 01 to 15 before <<< Add. Shift date moves a whole "
                "set by one time difference. Align sets finds that difference from two photos of different sets "
                "taken at the same moment, and View > Trip timeline shows the sets side by side to drag into "
                "place. Setup > Time zone of the trip sets the zone clips are shown in. File > Restore photo "
                "from backup puts the .old copy of the photo shown back. F11 shows the slide show full screen.";
        t[189] = "Besides JPG the program reads phone pictures (HEIC, HEIF, AVIF, WebP, PNG), clips (MOV, MP4, "
                "M4V, 3GP), TIFF and raw files (CR2, CR3, CRW, NEF, ARW, DNG, ORF, RW2, RAF, PEF). An XMP "
                "sidecar beside a photo (photo.xmp or photo.CR2.xmp) gets the same new times as its photo.";
        // The About dialog's link line when no program could open the page.
        t[190] = "No program to open it was found. Open this file yourself:";
        return t;
    }();
    return table;
}

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones keep their own code.
constexpr std::array<char32_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the UTF-8 sequence starting at i, or 0 when it is not a valid one (overlong forms,
// surrogates and code points above U+10FFFF are invalid).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - i < len) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return len;
}

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Byte offsets of the first `count` characters of valid UTF-8 text (fewer when the text is shorter).
std::vector<std::size_t> characterStarts(std::string_view s, std::size_t count) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size() && starts.size() < count;) {
        starts.push_back(i);
        const std::size_t n = utf8SequenceLength(s, i);
        i += n == 0 ? 1 : n;
    }
    return starts;
}

std::size_t characterCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        const std::size_t len = utf8SequenceLength(s, i);
        i += len == 0 ? 1 : len;
    }
    return n;
}

// The index of an entry line, from its characters 2 and 3: leading blanks skipped, an optional sign,
// digits with an optional decimal point; whatever does not form a number ends it, no digits reads 0.
// A fraction rounds to the nearest whole number.
long readIndex(std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    double value = 0;
    while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9') value = value * 10 + (piece[i++] - '0');
    if (i < piece.size() && piece[i] == '.') {
        double scale = 0.1;
        for (++i; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i, scale /= 10)
            value += (piece[i] - '0') * scale;
    }
    return std::lround(negative ? -value : value);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void applyLine(TextTable& table, std::string_view line) {
    // Positions count characters, not bytes: a character of the display name may take several bytes.
    const std::vector<std::size_t> at = characterStarts(line, 6);
    if (at.size() < 4 || line[at[0]] != '<') return;
    if (line[at[3]] == '>') {
        // "<nn>": the original two-character index, read leniently as it always was.
        const long index = readIndex(line.substr(at[1], at[3] - at[1]));
        if (index < 0 || index > 99) return;
        table[static_cast<std::size_t>(index)] = std::string(line.substr(at[3] + 1));
        return;
    }
    // "<nnn>": exactly three digits (one byte each, so character and byte positions agree here).
    if (at.size() < 5 || line[at[4]] != '>' || at[4] != 4) return;
    if (!isDigit(line[1]) || !isDigit(line[2]) || !isDigit(line[3])) return;
    const int index = (line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0');
    if (index < 100 || index >= LanguageTableSize) return;
    table[static_cast<std::size_t>(index)] = std::string(line.substr(5));
}

bool endsWithLng(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".lng";
}

}  // namespace

const std::string& builtInText(int index) {
    static const std::string none;
    if (index < 0 || index >= LanguageTableSize) return none;
    return builtInTable()[static_cast<std::size_t>(index)];
}

bool hasBuiltInText(int index) { return !builtInText(index).empty(); }

std::string decodeLanguageBytes(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0xA0) {
            appendUtf8(out, Cp1252High[c - 0x80]);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

void applyLanguageBytes(TextTable& table, std::string_view bytes) {
    const std::string text = decodeLanguageBytes(bytes);
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            applyLine(table, line);
            line.clear();
        } else if (c != '\n') {
            line += c;
        }
    }
    // Characters after the last CR are no line.
}

std::string languageFolder(const std::string& programFolder) {
    return programFolder.empty() ? executableFolder() : programFolder;
}

void loadLanguageTable(TextTable& table, const std::string& folder, const std::string& languageName) {
    for (int i = 0; i < LanguageTableSize; ++i)
        if (hasBuiltInText(i)) table[static_cast<std::size_t>(i)] = builtInText(i);
    if (languageName.empty() || !isBareFileName(languageName)) return;
    // Beside the program first, then in the installed tree's share folder.
    const std::string path = findLanguageFile(languageSearchFolders(folder), languageName);
    if (path.empty()) return;
    if (auto bytes = readFileBytes(path)) applyLanguageBytes(table, *bytes);
}

std::string languageFileText(const TextTable& table, int textCount) {
    std::string out = "<EN>English\r\n";
    const int last = textCount > LanguageLastIndex ? LanguageLastIndex : textCount;
    for (int i = 1; i <= last; ++i) {
        const std::string& text = table[static_cast<std::size_t>(i)];
        // Every two-digit line is written, as translators have always found them; of the three-digit
        // range only the texts that exist, so the template does not hold hundreds of empty lines.
        if (i >= 100 && text.empty()) continue;
        out += '<';
        if (i < 10) out += '0';
        out += std::to_string(i);
        out += '>';
        out += text;
        out += "\r\n";
    }
    return out;
}

bool writeLanguageFile(const TextTable& table, int textCount, const std::string& folder) {
    return writeFileReplacing(joinPath(folder, LanguageTemplateName), languageFileText(table, textCount));
}

std::vector<LanguageListItem> listLanguageFiles(const std::string& folder) {
    std::vector<LanguageListItem> items;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return items;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (!endsWithLng(name)) continue;
        // The first line is all the listing needs; a header is short.
        auto bytes = readFileBytes(joinPath(folder, name), 64 * 1024);
        if (!bytes || bytes->empty() || (*bytes)[0] != '<') continue;
        const std::string first = decodeLanguageBytes(bytes->substr(0, bytes->find('\n')));
        // The display name runs from the 5th character to before the last one (the CR of CR LF).
        std::string display;
        const std::size_t chars = characterCount(first);
        if (chars > 5) {
            const std::vector<std::size_t> at = characterStarts(first, chars);
            display = first.substr(at[4], at[chars - 1] - at[4]);
        }
        items.push_back({display + " - " + name, name});
    }
    ::closedir(dir);
    return items;
}

std::string languageNameFromChoice(const std::string& comboText, const std::vector<LanguageListItem>& listed) {
    if (comboText.empty()) return {};
    std::string name;
    bool found = false;
    for (const LanguageListItem& item : listed) {
        if (item.text == comboText) {
            name = item.fileName;
            found = true;
            break;
        }
    }
    if (!found) {
        // Typed text: its last 14 characters, the length of a name of the program's own scheme.
        const std::size_t chars = characterCount(comboText);
        name = comboText;
        if (chars > 14) name = comboText.substr(characterStarts(comboText, chars)[chars - 14]);
    }
    if (!isBareFileName(name)) return {};
    return name;
}

}  // namespace kavelora
