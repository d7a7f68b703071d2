// Whether another copy of this program runs for this user: a workbench on the edition
// would write its environ back over what Install lays out, and a second installer would
// lay out the same files at the same time.
#pragma once

#include <string>

namespace taskora {

// 1 when a process of this user other than this one runs the program file at program
// (native): the same file, or the file that was at that path when it started (one since
// replaced by a newer copy).
int AnotherCopyRunning(const std::string& program);

}  // namespace taskora
