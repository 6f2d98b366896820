#include "metadata/restore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace kavelora {

std::string backupPathOf(const std::string& photo) { return photo + ".old"; }

bool hasBackup(const std::string& photo) {
    struct stat st {};
    return ::lstat(backupPathOf(photo).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

RestoreResult restorePhoto(const std::string& photo) {
    RestoreResult r;
    r.backup = backupPathOf(photo);
    struct stat st {};
    if (::lstat(r.backup.c_str(), &st) != 0) {
        r.status = RestoreStatus::NoBackup;
        return r;
    }
    // A rename would put a link or a folder where the photo was, or replace a link to the photo
    // with a copy: neither gives the photo back.
    if (!S_ISREG(st.st_mode)) {
        r.status = RestoreStatus::NotRegular;
        return r;
    }
    if (::lstat(photo.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        r.status = RestoreStatus::NotRegular;
        return r;
    }
    if (std::rename(r.backup.c_str(), photo.c_str()) != 0) {
        r.status = RestoreStatus::Failed;
        r.error = std::strerror(errno);
        return r;
    }
    r.status = RestoreStatus::Restored;
    return r;
}

}  // namespace kavelora
