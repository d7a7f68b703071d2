// Whole files read and written at once. A write never leaves a half-written file: the bytes
// go to a file beside the target, which is renamed over it only when everything was written
// and flushed to the disk.
#pragma once

#include <string>
#include <string_view>

namespace taskora {

// Reads the regular file at path (native). 1 read; 0 no such file; -1 it exists but is no
// regular file (a directory) or cannot be read. out is empty unless 1.
[[nodiscard]] int ReadFileBytes(const std::string& path, std::string& out);

// Who may read a written file. Shared: as the file it replaces allowed (a new file: as the
// umask allows). OwnerOnly: its owner alone (mode 0600), from the first byte on, for a file
// that holds a login or a key.
enum class FileAccess { Shared, OwnerOnly };

// Writes bytes as the file at path (native). 1 done; 0 failed, with the old file (if any)
// untouched and the file beside removed.
[[nodiscard]] int WriteFileReplacing(const std::string& path, std::string_view bytes,
                                   const std::string& besideSuffix = ".tmp", FileAccess access = FileAccess::Shared);
[[nodiscard]] int WriteFileReplacing(const std::string& path, std::string_view bytes, FileAccess access);

}  // namespace taskora
