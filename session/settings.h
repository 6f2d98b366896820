// The settings file Kavelora.ini: three CR LF lines, LANGUAGE, BACKUP and DIAINTERVAL.
#pragma once

#include <functional>
#include <string>

#include "session/declararties.h"

namespace kavelora {

inline constexpr const char* SettingsFileName = "Kavelora.ini";

// The user's configuration folder for the program: $XDG_CONFIG_HOME/kavelora, else ~/.config/kavelora.
std::string userConfigFolder();

// The file loadSettings reads: the one beside the program, else the one in the user's configuration
// folder; empty when neither exists. A program installed under /usr reads only the user's file.
std::string settingsPathForReading(const Declararties& s);

// The text saveSettings writes, byte for byte.
std::string settingsText(const Declararties& s);

// Applies the lines of a settings file's bytes to the state (only the first 32767 bytes count).
void applySettingsBytes(Declararties& s, const std::string& bytes);

void loadSettings(Declararties& s);

// Writes the settings beside the program, or into the user's configuration folder when the program's
// folder cannot be written or lies under /usr. The previous file stays whole when a write fails. Returns the path written,
// or empty when nothing could be written.
std::string saveSettings(const Declararties& s);

// The timer interval that belongs to a DIAINTERVAL code.
int slideIntervalForCode(int code);

// Start-up of the main window, in its fixed order. layout places the window's controls, applyLanguage
// loads the texts and puts them on the window; either may be empty where there is no window.
void startUp(Declararties& s, const std::function<void()>& layout, const std::function<void()>& applyLanguage);

}  // namespace kavelora
