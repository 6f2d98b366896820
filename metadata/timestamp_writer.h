// Writing changed capture dates back into a photo in place, after a ".old" backup copy, and copying a
// photo with its dates changed on the way.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "metadata/date_slots.h"
#include "metadata/photo_metadata.h"
#include "metadata/write_intent.h"

namespace kavelora {

struct WriteOptions {
    bool backup = true;      // make "photo.old" first
    bool keepMtime = false;  // give the photo back its modification time after the write
    bool dryRun = false;     // plan and check everything, write nothing
    int lockWaitMs = DefaultLockWaitMs;       // how long another writer's lock is waited for
    const std::atomic<bool>* stop = nullptr;  // ends the wait for a lock when it turns true
};

struct WriteResult {
    bool ok = false;         // everything meant was written and reads back as meant
    bool busy = false;       // another writer held the photo for longer than the wait
    std::string error;       // why not, when ok is false
    std::string finished;    // an interrupted earlier write of this photo that was finished first
    int slotsWritten = 0;    // places of a date that changed
    bool backupMade = false;
};

// Writes the changed dates into the file at path, which must still be the file `read` describes: the
// same identity, and every place to change still holding the bytes that were read. Otherwise nothing is
// written and error says why. The photo is locked from the check to the last write. The backup copy
// (when asked) is made from the very file that is patched, keeping its permission bits and times; a
// failed backup means nothing is written. Only the bytes of the dates (and a checksum over them)
// change, all of them or none even when the program is killed (see write_intent.h); afterwards the
// dates are read back through the same descriptor and any difference from what was meant is reported
// (the backup is then kept).
WriteResult writeTimestamps(const std::string& path, const PhotoMetadata& read, const TimestampChange& change,
                            const WriteOptions& options = {});

// The change to make, decided from what was read; nullopt to leave the photo as it is.
using ChangePlan = std::function<std::optional<TimestampChange>(const PhotoMetadata& read)>;

// Reads the photo and writes the planned change under one lock, so that no other writer can come in
// between. A symbolic link is followed: the ".old" lies beside the file itself. `read` (when given)
// receives what was read; result.ok with nothing written when the plan gave nullopt.
WriteResult updateTimestamps(const std::string& path, const ChangePlan& plan, const WriteOptions& options = {},
                             PhotoMetadata* read = nullptr);

// A write made ready by prepareUpdate and not yet done: the photo open (fd) and locked, read, its change
// planned and the ".old" made when asked, not synced yet.
struct PreparedWrite {
    std::string path;                // the file itself (a symbolic link followed)
    int fd = -1;                     // -1 once the result is final
    std::int64_t size = 0;
    struct timespec atime {}, mtime {};
    PhotoMetadata read;
    TimestampChange change;
    std::vector<BytePatch> patches;  // what commitUpdates puts in
    bool keepMtime = false;
    bool inBatchRecord = false;      // listed in its folder's batch record (not a record of its own)
    WriteResult result;              // final when fd is -1, else filled in by commitUpdates
};

// updateTimestamps in two steps, so that many photos share their syncs: prepareUpdate does all that can
// fail without touching the photo; commitUpdates then writes the records (one for the photos of a
// folder, where it can), syncs them and the backups of the whole batch, puts every photo's patches in,
// syncs those, and removes the records. A batch of one syncs only its own
// files; a larger batch syncs each file system it touches once per step. Every result is final and every
// photo closed and unlocked afterwards, each file all written or not at all, as updateTimestamps promises.
PreparedWrite prepareUpdate(const std::string& path, const ChangePlan& plan, const WriteOptions& options = {});
void commitUpdates(std::vector<PreparedWrite>& batch);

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

// Creates a file in folder that has no name until linkFile gives it one, so that a crash leaves
// nothing behind; where the file system cannot do that, a named temporary "nameHint.tmp-XXXXXX" is
// made instead (tempName receives its name), held locked until it is closed. mode is given as to open (the umask applies). -1 on failure.
int createUnnamed(const std::string& folder, const std::string& nameHint, mode_t mode, std::string& tempName);

// Removes what killed runs left in folder under named temporaries of one kind ("NAME.tmp-XXXXXX", the
// six letters or digits mkstemp's): only regular files whose NAME ours accepts, that this user owns
// and that no live writer holds (a writer holds its named temporary locked). Each folder is looked
// through once per kind in a process.
void removeLeftoverTemporaries(const std::string& folder, const std::string& kind,
                               const std::function<bool(const std::string& name)>& ours);

// The leftovers of backup copies in folder: "PHOTO.old.tmp-XXXXXX" beside a file PHOTO.
void removeLeftoverBackupTemporaries(const std::string& folder);

// Gives the file made by createUnnamed the name dest, replacing what stands there (a file or a link,
// never written through). False (errno set) on failure; the temporary is then removed.
bool linkFile(int fd, const std::string& tempName, const std::string& dest);

}  // namespace kavelora
