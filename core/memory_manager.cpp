#include "core/memory_manager.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/message_catalogue.h"

#if defined(__SANITIZE_ADDRESS__)
#define TASKORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TASKORA_ASAN 1
#endif
#endif
#ifdef TASKORA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace taskora {

namespace {

// Under AddressSanitizer the bytes of a block past what was asked for, and the payload of
// free blocks, are poisoned, so that an overrun inside a chunk is caught as it would be in
// the C library's heap. Headers stay readable: the manager walks them.
#ifdef TASKORA_ASAN
void poison(const void* at, size_t bytes) { __asan_poison_memory_region(at, bytes); }
void unpoison(const void* at, size_t bytes) { __asan_unpoison_memory_region(at, bytes); }
bool poisoned(const void* at, size_t bytes) { return __asan_region_is_poisoned(const_cast<void*>(at), bytes) != nullptr; }
#else
void poison(const void*, size_t) {}
void unpoison(const void*, size_t) {}
bool poisoned(const void*, size_t) { return false; }
#endif

// Header of every block, 16 bytes also on a 64-bit machine: the free-list link is a block
// reference (chunk number in the high half, byte offset in the low half) rather than a
// pointer, so every unit count stays as it was.
struct BlockHeader {
    uint32_t link;
    uint32_t size;  // units, header and trailer included
    uint32_t tag;
    uint32_t guard;
};
static_assert(sizeof(BlockHeader) == kUnitSize);

// Reference 0 is the sentinel, which sorts below every real block.
using BlockRef = uint32_t;
constexpr BlockRef kSentinel = 0;
constexpr uint32_t kMaxChunks = 65535;
constexpr int kShortWalk = 4;
// Bounds of this size or more are also kept as bits, so that a search for a large block
// (a scratch buffer, a file buffer) skips the groups and chunks of small fragments at once.
constexpr uint32_t kBigUnits = 32;

// Which units of a chunk start a free block. It answers "the last free block before h" and
// "the next free block after the rover that is large enough" without walking the list; the
// list itself stays the authority on order and merging.
//
// The size bounds are upper bounds: raised at once when a free block grows or appears, and
// lowered only when a search finds a group or chunk holds nothing as large, so that the
// common allocation (a cut from the block after the rover) costs no bookkeeping.
struct ChunkIndex {
    uint64_t summary;         // bit w: words[w] is not zero
    uint64_t words[64];       // bit u % 64 of word u / 64: unit u starts a free block
    uint16_t groupBound[64];  // no free block starting in group w is larger
    uint64_t bigGroups;       // bit w: groupBound[w] is kBigUnits or more
    uint64_t pending[64];     // bit u: the block at unit u waits in the release batch
    // Bit u: a block waiting in the batch ends at unit u (one ending at the chunk's end has
    // no bit). Set while its header is at hand, so the batch finds where its blocks end
    // without reading their headers again.
    uint64_t pendingEnd[64];
    uint64_t pad[46];  // to 2 KB: finding a chunk's index is a shift
};
static_assert(sizeof(ChunkIndex) == 2048);

// The whole state is zero at program start, which is exactly the set-up state: rover at the
// sentinel, nothing obtained. The sentinel (link to itself, size 0) is the first unit of the
// reserved address space, where chunk number 0 would lie; so a block reference is simply the
// offset of a header from the start of that space.
struct Manager {
    BlockRef rover;
    uint32_t total;
    char* region;           // reserved address space; chunk c lies at region + c * 64 KB
    uint32_t capacity;      // chunks the region can hold
    uint32_t chunkCount;
    uint32_t chunkLimit;    // tests only
    ChunkIndex* index;      // index[c - 1]
    uint64_t chunkBits[(kMaxChunks + 1) / 64 + 1];  // bit c: chunk c has a free block
    uint16_t bandBound[(kMaxChunks + 1) / 64 + 1];  // bound of chunks 64 b to 64 b + 63
    // chunkBound[c]: no free block in chunk c is larger. Kept side by side rather than in
    // each chunk's index, so that a search past many full chunks reads a few cache lines.
    uint16_t chunkBound[kMaxChunks + 1];
    uint64_t bigChunks[(kMaxChunks + 1) / 64 + 1];  // bit c: chunkBound[c] is kBigUnits or more
    uint64_t pendingChunks[(kMaxChunks + 1) / 64 + 1];  // bit c: chunk c has a block waiting
    // The answer to the last search from the start of the list: the first free block of
    // wrapNeed units or more and the free block before it. A scratch buffer given back
    // leaves the rover at the last free block, so the next one is searched from the start
    // again; the answer stands while no free block before it grows that large and its
    // block and the one before it are still there (checked when it is used).
    uint32_t wrapNeed;      // 0: no answer kept
    BlockRef wrapFit;
    BlockRef wrapPrev;
    // The last block given out, cut from the end of the free block `from` (kSentinel: a
    // whole free block, of fromSize units before the cut) by a search that began at the
    // rover `roverBefore` and left the rover at `prev`. While that cut is the last change of
    // the free list and the rover, a release of the block only gives its units back to
    // `from`. When the search had begun at `from` itself, as a buffer taken and given back
    // over and over does, the state after that release is the one the search began from,
    // so the next search for as many units must end as it did: it is done again without
    // walking. The values before the cut are kept so that neither step reads what the
    // other has just written.
    struct LastCut {
        BlockRef taken;
        BlockRef from;
        BlockRef prev;
        BlockRef roverBefore;
        uint32_t need;
        uint32_t fromSize;
    } last;
    enum : uint8_t { kChanged, kCut, kUndone } lastState;  // what the last change was
    BlockRef batchLast;     // the last release asked for in the batch
    BlockRef openRun;       // the run being gathered (kSentinel: none), not yet marked
    uint32_t openEnd;       // the unit of its chunk where it ends
    int batchDepth;
    bool batchPending;      // a release waits in the batch
    int countdown;
    bool persistent;
    bool failing;
    bool ready;             // Allocate may skip the above: a region, the failure hook
                            // off, no release waiting (false at start-up)
};
Manager g;

void updateReady() { g.ready = g.region && g.countdown <= 0 && !g.failing && !g.batchPending; }

uint32_t chunkOf(BlockRef r) { return r >> 16; }
uint32_t offsetOf(BlockRef r) { return r & 0xFFFF; }
BlockRef makeRef(uint32_t chunk, uint32_t offset) { return (chunk << 16) | offset; }
char* chunkBase(uint32_t chunk) { return g.region + size_t(chunk) * kChunkSize; }

[[gnu::always_inline]] inline BlockHeader* hdr(BlockRef r) { return reinterpret_cast<BlockHeader*>(g.region + r); }

bool sameChunk(BlockRef a, BlockRef b) { return a != kSentinel && chunkOf(a) == chunkOf(b); }

// The block reference of a header address, when it lies on a unit boundary in a chunk.
[[gnu::always_inline]] inline bool refOf(const void* header, BlockRef* out) {
    // One unsigned comparison: below the first chunk wraps round to a huge difference, and
    // with no region yet there are no chunks.
    auto p = reinterpret_cast<uintptr_t>(header);
    uintptr_t diff = p - reinterpret_cast<uintptr_t>(g.region) - kChunkSize;
    if (diff >= uintptr_t(g.chunkCount) * kChunkSize || p % kUnitSize != 0) return false;
    *out = BlockRef(diff + kChunkSize);
    return true;
}

// A free block starting at r has grown to (or appeared with) units.
// A free block before the kept answer has grown or appeared: it may now be the answer.
// (The answer itself used up, or the block before it changed, is seen when it is used.)
[[gnu::always_inline]] inline void noteGrown(BlockRef r, uint32_t units) {
    if (r < g.wrapFit && units >= g.wrapNeed) g.wrapNeed = 0;
}

[[gnu::always_inline]] inline void raiseBound(BlockRef r, uint32_t units) {
    noteGrown(r, units);
    ChunkIndex& ci = g.index[chunkOf(r) - 1];
    uint32_t w = offsetOf(r) / kUnitSize >> 6;
    uint16_t& group = ci.groupBound[w];
    if (group >= units) return;  // the chunk's and the band's bounds are never below it
    group = uint16_t(units);
    uint32_t c = chunkOf(r);
    uint16_t& chunk = g.chunkBound[c];
    if (chunk < units) chunk = uint16_t(units);
    uint16_t& band = g.bandBound[c >> 6];
    if (band < units) band = uint16_t(units);
    if (units >= kBigUnits) {
        ci.bigGroups |= uint64_t(1) << w;
        g.bigChunks[c >> 6] |= uint64_t(1) << (c & 63);
    }
}

void setGroupBound(ChunkIndex& ci, uint32_t w, uint32_t bound) {
    ci.groupBound[w] = uint16_t(bound);
    if (bound < kBigUnits) ci.bigGroups &= ~(uint64_t(1) << w);
}

void setChunkBound(uint32_t c, uint32_t bound) {
    g.chunkBound[c] = uint16_t(bound);
    if (bound < kBigUnits) g.bigChunks[c >> 6] &= ~(uint64_t(1) << (c & 63));
}

void setFree(BlockRef r, uint32_t units) {
    ChunkIndex& ci = g.index[chunkOf(r) - 1];
    uint32_t u = offsetOf(r) / kUnitSize;
    ci.words[u >> 6] |= uint64_t(1) << (u & 63);
    ci.summary |= uint64_t(1) << (u >> 6);
    g.chunkBits[chunkOf(r) >> 6] |= uint64_t(1) << (chunkOf(r) & 63);
    raiseBound(r, units);
}

void clearFree(BlockRef r) {
    ChunkIndex& ci = g.index[chunkOf(r) - 1];
    uint32_t u = offsetOf(r) / kUnitSize;
    uint64_t& word = ci.words[u >> 6];
    word &= ~(uint64_t(1) << (u & 63));
    if (word == 0) ci.summary &= ~(uint64_t(1) << (u >> 6));
    if (ci.summary == 0) g.chunkBits[chunkOf(r) >> 6] &= ~(uint64_t(1) << (chunkOf(r) & 63));
}

// The free block at from has become the one at to, further down the same chunk.
void moveFree(BlockRef from, BlockRef to, uint32_t units) {
    ChunkIndex& ci = g.index[chunkOf(to) - 1];
    uint32_t f = offsetOf(from) / kUnitSize, t = offsetOf(to) / kUnitSize;
    uint64_t& fromWord = ci.words[f >> 6];
    fromWord &= ~(uint64_t(1) << (f & 63));
    if (fromWord == 0) ci.summary &= ~(uint64_t(1) << (f >> 6));
    ci.words[t >> 6] |= uint64_t(1) << (t & 63);
    ci.summary |= uint64_t(1) << (t >> 6);
    raiseBound(to, units);
}

int highestBit(uint64_t v) { return 63 - std::countl_zero(v); }

BlockRef lastFreeIn(uint32_t chunk) {
    const ChunkIndex& ci = g.index[chunk - 1];
    int w = highestBit(ci.summary);
    return makeRef(chunk, uint32_t(w * 64 + highestBit(ci.words[w])) * kUnitSize);
}

// The last free block before h in address order, or the sentinel: where the walk from the
// rover would stop.
[[gnu::always_inline]] inline BlockRef lastFreeBefore(BlockRef h) {
    uint32_t c = chunkOf(h);
    const ChunkIndex& ci = g.index[c - 1];
    uint32_t u = offsetOf(h) / kUnitSize, w = u >> 6;
    uint64_t below = ci.words[w] & ((uint64_t(1) << (u & 63)) - 1);
    if (below) return makeRef(c, (w * 64 + highestBit(below)) * kUnitSize);
    uint64_t words = ci.summary & ((uint64_t(1) << w) - 1);
    if (words) {
        int w2 = highestBit(words);
        return makeRef(c, uint32_t(w2 * 64 + highestBit(ci.words[w2])) * kUnitSize);
    }
    for (int cw = int(c >> 6); cw >= 0; --cw) {
        uint64_t bits = g.chunkBits[cw];
        if (cw == int(c >> 6)) bits &= (uint64_t(1) << (c & 63)) - 1;
        if (bits) return lastFreeIn(uint32_t(cw * 64 + highestBit(bits)));
    }
    return kSentinel;
}

// The first free block of group w of chunk c starting at unit from or later that holds need
// units. A search of the whole group that finds none tightens the group's bound.
[[gnu::always_inline]] inline BlockRef fitInGroup(uint32_t c, uint32_t w, uint32_t from, uint32_t need) {
    ChunkIndex& ci = g.index[c - 1];
    if (ci.groupBound[w] < need) return kSentinel;
    uint64_t bits = ci.words[w];
    if (from & 63) bits &= ~uint64_t(0) << (from & 63);
    uint32_t largest = 0;
    while (bits) {
        uint32_t unit = w * 64 + uint32_t(std::countr_zero(bits));
        bits &= bits - 1;
        BlockRef r = makeRef(c, unit * kUnitSize);
        uint32_t size = hdr(r)->size;
        if (size >= need) return r;
        largest = std::max(largest, size);
    }
    // The blocks before from count too, or a bound left high by them would send every
    // later search back here.
    if (from & 63)
        for (uint64_t below = ci.words[w] & ~(~uint64_t(0) << (from & 63)); below; below &= below - 1)
            largest = std::max(largest, hdr(makeRef(c, (w * 64 + uint32_t(std::countr_zero(below))) * kUnitSize))->size);
    setGroupBound(ci, w, largest);
    return kSentinel;
}

BlockRef fitInChunk(uint32_t c, uint32_t fromUnit, uint32_t need) {
    if (g.chunkBound[c] < need) return kSentinel;
    ChunkIndex& ci = g.index[c - 1];
    const uint32_t firstGroup = fromUnit >> 6;
    if (need >= kBigUnits) {
        // Only groups holding a large block can hold one this large.
        for (uint64_t groups = ci.bigGroups & (~uint64_t(0) << firstGroup); groups; groups &= groups - 1) {
            uint32_t w = uint32_t(std::countr_zero(groups));
            BlockRef r = fitInGroup(c, w, w == firstGroup ? fromUnit : 0, need);
            if (r != kSentinel) return r;
        }
    } else {
        for (uint32_t w = firstGroup; w < 64; ++w) {
            BlockRef r = fitInGroup(c, w, w == firstGroup ? fromUnit : 0, need);
            if (r != kSentinel) return r;
        }
    }
    uint16_t bound = 0;
    for (uint16_t b : ci.groupBound) bound = std::max(bound, b);
    setChunkBound(c, bound);
    return kSentinel;
}

// The first chunk from first to last (one band) whose bound admits need, or 0.
uint32_t nextCandidate(uint32_t first, uint32_t last, uint32_t need) {
    if (need >= kBigUnits) {
        uint64_t bits = g.bigChunks[first >> 6] & (~uint64_t(0) << (first & 63));
        for (; bits; bits &= bits - 1) {
            uint32_t chunk = (first & ~63u) + uint32_t(std::countr_zero(bits));
            if (chunk > last) return 0;
            if (g.chunkBound[chunk] >= need) return chunk;
        }
        return 0;
    }
    for (uint32_t chunk = first; chunk <= last; ++chunk)
        if (g.chunkBound[chunk] >= need) return chunk;
    return 0;
}

// The first free block after `after` in address order that holds need units, or the
// sentinel: where the walk from the rover would stop before it comes round again.
BlockRef firstFitAfter(BlockRef after, uint32_t need) {
    uint32_t c = chunkOf(after);
    if (after != kSentinel) {
        BlockRef r = fitInChunk(c, offsetOf(after) / kUnitSize + 1, need);
        if (r != kSentinel) return r;
    }
    for (uint32_t band = (c + 1) >> 6; band <= (g.chunkCount >> 6); ++band) {
        if (g.bandBound[band] < need) continue;
        uint32_t first = std::max(std::max(band * 64, c + 1), 1u), last = std::min(band * 64 + 63, g.chunkCount);
        for (uint32_t chunk = first; chunk <= last && (chunk = nextCandidate(chunk, last, need)); ++chunk) {
            BlockRef r = fitInChunk(chunk, 0, need);
            if (r != kSentinel) return r;
        }
        uint16_t bound = 0;  // chunk bounds are upper bounds, scanned or not
        for (uint32_t chunk = std::max(band * 64, 1u); chunk <= last; ++chunk)
            bound = std::max(bound, g.chunkBound[chunk]);
        g.bandBound[band] = bound;
    }
    return kSentinel;
}

bool reserveRegion() {
    for (uint32_t chunks = kMaxChunks; chunks >= 16; chunks /= 2) {
        const size_t bytes = size_t(chunks + 1) * kChunkSize;
        void* region = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (region == MAP_FAILED) continue;
        void* index = mmap(nullptr, size_t(chunks) * sizeof(ChunkIndex), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (index == MAP_FAILED || mprotect(region, 4096, PROT_READ | PROT_WRITE) != 0) {
            munmap(region, bytes);
            if (index != MAP_FAILED) munmap(index, size_t(chunks) * sizeof(ChunkIndex));
            continue;
        }
        g.region = static_cast<char*>(region);
        g.index = static_cast<ChunkIndex*>(index);
        g.capacity = chunks;
        return true;
    }
    return false;
}

// A block given out links to itself, which no free block does: so a second release, or one
// of a stale header left inside merged memory, is told from a real one.
[[gnu::always_inline]] inline void writeBlock(BlockRef r, uint32_t units, uint32_t tag) {
    char* at = g.region + r;
    auto* b = reinterpret_cast<BlockHeader*>(at);
    b->link = r;
    b->size = units;
    b->tag = tag;
    b->guard = kBlockGuard;
    uint32_t trailer = kBlockGuard;
    std::memcpy(at + size_t(units - 1) * kUnitSize, &trailer, 4);
}

void poisonPayload(BlockRef h);
void releaseRun(BlockRef h, uint32_t units);

// Takes one more chunk from the system and puts it on the free list.
bool obtainChunk() {
    if (g.chunkCount >= g.capacity || (g.chunkLimit && g.chunkCount >= g.chunkLimit)) return false;
    char* base = chunkBase(g.chunkCount + 1);
    if (mprotect(base, kChunkSize, PROT_READ | PROT_WRITE) != 0) return false;
    unpoison(base, kChunkSize);
    ++g.chunkCount;
    g.total += kChunkSize;
    BlockRef r = makeRef(g.chunkCount, 0);
    writeBlock(r, kChunkUnits, kTagChunk);
    // Put on the list at once, also while a release batch is open.
    poisonPayload(r);
    releaseRun(r, kChunkUnits);
    return true;
}

bool failureHookFires() {
    if (g.failing) return true;
    if (g.countdown <= 0) return false;
    bool fires = --g.countdown == 0;
    if (fires) g.failing = g.persistent;
    updateReady();
    return fires;
}

// A block that is given out now: its header on a unit boundary of a chunk, linked to itself,
// guard intact, and a size that stays in its chunk.
[[gnu::always_inline]] inline bool validBlock(const void* block, BlockRef* out) {
    if (!block) return false;
    BlockRef h;
    if (!refOf(static_cast<const char*>(block) - kUnitSize, &h)) return false;
    const BlockHeader* b = hdr(h);
    if (poisoned(b, sizeof *b)) return false;
    if (b->guard != kBlockGuard || b->link != h) return false;
    if (b->size < 3 || offsetOf(h) + size_t(b->size) * kUnitSize > kChunkSize) return false;
    *out = h;
    return true;
}

// Gives out need units at taken, cut from the end of the free block `from` (kSentinel when
// taken was a whole free block), with the rover left at prev. A scratch buffer's cut is
// remembered, so that its release and the next buffer's search can be short.
[[gnu::always_inline]] inline void* giveOut(BlockRef taken, uint32_t need, uint32_t size, MemTag tag, BlockRef prev,
                                           BlockRef from) {
    if (tag == kTagScratch && from != kSentinel) {
        g.last = {taken, from, prev, g.rover, need, hdr(from)->size + need};
        g.lastState = Manager::kCut;
    } else {
        g.lastState = Manager::kChanged;
    }
    char* at = reinterpret_cast<char*>(hdr(taken));
    unpoison(at, size_t(need) * kUnitSize);
    writeBlock(taken, need, tag);
    poison(at + kUnitSize + size, size_t(need - 1) * kUnitSize - size);
    g.rover = prev;
    return at + kUnitSize;
}

bool isFreeStart(BlockRef r) {
    uint32_t u = offsetOf(r) / kUnitSize;
    return (g.index[chunkOf(r) - 1].words[u >> 6] >> (u & 63)) & 1;
}

// Whether the kept answer of the search from the start stands for need: its block still
// free and large enough, the block before it still the one that links to it.
[[gnu::always_inline]] inline bool keptAnswerHolds(uint32_t need) {
    if (g.wrapNeed != need || !isFreeStart(g.wrapFit) || hdr(g.wrapFit)->size < need) return false;
    if (g.wrapPrev != kSentinel && !isFreeStart(g.wrapPrev)) return false;
    return hdr(g.wrapPrev)->link == g.wrapFit;
}

// The walk from the rover beyond its first block: prev and cur as the first step left them.
void* allocateWalking(BlockRef prev, BlockRef cur, uint32_t need, uint32_t size, MemTag tag) {
    for (;;) {
        BlockHeader* c = hdr(cur);
        if (c->size < need) {
            // The walk would go on round the list to the first block large enough; the
            // index finds that block, and its predecessor, directly.
            // Every block from the rover to cur was too small: first the blocks after cur,
            // then, when the walk has passed the sentinel or cur is the rover, none is left;
            // otherwise round from the start of the list, which can only end at the rover.
            BlockRef fit = kSentinel;
            BlockRef before = kSentinel;
            if (cur != g.rover) {
                fit = cur != kSentinel ? firstFitAfter(cur, need) : kSentinel;
                if (fit != kSentinel) {
                    before = lastFreeBefore(fit);
                } else if (cur == kSentinel || cur > g.rover) {
                    if (!keptAnswerHolds(need)) {
                        g.wrapFit = firstFitAfter(kSentinel, need);
                        g.wrapPrev = g.wrapFit != kSentinel ? lastFreeBefore(g.wrapFit) : kSentinel;
                        g.wrapNeed = g.wrapFit != kSentinel ? need : 0;
                    }
                    if (g.wrapNeed == need) {
                        fit = g.wrapFit;
                        before = g.wrapPrev;
                    }
                }
            }
            if (fit == kSentinel) {
                if (!obtainChunk()) {
                    g.lastState = Manager::kChanged;  // the search may have lowered bounds
                    return nullptr;
                }
                prev = g.rover;
                cur = hdr(prev)->link;
                continue;
            }
            cur = fit;
            prev = before;
            c = hdr(cur);
        }
        BlockRef taken = cur;
        if (c->size == need) {
            hdr(prev)->link = c->link;
            clearFree(cur);
        } else {
            c->size -= need;
            taken = cur + c->size * kUnitSize;
        }
        return giveOut(taken, need, size, tag, prev, taken == cur ? kSentinel : cur);
    }
}

// Puts back the given-out blocks that fill units units from h: one block, or a run of
// neighbours released together (their payloads poisoned and inner headers unlinked by the
// caller). They merge with the free block that ends where they begin and the one that
// begins where they end, or enter the list after the last free block before them.
void releaseRun(BlockRef h, uint32_t units) {
    g.lastState = Manager::kChanged;
    BlockHeader* hb = hdr(h);
    // The walk from the rover, a few steps as they are, then the index.
    BlockRef q = h < g.rover ? kSentinel : g.rover;
    for (int step = 0;; ++step) {
        BlockRef n = hdr(q)->link;
        if (n == kSentinel || n >= h) break;
        if (step == kShortWalk) {
            q = lastFreeBefore(h);
            break;
        }
        q = n;
    }
    BlockHeader* qb = hdr(q);
    hb->link = kSentinel;  // no longer given out, even where it merges into q
    const BlockRef hEnd = h + units * kUnitSize;
    if (sameChunk(q, h) && q + qb->size * kUnitSize == h) {
        qb->size += units;
        BlockRef n = qb->link;
        if (sameChunk(n, h) && n == hEnd) {
            qb->size += hdr(n)->size;
            qb->link = hdr(n)->link;
            clearFree(n);
        }
        raiseBound(q, qb->size);
        g.rover = q;
        return;
    }
    BlockRef n = qb->link;
    hb->size = units;
    if (sameChunk(n, h) && n == hEnd) {
        hb->size += hdr(n)->size;
        hb->link = hdr(n)->link;
        clearFree(n);
    } else {
        hb->link = n;
    }
    qb->link = h;
    setFree(h, hb->size);
    g.rover = q;
}

void poisonPayload(BlockRef h) {
    poison(reinterpret_cast<char*>(hdr(h)) + kUnitSize, size_t(hdr(h)->size - 1) * kUnitSize);
}

// Marks the given-out blocks from h up to unit end of h's chunk as waiting in the batch:
// a run starts at h and ends at end (one ending at the chunk's end has no bit).
[[gnu::always_inline]] inline void markRun(BlockRef h, uint32_t end) {
    ChunkIndex& ci = g.index[chunkOf(h) - 1];
    uint32_t u = offsetOf(h) / kUnitSize;
    ci.pending[u >> 6] |= uint64_t(1) << (u & 63);
    if (end < kChunkUnits) ci.pendingEnd[end >> 6] |= uint64_t(1) << (end & 63);
    g.pendingChunks[chunkOf(h) >> 6] |= uint64_t(1) << (chunkOf(h) & 63);
}

// The given-out blocks from h up to unit end of h's chunk wait in the batch. Blocks given
// back one after another that lie side by side (a tree released in the order it was cut)
// grow the open run, which is marked in the index only when a block elsewhere comes or the
// batch is done. The caller has unlinked their headers, so that a second release of one
// is refused like any other.
[[gnu::always_inline]] inline void gatherRun(BlockRef h, uint32_t end) {
    // The sentinel's chunk number, 0, is no chunk's: with no run open this never matches.
    if (chunkOf(h) == chunkOf(g.openRun)) {
        if (end == offsetOf(g.openRun) / kUnitSize) {
            g.openRun = h;
            return;
        }
        if (offsetOf(h) / kUnitSize == g.openEnd) {
            g.openEnd = end;
            return;
        }
    }
    if (g.openRun != kSentinel) markRun(g.openRun, g.openEnd);
    g.openRun = h;
    g.openEnd = end;
    g.batchPending = true;
    g.ready = false;
}

// A release asked for inside a batch: gathered, done by flushReleases.
void gather(BlockRef h) {
    BlockHeader* hb = hdr(h);
    hb->link = kSentinel;
    gatherRun(h, offsetOf(h) / kUnitSize + hb->size);
    g.batchLast = h;
}

// The waiting releases of one chunk in address order, neighbours put back as one run. A
// run begins at a waiting block that no waiting block ends at, and ends at a waiting end
// where no waiting block begins (or at the chunk's end); so the runs come from the bits
// alone, a word at a time.
void flushChunk(uint32_t c) {
    ChunkIndex& ci = g.index[c - 1];
    uint32_t runStart = kChunkUnits;  // none open
    for (uint32_t w = 0; w < kChunkUnits / 64; ++w) {
        uint64_t starts = ci.pending[w] & ~ci.pendingEnd[w];
        uint64_t ends = ci.pendingEnd[w] & ~ci.pending[w];
        ci.pending[w] = 0;
        ci.pendingEnd[w] = 0;
        for (uint64_t events = starts | ends; events; events &= events - 1) {
            uint32_t unit = w * 64 + uint32_t(std::countr_zero(events));
            if (starts & (events & -events)) {
                runStart = unit;
                continue;
            }
            BlockRef h = makeRef(c, runStart * kUnitSize);
            poison(reinterpret_cast<char*>(hdr(h)) + kUnitSize, size_t(unit - runStart - 1) * kUnitSize);
            releaseRun(h, unit - runStart);
            runStart = kChunkUnits;
        }
    }
    if (runStart < kChunkUnits) {
        BlockRef h = makeRef(c, runStart * kUnitSize);
        poison(reinterpret_cast<char*>(hdr(h)) + kUnitSize, size_t(kChunkUnits - runStart - 1) * kUnitSize);
        releaseRun(h, kChunkUnits - runStart);
    }
}

// Does the batch's releases. The free list after a set of releases does not depend on their
// order (free neighbours are always merged) and the rover is set by the last one alone, so
// all but the last go in address order, where each finds its place next to the one before,
// and the last goes last.
void flushReleases() {
    if (!g.batchPending) return;
    g.batchPending = false;
    updateReady();
    markRun(g.openRun, g.openEnd);
    g.openRun = kSentinel;
    // The last release comes out of its run: the run starts after it where it began with
    // it, else the part before it ends at it; and likewise at its end.
    BlockRef last = g.batchLast;
    ChunkIndex& lastIndex = g.index[chunkOf(last) - 1];
    uint32_t lastUnit = offsetOf(last) / kUnitSize;
    uint64_t bit = uint64_t(1) << (lastUnit & 63);
    if (lastIndex.pending[lastUnit >> 6] & bit)
        lastIndex.pending[lastUnit >> 6] &= ~bit;
    else
        lastIndex.pendingEnd[lastUnit >> 6] |= bit;
    uint32_t lastEnd = lastUnit + hdr(last)->size;
    if (lastEnd < kChunkUnits) {
        uint64_t endBit = uint64_t(1) << (lastEnd & 63);
        if (lastIndex.pendingEnd[lastEnd >> 6] & endBit)
            lastIndex.pendingEnd[lastEnd >> 6] &= ~endBit;
        else
            lastIndex.pending[lastEnd >> 6] |= endBit;
    }
    for (uint32_t cw = 0; cw <= (g.chunkCount >> 6); ++cw) {
        for (uint64_t bits = g.pendingChunks[cw]; bits; bits &= bits - 1) {
            uint32_t c = cw * 64 + uint32_t(std::countr_zero(bits));
            flushChunk(c);  // also when only `last` waited there: its end's bit goes
        }
        g.pendingChunks[cw] = 0;
    }
    poisonPayload(last);
    releaseRun(last, hdr(last)->size);
}

// Puts back a given-out block at once.
[[gnu::noinline]] void releaseNow(BlockRef h) {
    poisonPayload(h);
    BlockHeader* hb = hdr(h);
    // The common case in short: the last free block before h is the rover or the one after
    // it, and h joins onto its end with no free block right after h.
    BlockRef q = h < g.rover ? kSentinel : g.rover;
    BlockRef n = hdr(q)->link;
    if (n != kSentinel && n < h) {
        q = n;
        n = hdr(q)->link;
    }
    if (n == kSentinel || n > h) {
        BlockHeader* qb = hdr(q);
        const bool joinsBefore = sameChunk(q, h) && q + qb->size * kUnitSize == h;
        const bool joinsAfter = sameChunk(n, h) && n == h + hb->size * kUnitSize;
        if (joinsBefore && !joinsAfter) {
            hb->link = kSentinel;
            qb->size += hb->size;
            raiseBound(q, qb->size);
            g.rover = q;
            g.lastState = Manager::kChanged;
            return;
        }
        if (joinsAfter && !joinsBefore) {
            // h takes the place of the free block after it, as blocks released in the order
            // they were taken do.
            hb->size += hdr(n)->size;
            hb->link = hdr(n)->link;
            qb->link = h;
            moveFree(n, h, hb->size);
            g.rover = q;
            g.lastState = Manager::kChanged;
            return;
        }
    }
    releaseRun(h, hb->size);
}

// Allocate beyond the block after the rover: the wrap round the list, the walk, a new chunk.
[[gnu::noinline]] void* allocateFurther(BlockRef prev, BlockRef cur, uint32_t need, uint32_t size, MemTag tag) {
    BlockHeader* c = hdr(cur);
    if (c->size < need && cur != g.rover) {
        // Past the last free block the walk goes on from the start of the list.
        if (cur == kSentinel && keptAnswerHolds(need)) {
            BlockHeader* f = hdr(g.wrapFit);
            if (f->size > need) {
                f->size -= need;
                return giveOut(g.wrapFit + f->size * kUnitSize, need, size, tag, g.wrapPrev, g.wrapFit);
            }
        }
        BlockRef next = c->link;
        BlockHeader* n = hdr(next);
        if (n->size > need) {
            n->size -= need;
            return giveOut(next + n->size * kUnitSize, need, size, tag, cur, next);
        }
    }
    return allocateWalking(prev, cur, need, size, tag);
}

// Allocate once it may take its short way (no release batch to do, the failure hook off).
[[gnu::always_inline]] inline void* allocateReady(uint32_t size, MemTag tag) {
    const uint32_t need = (size + 15) / 16 + 2;
    BlockRef prev = g.rover;
    BlockRef cur = hdr(prev)->link;
    BlockHeader* c = hdr(cur);
    // Nearly always the block after the rover, or the one after that, is larger than asked:
    // its last units go.
    if (c->size > need) [[likely]] {
        c->size -= need;
        return giveOut(cur + c->size * kUnitSize, need, size, tag, prev, cur);
    }
    return allocateFurther(prev, cur, need, size, tag);
}

// Allocate when it may not take its short way: the first call, a release batch to do, the
// failure hook armed.
[[gnu::noinline]] void* allocateUnready(uint32_t size, MemTag tag) {
    flushReleases();
    if (failureHookFires()) return nullptr;
    if (!g.region && !reserveRegion()) return nullptr;
    updateReady();
    return allocateReady(size, tag);
}

}  // namespace

void* Allocate(uint32_t size, MemTag tag) {
    // Checked before any arithmetic, so a huge request cannot wrap round to a small block.
    if (size - 1 >= kMaxAllocation) return nullptr;
    if (!g.ready) [[unlikely]]
        return allocateUnready(size, tag);
    return allocateReady(size, tag);
}

void* AllocateTwo(uint32_t firstSize, MemTag firstTag, uint32_t secondSize, MemTag secondTag, void** second) {
    // The second search starts where the first left the rover, at the same block, and
    // finds it still larger than asked when it was larger than both: cut the two at once.
    // (Neither is a scratch buffer, whose cut would be remembered; the rover stays.)
    if (g.ready && firstSize - 1 < kMaxAllocation && secondSize - 1 < kMaxAllocation && firstTag != kTagScratch &&
        secondTag != kTagScratch) {
        const uint32_t needFirst = (firstSize + 15) / 16 + 2, needSecond = (secondSize + 15) / 16 + 2;
        const BlockRef cur = hdr(g.rover)->link;
        BlockHeader* c = hdr(cur);
        if (c->size > needFirst + needSecond) [[likely]] {
            c->size -= needFirst + needSecond;
            g.lastState = Manager::kChanged;
            const BlockRef low = cur + c->size * kUnitSize, high = low + needSecond * kUnitSize;
            char* at = g.region + low;
            unpoison(at, size_t(needFirst + needSecond) * kUnitSize);
            writeBlock(low, needSecond, secondTag);
            writeBlock(high, needFirst, firstTag);
            poison(at + kUnitSize + secondSize, size_t(needSecond - 1) * kUnitSize - secondSize);
            poison(at + (needSecond + 1) * kUnitSize + firstSize, size_t(needFirst - 1) * kUnitSize - firstSize);
            *second = at + kUnitSize;
            return at + (needSecond + 1) * kUnitSize;
        }
    }
    void* first = Allocate(firstSize, firstTag);
    *second = first ? Allocate(secondSize, secondTag) : nullptr;
    return first;
}

void* ReleaseBlock(const void* block) {
    // Only a block that is given out goes back: a second release of the same block, or of
    // a stale header left inside merged memory, would tie the free list in a knot.
    BlockRef h;
    if (!validBlock(block, &h)) return nullptr;
    if (g.batchDepth) {
        gather(h);
        return nullptr;
    }
    if (h == g.last.taken && g.lastState == Manager::kCut) {
        // The block just cut from the end of `from`, nothing changed since: the walk from
        // the rover stops at `from`, which h joins onto (no free block can begin where h
        // ends, or it would have been merged with `from` before the cut). Its size comes
        // back to what it was before the cut; a search that found nothing since may have
        // lowered the bounds above it to the size after the cut.
        BlockRef q = g.last.from;
        poisonPayload(h);
        hdr(h)->link = kSentinel;
        hdr(q)->size = g.last.fromSize;
        raiseBound(q, g.last.fromSize);
        g.rover = q;
        g.lastState = q == g.last.roverBefore ? Manager::kUndone : Manager::kChanged;
        return nullptr;
    }
    releaseNow(h);
    return nullptr;
}

char* ScratchBuffer(uint32_t size) {
    const uint32_t need = (size + 15) / 16 + 2;
    if (g.lastState == Manager::kUndone && g.last.need == need && g.ready && size - 1 < kMaxAllocation) {
        // The last buffer was given back at once and nothing has changed since but the
        // rover, which stands where the search for that buffer began: the search ends as
        // it did, and the same block is cut again with the same rover after it.
        hdr(g.last.from)->size = g.last.fromSize - need;
        BlockRef taken = g.last.taken;
        char* at = reinterpret_cast<char*>(hdr(taken));
        unpoison(at, size_t(need) * kUnitSize);
        writeBlock(taken, need, kTagScratch);
        poison(at + kUnitSize + size, size_t(need - 1) * kUnitSize - size);
        g.rover = g.last.prev;
        g.lastState = Manager::kCut;
        return at + kUnitSize;
    }
    return static_cast<char*>(Allocate(size, kTagScratch));
}

void ReleaseBlockPair(const void* first, const void* second) {
    BlockRef a, b;
    if (g.batchDepth && validBlock(second, &b)) {
        if (!first) {
            gather(b);
            return;
        }
        // first's header lies below second's in its chunk, the block given out and ending
        // where second's begins: what validBlock would find, from second's place alone.
        uintptr_t gap = reinterpret_cast<uintptr_t>(second) - reinterpret_cast<uintptr_t>(first);
        a = b - BlockRef(gap);
        if (gap >= 3 * kUnitSize && gap <= offsetOf(b) && gap % kUnitSize == 0 && !poisoned(hdr(a), kUnitSize) &&
            hdr(a)->guard == kBlockGuard && hdr(a)->link == a && hdr(a)->size * kUnitSize == gap) {
            // Side by side, the two make one run of the batch.
            hdr(a)->link = kSentinel;
            hdr(b)->link = kSentinel;
            gatherRun(a, offsetOf(b) / kUnitSize + hdr(b)->size);
            g.batchLast = b;
            return;
        }
    }
    ReleaseBlock(first);
    ReleaseBlock(second);
}

void BeginReleaseBatch() { ++g.batchDepth; }

void EndReleaseBatch() {
    if (g.batchDepth > 0 && --g.batchDepth == 0) flushReleases();
}

char* DuplicateString(const char* text, MemTag tag) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    if (length >= kMaxAllocation) return nullptr;
    auto* copy = static_cast<char*>(Allocate(uint32_t(length + 1), tag));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

void* CopyBytes(void* target, const void* source, uint32_t count) {
    if (target && source && count) std::memmove(target, source, count);
    return target;
}

uint32_t TotalObtained() { return g.total; }

std::vector<std::string> MemoryReportLines(const char* blockFormat, const char* totalFormat) {
    std::vector<std::string> lines;
    if (!blockFormat) blockFormat = kMemoryBlockFormat;
    if (!totalFormat) totalFormat = kMemoryTotalFormat;
    // The report takes its two buffers first, so it shows the memory as it is while it runs.
    char* line = ScratchBuffer(kScratchSize);
    char* total = ScratchBuffer(kScratchSize);
    if (line && total) {
        long count = 0, bytes = 0;
        for (BlockRef r = hdr(kSentinel)->link; r != kSentinel; r = hdr(r)->link) {
            ++count;
            long size = long(hdr(r)->size) * kUnitSize;
            bytes += size;
            if (hdr(r)->size < 32) continue;
            FormatText(blockFormat, line, kScratchSize, {count, static_cast<unsigned long>(r), size});
            lines.emplace_back(line);
        }
        FormatText(totalFormat, total, kScratchSize, {count, bytes});
        lines.emplace_back(total);
    }
    Release(line);
    Release(total);
    return lines;
}

void SetAllocationFailureCountdown(int n, bool persistent) {
    g.countdown = n > 0 ? n : 0;
    g.persistent = persistent;
    g.failing = false;
    updateReady();
}

int AllocationFailureCountdown() { return g.countdown; }

std::vector<FreeBlockInfo> FreeBlocks() {
    flushReleases();
    std::vector<FreeBlockInfo> blocks;
    if (!g.region) return blocks;
    for (BlockRef r = hdr(kSentinel)->link; r != kSentinel; r = hdr(r)->link)
        blocks.push_back({chunkOf(r), offsetOf(r), hdr(r)->size});
    return blocks;
}

FreeBlockInfo BlockInfo(const void* block) {
    flushReleases();
    BlockRef h;
    if (!validBlock(block, &h)) return {0, 0, 0};
    return {chunkOf(h), offsetOf(h), hdr(h)->size};
}

uint32_t BlockUnits(const void* block) {
    flushReleases();
    BlockRef h;
    return validBlock(block, &h) ? hdr(h)->size : 0;
}

MemTag BlockTag(const void* block) {
    flushReleases();
    BlockRef h;
    return validBlock(block, &h) ? MemTag(hdr(h)->tag) : 0;
}

uint32_t ChunkCount() { return g.chunkCount; }

void ResetMemoryManagerForTests() {
    if (g.region && g.chunkCount) {
        char* first = chunkBase(1);
        unpoison(first, size_t(g.chunkCount) * kChunkSize);
        madvise(first, size_t(g.chunkCount) * kChunkSize, MADV_DONTNEED);
        mprotect(first, size_t(g.chunkCount) * kChunkSize, PROT_NONE);
        std::memset(g.index, 0, size_t(g.chunkCount) * sizeof(ChunkIndex));
    }
    std::memset(g.chunkBits, 0, sizeof g.chunkBits);
    std::memset(g.bandBound, 0, sizeof g.bandBound);
    std::memset(g.chunkBound, 0, sizeof g.chunkBound);
    std::memset(g.bigChunks, 0, sizeof g.bigChunks);
    std::memset(g.pendingChunks, 0, sizeof g.pendingChunks);
    g.batchPending = false;
    g.openRun = kSentinel;
    g.batchDepth = 0;
    g.wrapNeed = 0;
    if (g.region) *hdr(kSentinel) = BlockHeader{};
    g.rover = kSentinel;
    g.last = {};
    g.lastState = Manager::kChanged;
    g.total = 0;
    g.chunkCount = 0;
    g.chunkLimit = 0;
    SetAllocationFailureCountdown(0);
}

void SetChunkLimitForTests(uint32_t chunks) { g.chunkLimit = chunks; }

}  // namespace taskora
