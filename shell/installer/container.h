// The container appended to the program file: numbered blocks behind the program's own
// image, each at a file offset divisible by 4:
//
//   offset 0   block number (1-255)
//          1   the bytes 0x51 0x7A 0x5A ("QzZ")
//          4   the tag "Pemako Oy 1995" and its zero, in a field of 16 bytes
//         20   length L of the data, 32 bits, little-endian
//         24   L bytes of data, then up to 3 zeros to the next multiple of 4
//
// The last block may be followed by "*" filler. The data is a file's contents, plain or in
// the SZDD format the platform expands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace taskora {

inline constexpr unsigned char kBlockMarker[3] = {0x51, 0x7A, 0x5A};
inline constexpr char kBlockTag[] = "Pemako Oy 1995";
inline constexpr size_t kBlockTagField = 16;
inline constexpr size_t kBlockLengthAt = 20;
inline constexpr size_t kBlockHeaderSize = 24;
// The file is searched and copied in pieces of this size.
inline constexpr size_t kContainerPiece = 32000;

enum class BlockStatus {
    Found,
    NoSource,  // the program file cannot be read
    NotFound,  // no block of that number with the right tag
    CutShort,  // its length runs past the end of the file
};

struct BlockPlace {
    uint64_t dataOffset = 0;
    uint32_t length = 0;
};

// Finds block number in the open file, looking at the 4-byte groups from start (rounded up
// to a multiple of 4) on. A group that matches but whose tag is wrong does not end the
// search; the first one with the right tag is the block.
BlockStatus FindBlock(std::FILE* file, uint64_t fileSize, uint64_t start, int number, BlockPlace* place);

// Reads the data of block number of the program file at source (native), searching after
// the program's own image. data is empty unless Found.
BlockStatus ReadBlock(const std::string& source, int number, std::string& data);

// Copies block number of source into target (native paths). The data goes to a file beside
// target that replaces it only when the whole block was there, so a missing, mistagged or
// cut block, or a failed write, leaves no target (an existing one unchanged). 1 written,
// 0 not; what went wrong is logged.
int ExtractBlock(const std::string& target, const std::string& source, int number);

// One line for the log or the user: why block number of source was not read.
std::string BlockProblem(BlockStatus status, int number, const std::string& source);

}  // namespace taskora
