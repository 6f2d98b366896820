// Undoing the last save of a photo: its ".old" backup, made just before the save, is put back into
// the photo.
#pragma once

#include <string>

namespace kavelora {

enum class RestoreStatus {
    Restored,     // the photo holds the backup's bytes again; the .old is gone
    NoBackup,     // there is no FILE.old
    NotRegular,   // FILE.old, or FILE, is not a regular file (a folder, a device): left alone
    Busy,         // another program is writing the photo
    Failed,       // see error; the photo is as it was, or (when the copy broke off) FILE.old is kept
};

struct RestoreResult {
    RestoreStatus status = RestoreStatus::Failed;
    std::string backup;   // the .old path that was (or would have been) used
    std::string error;    // why it failed; with Restored, what could not be kept (the file's times)
    std::string finished; // an interrupted earlier write of the photo that was finished first
    bool ok() const { return status == RestoreStatus::Restored; }
};

// The name of a photo's backup: the name of the file itself (a symbolic link followed) with ".old"
// appended.
std::string backupPathOf(const std::string& photo);

// True when the photo has a backup that restorePhoto would take.
bool hasBackup(const std::string& photo);

// Puts the bytes of photo.old back into the photo itself, in place, under the writers' lock: its
// owner, permission bits, other names (hard links) and extended attributes stay; only the bytes that
// differ are written (all or none, as a save writes them), and the photo gets the backup's
// modification time back. A photo that is missing is restored all the same, by renaming the backup.
RestoreResult restorePhoto(const std::string& photo);

}  // namespace kavelora
