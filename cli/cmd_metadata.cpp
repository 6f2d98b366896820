// info and shift: reading and correcting photos in place.
#include "cli/commands.h"

namespace kavelora::cli {

int cmdInfo(const Args&) { return usageError("info is not available yet"); }
int cmdShift(const Args&) { return usageError("shift is not available yet"); }

}  // namespace kavelora::cli
