// The project verbs: add, sort, set-shift, show, export.
#include "cli/commands.h"

namespace kavelora::cli {

int cmdAdd(const Args&) { return usageError("add is not available yet"); }
int cmdSort(const Args&) { return usageError("sort is not available yet"); }
int cmdSetShift(const Args&) { return usageError("set-shift is not available yet"); }
int cmdShow(const Args&) { return usageError("show is not available yet"); }
int cmdExport(const Args&) { return usageError("export is not available yet"); }

}  // namespace kavelora::cli
