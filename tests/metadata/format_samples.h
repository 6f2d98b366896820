// The real phone and camera files of the types beside JPEG (formats/MANIFEST.tsv) and what the tests
// do with them: read, shift by an hour on a copy, ask ExifTool and an independent decoder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "metadata/photo_metadata.h"

namespace kavelora::test {

using ManifestRow = std::map<std::string, std::string>;

// The formats folder, or empty when the samples are absent.
std::string formatsDir();
std::vector<ManifestRow> formatRows();
const ManifestRow* formatRow(const std::string& file);

// The full path of a program on PATH (run() takes no shell), or the name itself.
std::string tool(const std::string& name);

// Reads a file's bytes through the container reader its first bytes name.
PhotoMetadata readContainer(const std::string& path);

// The patches that move every date of meta one hour later, applied to the file at path.
// Returns false (with why) when a slot cannot take its new value.
bool shiftOneHour(const std::string& path, const PhotoMetadata& meta, std::string& why);
bool shiftBy(const std::string& path, const PhotoMetadata& meta, std::int64_t seconds, std::string& why);

// "YYYY:MM:DD HH:MM:SS" tags ExifTool reads (-TAG values, -n off), tag name → value.
std::map<std::string, std::string> exiftoolDates(const std::string& path, const std::vector<std::string>& tags);

// The same timestamp one hour later (the date text form ExifTool prints; a zone suffix is kept).
std::string oneHourLater(const std::string& timestamp);

// Byte ranges [offset, offset+size) where two files of equal length may differ.
bool differOnlyIn(const std::string& a, const std::string& b, const std::vector<std::pair<std::int64_t, std::size_t>>& ranges);

// A digest of the decoded picture (or a clip's first frame) by a decoder independent of the program;
// empty when the decoder fails.
std::string decodedDigest(const std::string& path);

}  // namespace kavelora::test
