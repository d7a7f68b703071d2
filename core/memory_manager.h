// The program's own sub-allocator. Every tree node, text, file buffer and scratch buffer
// lives in it: memory is taken from the system in 64 KB chunks that are never given back,
// handed out in blocks of 16-byte units that carry a header (free-list link, size in units,
// the caller's tag, a guard word) and a trailer guard, kept on one address-ordered circular
// free list with a roving pointer, and merged with its free neighbours on release.
//
// A block of n bytes takes ((n + 15) / 16) + 2 units; the caller gets the address just past
// the 16-byte header. No block crosses a chunk, so nothing above 65,504 bytes is ever given.
// Single-threaded, like the rest of the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace taskora {

// The 16-bit number each call site passes with its allocations, kept in the block header so
// that memory can be inspected.
using MemTag = uint16_t;

enum MemoryTag : MemTag {
    kTagChunk = 1,        // a chunk's own first block, and copies made by CopyChain
    kTagScratch = 12345,  // ScratchBuffer
};

inline constexpr uint32_t kUnitSize = 16;
inline constexpr uint32_t kChunkSize = 65536;
inline constexpr uint32_t kChunkUnits = kChunkSize / kUnitSize;       // 4,096
inline constexpr uint32_t kMaxAllocation = kChunkSize - 2 * kUnitSize;  // 65,504
inline constexpr uint32_t kBlockGuard = 0x55555555;
inline constexpr uint32_t kScratchSize = 512;  // what nearly every operation asks of ScratchBuffer

// A block of size bytes (payload not cleared), or null: for 0, for more than 65,504, when
// no chunk can be had, or when the failure countdown says so.
[[nodiscard]] void* Allocate(uint32_t size, MemTag tag);

// Allocate(firstSize, firstTag), then, when that gave a block, Allocate(secondSize,
// secondTag) into *second (null otherwise), with exactly their result: when the block
// after the rover holds both, both are cut from it in one step (a node and its text).
[[nodiscard]] void* AllocateTwo(uint32_t firstSize, MemTag firstTag, uint32_t secondSize, MemTag secondTag,
                                void** second);

// Puts a block back and yields null; null does nothing. A pointer that did not come from
// Allocate, whose header guard is damaged, or that is already free is ignored.
void* ReleaseBlock(const void* block);
// The usual spelling: p = Release(p) keeps p's type.
template <typename T>
T* Release(T* block) {
    ReleaseBlock(block);
    return nullptr;
}
inline void* Release(std::nullptr_t) { return nullptr; }

// Releases asked for between BeginReleaseBatch and the matching EndReleaseBatch are gathered
// and done at the end in address order, with exactly the result of doing them one by one
// as they were asked for (the same free list, the same rover): giving back a large tree
// then walks each chunk once instead of jumping about the list for every block. Allocate
// and the inspection calls below see every release asked for before them done. Batches
// nest; only the outermost end does the work.
void BeginReleaseBatch();
void EndReleaseBatch();
// Release(first) and then Release(second), with the same result; inside a batch, two
// blocks side by side (a node and the text cut just before it) are gathered in one step.
void ReleaseBlockPair(const void* first, const void* second);
struct ReleaseBatch {
    ReleaseBatch() { BeginReleaseBatch(); }
    ~ReleaseBatch() { EndReleaseBatch(); }
    ReleaseBatch(const ReleaseBatch&) = delete;
    ReleaseBatch& operator=(const ReleaseBatch&) = delete;
};

// Allocate with tag 12345; give it back with Release before the operation returns.
[[nodiscard]] char* ScratchBuffer(uint32_t size = kScratchSize);

// A copy of text (length + 1 bytes, the whole text) under tag, or null for a null text or
// when memory runs out.
[[nodiscard]] char* DuplicateString(const char* text, MemTag tag);

// Copies count bytes and yields target; nothing happens when count is 0 or a pointer null.
void* CopyBytes(void* target, const void* source, uint32_t count);

// Bytes taken from the system so far (65,536 per chunk), as a 32-bit count.
uint32_t TotalObtained();

// The memory report: one line per free block of 32 units (512 bytes) or more, filled into
// blockFormat with its number in the walk (from 1), its address as a 32-bit number (chunk
// number in the high half, offset in the low half) and its size in bytes; then one line
// filled into totalFormat with the number of free blocks and the free bytes. Null formats
// take the catalogue's texts 1004 and 1005 as built in; a format whose conversions do not
// fit those numbers yields an empty line. Each line is a message box titled "mem".
inline constexpr const char* kMemoryReportTitle = "mem";
inline constexpr const char* kMemoryBlockFormat = "%6ld address 0x%lx size %ld bytes";  // 1004
inline constexpr const char* kMemoryTotalFormat = "%6ld freememory %ld bytes";           // 1005
std::vector<std::string> MemoryReportLines(const char* blockFormat = nullptr,
                                           const char* totalFormat = nullptr);

// Fault hook for tests (the *_fault_test.cpp files): the nth call of Allocate from now that
// would otherwise be served (size 1 to 65,504; ScratchBuffer and DuplicateString count too)
// yields null; with persistent every call after it fails as well. 0 switches it off.
void SetAllocationFailureCountdown(int n, bool persistent = false);
// Calls still to go before the failure (0 when off or spent).
int AllocationFailureCountdown();

// Inspection, for tests and the report.
struct FreeBlockInfo {  // also describes allocated blocks (BlockInfo)
    uint32_t chunk;   // chunk number, from 1 in the order the chunks were obtained
    uint32_t offset;  // byte offset of the block header in its chunk
    uint32_t units;   // whole block, header and trailer included
    bool operator==(const FreeBlockInfo&) const = default;
};
// The free list in its order (the sentinel left out).
std::vector<FreeBlockInfo> FreeBlocks();
// Where an allocated block lies (header offset) and its size; zeros for null or a foreign
// pointer.
FreeBlockInfo BlockInfo(const void* block);
// Size in units and tag of an allocated block (0 for null or a foreign pointer).
uint32_t BlockUnits(const void* block);
MemTag BlockTag(const void* block);
uint32_t ChunkCount();

// Test only: forgets every block and chunk and sets the manager up afresh, as at start-up.
// Whatever still points into the old chunks dangles, so clear the AppContext (and with it
// the name table) at the same time. Normal code never gives chunks back.
void ResetMemoryManagerForTests();
// Test only: at most this many chunks will be obtained (0: as many as the system gives).
void SetChunkLimitForTests(uint32_t chunks);

}  // namespace taskora
