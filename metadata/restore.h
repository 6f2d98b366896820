// Undoing the last save of a photo: its ".old" backup, made just before the save, is put back in
// place of the photo.
#pragma once

#include <string>

namespace kavelora {

enum class RestoreStatus {
    Restored,     // FILE.old now is FILE; the .old is gone
    NoBackup,     // there is no FILE.old
    NotRegular,   // FILE.old, or FILE, is not a regular file (a folder, a link, a device): left alone
    Failed,       // the rename failed (see error); both files are as they were
};

struct RestoreResult {
    RestoreStatus status = RestoreStatus::Failed;
    std::string backup;  // the .old path that was (or would have been) used
    std::string error;   // the system's reason when the rename failed
    bool ok() const { return status == RestoreStatus::Restored; }
};

// The name of a photo's backup: the photo's name with ".old" appended.
std::string backupPathOf(const std::string& photo);

// True when the photo has a backup that restorePhoto would take.
bool hasBackup(const std::string& photo);

// Puts photo.old in place of photo with one rename in the same folder, so that at every moment the
// photo's name holds either the saved photo or the whole backup, never a part. The backup keeps the
// photo's permission bits and modification time (the writer gave them to it), so the photo comes
// back as it was before the save. A photo that is missing is restored all the same.
RestoreResult restorePhoto(const std::string& photo);

}  // namespace kavelora
