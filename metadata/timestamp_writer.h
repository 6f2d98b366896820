// Writing changed capture dates back into a photo in place, after a ".old" backup copy, and copying a
// photo with its dates changed on the way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/date_slots.h"
#include "metadata/photo_metadata.h"

namespace kavelora {

struct WriteOptions {
    bool backup = true;      // make "photo.old" first
    bool keepMtime = false;  // give the photo back its modification time after the write
};

struct WriteResult {
    bool ok = false;         // everything meant was written and reads back as meant
    std::string error;       // why not, when ok is false
    int slotsWritten = 0;    // places of a date that changed
    bool backupMade = false;
};

// Writes the changed dates into the file at path, which must still be the file `read` describes: the
// same identity, and every place to change still holding the bytes that were read. Otherwise nothing is
// written and error says why. The backup copy (when asked) is made from the very file that is patched,
// keeping its permission bits and times; a failed backup means nothing is written. Only the bytes of
// the dates (and a checksum over them) change; afterwards the dates are read back and any difference
// from what was meant is reported (the backup is then kept).
WriteResult writeTimestamps(const std::string& path, const PhotoMetadata& read, const TimestampChange& change,
                            const WriteOptions& options = {});

// What became of one sidecar of a photo whose dates were written.
struct SidecarWrite {
    std::string path;
    WriteResult result;  // ok with slotsWritten 0 when the sidecar holds no date
};

// Moves the dates of each sidecar of read (XMP beside the photo) by as much as change moves the photo's
// shown dates, each sidecar patched in place with its own ".old" backup as options say. A sidecar whose
// dates cannot be read is not written; its result names why.
std::vector<SidecarWrite> writeSidecarTimestamps(const PhotoMetadata& read, const TimestampChange& change,
                                                 const WriteOptions& options = {});

// The patches that a change of the photo's dates makes in a sidecar; empty with why set when one cannot
// be made.
std::vector<BytePatch> sidecarPatches(const Sidecar& sidecar, const TimestampChange& change, std::string& why);

// Copies the open file in (of the given size) into out with the patches put in on the way. Returns false
// when a read or write fails or a patch lies outside the file.
bool copyPatched(int in, int out, std::uint64_t size, const std::vector<BytePatch>& patches);

// Writes text without its first character so that its second character lands at offset position.
// Writes no more than maxBytes bytes and nothing past the file's end. Returns true when all was written.
bool writeFieldAt(const std::string& path, std::string_view text, std::int64_t position, std::uint32_t maxBytes);

// Copies a file byte for byte (replacing dest) with one copy call of the operating system.
bool copyFile(const std::string& source, const std::string& dest);

}  // namespace kavelora
