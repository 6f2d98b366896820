// The application state: one object that lives for the whole run and holds everything that more than
// one window or operation shares. Fields keep the names the rest of the program uses for them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kavelora {

// Every mask starts as the timestamp layout with its digits blanked; it reads as six zero differences.
inline const std::string BlankMask = "    :  :     :  :  ";
// The stored form of a photo without an original timestamp: a leading blank and the zero timestamp.
inline const std::string ZeroStoredTimestamp = " 0000:00:00 00:00:00";
// Four-digit sequence numbers bound the project.
inline constexpr int MaxEntries = 9999;
inline constexpr int LanguageTableSize = 101;

// One row of the sorting project. Row i is line i of the project list; keeping the five columns and
// the line's selection mark in one struct means no operation can move one without the others.
struct ProjectEntry {
    std::string ProjectLine;    // the 79-character display line (number, set, date, time, file name)
    std::string ProjectPath;    // full path of the photo
    std::string ProjectDate;    // 20-character stored form of the original timestamp, never changed
    std::string ProjectShift;   // the entry's own change mask
    std::string ProjectRemark;  // kept, moved, saved and loaded with the entry
    bool Selected = false;      // selection mark of the line in sortlijst
};

// Where a value of the Exif block lies in the file it was read from, so the writer can put a changed
// value back in place and nowhere else.
struct FieldLocation {
    std::int64_t Offset = 0;     // file offset of the value's first byte
    std::uint32_t Size = 0;      // the value's size in bytes as the directory entry gives it
    bool OutOfLine = false;      // true only when the value lies outside its 12-byte entry
};

struct ExifFieldsRecord {
    std::string DateTimeOriginal;   // leading byte + 19-character timestamp
    std::string DateTimeDigitized;  // the same for the digitised timestamp
    std::string Make;
    std::string Model;
    std::string UserComment;        // the byte before the value, then the value less its last byte
    std::string PixelXDimension;    // decimal text
    std::string PixelYDimension;
    std::int32_t DateTimeOriginalPos = 0;
    std::int32_t DateTimeDigitizedPos = 0;
    std::int32_t UserCommentPos = 0;

    // The reader's record of where each writable value lies, and in which file. The writer refuses a
    // field whose location was not recorded for the very file it is asked to write.
    std::string LocatedPath;
    FieldLocation DateTimeOriginalLoc;
    FieldLocation DateTimeDigitizedLoc;
    FieldLocation UserCommentLoc;
};

enum ExifFlag : int {
    ExifJpeg = 0,
    ExifOriginal = 1,
    ExifDigitized = 2,
    ExifMake = 3,
    ExifModel = 4,
    ExifComment = 5,
    ExifWidth = 6,
    ExifHeight = 7,
};

enum ChangeTargetKind : int { ChangeNone = 0, ChangeFile = 1, ChangeEntry = 2, ChangeSet = 3 };

struct Declararties {
    // The project.
    std::vector<ProjectEntry> ProjectTable;
    std::array<std::string, 17> SetShift{};  // masks of sets 1..15; 0 and 16 unused
    int SelectedSet = 0;
    int EntryCount() const { return static_cast<int>(ProjectTable.size()); }

    // Exchange with the timestamp change dialog.
    int ChangeTarget = ChangeNone;
    std::string ChangeMask;
    std::string ChangeBase;
    std::string ChangeResult;
    long ChangeYear = 0;
    long ChangeMonth = 0;
    long ChangeDay = 0;
    long ChangeHour = 0;
    long ChangeMinute = 0;
    std::int16_t ChangeSecond = 0;
    int ChangeEditField = 0;

    // The photo read last.
    std::string CurrentPhotoPath;
    std::array<bool, 8> ExifFound{};
    ExifFieldsRecord ExifFields;

    // Run-time flags.
    bool ListClickEnabled = false;
    bool ExportActive = false;
    bool SlideShowActive = false;
    bool SlideShowStop = false;

    // Language.
    std::string LanguageName;
    std::array<std::string, LanguageTableSize> LanguageTable{};
    int LanguageTextCount = 0;

    // Export progress.
    std::string ExportFolder;
    long ExportTotal = 0;
    int ExportIndex = 0;

    // Settings whose current values the set-up menu mirrors.
    bool BackupCopy = true;       // check mark of "Backup copy"
    int DiaIntervalCode = 0;      // 0 none checked, 1 = 1 s, 2 = 5 s, 3 = 10 s
    int SlideIntervalMs = 5000;   // interval of the slide-show timer

    // Folder of the running executable: settings and language files lie there.
    std::string ProgramFolder;
};

}  // namespace kavelora
