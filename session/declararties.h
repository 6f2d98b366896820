// The application state: one object that lives for the whole run and holds everything that more than
// one window or operation shares. Fields keep the names the rest of the program uses for them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "i18n/language.h"
#include "metadata/date_slots.h"
#include "metadata/photo_metadata.h"
#include "project/project.h"

namespace kavelora {

enum ChangeTargetKind : int { ChangeNone = 0, ChangeFile = 1, ChangeEntry = 2, ChangeSet = 3 };

struct Declararties {
    // The project.
    Project project;
    int SelectedSet = 0;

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

    // The photo shown in the information panel, as it was read, and the dates shown for it (its pending
    // change while they differ from what was read). "Save photo" writes exactly these into exactly it.
    PhotoMetadata Shown;
    std::string ShownOriginal;   // stored form: leading byte + 19-character timestamp
    std::string ShownDigitized;

    // Run-time flags.
    bool ListClickEnabled = false;
    bool ExportActive = false;
    bool SlideShowActive = false;
    bool SlideShowStop = false;

    // Language.
    std::string LanguageName;
    std::array<std::string, LanguageTableSize> LanguageTable{};
    int LanguageTextCount = 0;

    // Export progress, as the progress window shows it.
    std::string ExportFolder;
    long ExportTotal = 0;
    int ExportIndex = 0;

    // Settings whose current values the set-up menu mirrors.
    bool BackupCopy = true;       // check mark of "Backup copy"
    bool KeepFileDates = false;   // check mark of "Keep file dates" (Kavelora-options.ini)
    bool CopyFileTimes = false;   // check mark of "Copies get the capture time as file time" (the same file)
    int DiaIntervalCode = 0;      // 0 none checked, 1 = 1 s, 2 = 5 s, 3 = 10 s
    int SlideIntervalMs = 5000;   // interval of the slide-show timer

    // Folder of the running executable: settings and language files lie there.
    std::string ProgramFolder;
};

}  // namespace kavelora
