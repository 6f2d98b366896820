// The project file: "KVO01", the 15 set masks, then the entries, every text behind a 2-byte length.
#pragma once

#include <string>
#include <string_view>

#include "core/declararties.h"

namespace kavelora {

std::string lengthPrefix(int length);
int decodeLength(std::string_view twoBytes);

// The bytes saveProject writes; empty optional-like result is never needed: a text longer than 32767
// bytes makes serialisation fail (returns false).
bool serializeProject(const Declararties& s, std::string& out);
// Clears the project, then loads what is whole of bytes.
void loadProjectBytes(Declararties& s, std::string_view bytes);

// Returns true when the file was written whole; the previous file stays whole otherwise.
bool saveProject(const Declararties& s, const std::string& path);
// Returns false when the file could not be read (the project is then cleared).
bool loadProject(Declararties& s, const std::string& path);
void clearProject(Declararties& s);

}  // namespace kavelora
