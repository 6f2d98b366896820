// What keeps a photo whole while it is written in place: an advisory lock that every Kavelora process
// honours, the patches put in with as few writes as possible, and an intent record beside the photo
// from which the next program that opens the photo finishes a write that was cut off (kill -9, a
// power loss).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/photo_metadata.h"

namespace kavelora {

// Reads exactly n bytes at offset of the open file into out; false on a short read or an error.
bool readAt(int fd, std::int64_t offset, std::size_t n, std::string& out);

// How long a writer waits for another writer's lock before it calls the photo busy.
constexpr int DefaultLockWaitMs = 3000;

enum class LockStatus { Locked, Busy, Stopped, Failed };

// Takes the write lock on the whole of the open file fd (opened for writing), waiting up to waitMs for
// another holder to let go; Stopped when *stop turned true meanwhile. The lock belongs to the open
// file (not to the process), so two threads of one program exclude each other as two programs do,
// and closing another descriptor of the same file does not drop it. It goes with the last close.
LockStatus lockForWrite(int fd, int waitMs, const std::atomic<bool>* stop = nullptr);

// The intent record of a photo: the photo's name with ".kavelora-intent" appended.
std::string intentPathOf(const std::string& photo);

// What a write in hand will do to one file. The record is text:
//   kavelora-intent 1
//   file DEVICE INODE SIZE
//   patch OFFSET OLD-HEX NEW-HEX        one line per patch
//   end CHECKSUM                        FNV-1a 64 of every byte before this line, in hex
// A record without its end line, or with a wrong checksum, was cut off while it was written: the photo
// was not touched yet (the record is synced before the first patch).
struct IntentRecord {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::vector<BytePatch> patches;
};
std::string encodeIntent(const IntentRecord& record);
std::optional<IntentRecord> decodeIntent(std::string_view text);

// The record of a batch of writes in one folder: ".kavelora-intent" in the folder. One file for many
// photos, so that a batch makes and removes one record instead of one per photo. It is text:
//   kavelora-intent 2
//   file DEVICE INODE SIZE NAME-HEX     one per photo, its name in the folder in hex
//   patch OFFSET OLD-HEX NEW-HEX        the patches of the file above, one line each
//   end CHECKSUM                        as in a photo's own record
// Its writer makes it whole under no name, takes the write lock on it and only then names it, and
// holds that lock (as it holds every listed photo's) until the record is gone: a record that can be
// locked belongs to a writer that is no more.
struct BatchEntry {
    std::string name;  // the photo's name in the folder
    IntentRecord record;
};
std::string batchIntentPathOf(const std::string& folder);
std::string encodeBatchIntent(const std::vector<BatchEntry>& entries);
std::optional<std::vector<BatchEntry>> decodeBatchIntent(std::string_view text);

// Writes the batch record of folder, not synced (its caller syncs the file system), locked and named;
// returns the open record for removeBatchIntent. -1 (errno set, EEXIST when a record stands there
// already) when it cannot be made; nothing is left behind then.
int writeBatchIntent(const std::string& folder, const std::vector<BatchEntry>& entries);

// Removes the batch record made by writeBatchIntent once every listed photo is on the storage.
void removeBatchIntent(const std::string& folder, int fd);

// Creates the record beside the photo and (unless sync is false, for a caller that syncs a whole batch
// at once) syncs it and its folder. False (error says why) when it cannot be made; nothing has been
// written then.
bool writeIntent(const std::string& photo, const IntentRecord& record, std::string& error, bool sync = true);

// Puts the record of photo and its name in the folder on the storage (for one written with sync false).
bool syncIntent(const std::string& photo);

// Removes the record once the photo's patches are on the storage.
void removeIntent(const std::string& photo);

// Puts each patch's new bytes (or, with undo, its old bytes) into the open file: patches that lie
// within 64 KiB of each other go in with one write of the whole span, read first. False when a patch
// lies outside the file or a read or write fails.
bool applyPatches(int fd, std::uint64_t fileSize, const std::vector<BytePatch>& patches, bool undo = false);

// When an intent record stands beside the photo (a writer was killed), finishes that write: the
// places that still hold their old bytes get the new ones, and the record goes. A record cut off before
// it was whole, or one that no longer fits the file, is removed and the photo left as it is. Returns
// what was done, for the user ("" when there was no record). A record whose writer is still at work
// (it holds the lock) is left to it. A batch record of the photo's folder that lists the photo is
// finished for every photo it lists, each one checked and locked as this one.
std::string finishInterruptedWrite(const std::string& photo);

// Whether a record beside the photo (its own, or its folder's batch record listing it) asks for
// finishInterruptedWrite; a cheap look for a caller that has the photo open already. A symbolic link
// is not followed.
bool interruptedWriteBeside(const std::string& photo);

// The same for a photo its caller has open for writing (fd) and locked.
std::string finishInterruptedWriteLocked(int fd, const std::string& photo);

}  // namespace kavelora
