// The verbs that undo and align: restore puts a photo's ".old" backup back in its place; align gives
// a set the mask (and, from two pairs, its entries the own masks) that make same-moment photos agree.
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "metadata/restore.h"

namespace kavelora::cli {

int cmdRestore(const Args& args) {
    if (args.empty()) return usageError("restore needs at least one FILE");
    int status = 0;
    for (const std::string& path : args) {
        const RestoreResult r = restorePhoto(path);
        std::string problem;
        switch (r.status) {
        case RestoreStatus::Restored:
            std::printf("%s\trestored from\t%s\n", path.c_str(), r.backup.c_str());
            continue;
        case RestoreStatus::NoBackup: problem = "no backup " + r.backup; break;
        case RestoreStatus::NotRegular: problem = r.backup + " or the photo is not a regular file; left as it is"; break;
        case RestoreStatus::Failed: problem = "cannot put " + r.backup + " in its place: " + r.error; break;
        }
        std::fflush(stdout);
        std::cerr << "kavelora-cli: " << path << ": " << problem << "\n";
        status = 1;
    }
    return status;
}

}  // namespace kavelora::cli
