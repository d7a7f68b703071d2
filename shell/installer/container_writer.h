// The build's side of the container: the staged installation's files appended to the
// program file as the blocks of the carried-files table, the compressed ones in the SZDD
// format, and every block read back before the program file is put in place.
#pragma once

#include <string>
#include <string_view>

namespace taskora {

// Appends block number (1-255) holding data to out: zeros first up to a multiple of 4, then
// the block and zeros up to the next multiple of 4.
void AppendBlock(std::string& out, int number, std::string_view data);
// The "*" filler the program file ends with.
void AppendFiller(std::string& out);

// Compresses plain to SZDD (missingChar: the last character of the name's extension) and
// expands the result again with the platform's expander. 1 with packed when it gives plain
// back byte for byte, else 0.
[[nodiscard]] int CompressChecked(std::string_view plain, char missingChar, std::string& packed);

// Writes target (native): the program file with the staged installation's carried files
// (stagedDir, native) appended, executable as the program is. Every block is read back from
// the new file as the installer reads it, and the compressed ones expanded, before it
// replaces target; on any failure target is left as it was. 1 done, 0 with the reason in
// error.
[[nodiscard]] int PackProgram(const std::string& program, const std::string& stagedDir, const std::string& target,
                              std::string& error);

}  // namespace taskora
