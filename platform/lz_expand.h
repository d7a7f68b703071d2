// Compressed files as Windows' COMPRESS wrote them and LZEXPAND read them (the "SZDD"
// format: a 14-byte header, then LZSS with a 4096-byte window that starts filled with
// blanks). The program's installation carries its sample and help files this way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace taskora {

// Expands SZDD data. Returns 1 and the expanded bytes, or 0 for data that is not SZDD or
// ends before its stated length (out is then left empty).
[[nodiscard]] int ExpandBytes(std::string_view compressed, std::string& out);
// Compresses bytes to SZDD; missingChar is the last character of the original name's
// extension that the compressed name replaces by '_' (0 when unknown).
std::string CompressBytes(std::string_view plain, char missingChar = 0);

// Expands the file at compressedPath into targetPath (native paths). The target is written
// beside and renamed, so that a failed expansion leaves no target file. 1 ok, 0 failed.
// A file without the SZDD header is copied as it is, as LZEXPAND did.
[[nodiscard]] int ExpandFile(const std::string& compressedPath, const std::string& targetPath);

// The original name's last character stored in an SZDD header, 0 when none or not SZDD.
char CompressedNameChar(std::string_view compressed);

}  // namespace taskora
