// Whole files read and written at once. A write never leaves a half-written file: the bytes
// go to a file beside the target, which is renamed over it only when everything was written.
#pragma once

#include <string>
#include <string_view>

namespace taskora {

// Reads the regular file at path (native). 1 read; 0 no such file; -1 it exists but is no
// regular file (a directory) or cannot be read. out is empty unless 1.
[[nodiscard]] int ReadFileBytes(const std::string& path, std::string& out);

// Writes bytes as the file at path (native). 1 done; 0 failed, with the old file (if any)
// untouched and the file beside removed.
[[nodiscard]] int WriteFileReplacing(const std::string& path, std::string_view bytes, const std::string& besideSuffix = ".tmp");

}  // namespace taskora
