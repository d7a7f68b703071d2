// Where the program's own image ends in its file. The container is appended behind it,
// and the program's code and data may hold a block's marker by chance (the marker's bytes
// are in the code itself), so the block search starts here.
#pragma once

#include <cstdint>
#include <cstdio>

namespace taskora {

// The end of everything the ELF headers of the open file name: the program and section
// header tables, the segments and the sections that occupy file space; never past
// fileSize. 0 for a file that is not ELF: all of it is searched then.
uint64_t ProgramImageEnd(std::FILE* file, uint64_t fileSize);

}  // namespace taskora
