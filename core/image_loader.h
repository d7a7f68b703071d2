// The checked loader behind LoadImageChain: one pass over an image's records from the first
// offset that checks each record and builds its owned = 0 node in the ImageBuffer's arena,
// refusing the image as a whole at the first thing that does not fit; beside it the store's
// walk for images in the saver's order, which gives the same answer. Internal to the node
// model; the per-type record builders (type_descriptors.cpp) use the inline helpers below.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/node.h"
#include "core/text_helpers.h"
#include "core/type_descriptors.h"

namespace taskora {

// A block of arena nodes: they live as long as the image and go with it.
struct ArenaBlock {
    ArenaBlock* next;
    uint32_t capacity;  // bytes, this header included
    uint32_t pad;
    // node records follow
};
inline constexpr uint32_t kArenaHeader = 16;
static_assert(sizeof(ArenaBlock) == kArenaHeader);
// Every node record holds at most 8-byte fields.
inline constexpr uint32_t kArenaAlign = 8;
inline constexpr uint32_t ArenaSize(uint32_t memSize) { return (memSize + kArenaAlign - 1) & ~(kArenaAlign - 1); }

class ImageLoader {
public:
    ImageLoader(ImageBuffer& image, uint32_t firstOffset);

    // The list stored at offset; null with ok false when the image is damaged (or memory ran
    // out), and then nothing built by this load is left in the arena.
    Node* load(uint32_t offset, bool* ok);
    // The same for a store file's list in the order the saver lays it out, with the store's
    // rule (SoundStoreList) checked on the way: *inOrder false (null, nothing left built)
    // at the first record that comes before the one met last in a depth-first walk, or that
    // either check would refuse; the caller then takes the checked loader's answer. Records
    // met at rising offsets cannot be met twice, so no bitmap of met offsets is kept.
    Node* loadInOrder(uint32_t offset, bool continuationAllowed, bool* inOrder);

    const uint8_t* bytes() const { return m_bytes; }
    // Whether a record of imageSize bytes fits at offset (offset itself is inside the image).
    bool fits(uint32_t offset, uint32_t imageSize) const { return m_size - offset >= imageSize; }

    // Room for a node of size bytes (an ArenaSize) in the arena, not cleared; null when memory
    // runs out.
    Node* newNode(uint32_t size) {
        if (m_room < size) return newNodeInNewBlock(size);
        auto* node = reinterpret_cast<Node*>(m_cursor);
        m_cursor += size;
        m_room -= size;
        return node;
    }

    // The text stored at offset: a zero-terminated text of at most 32,000 characters inside
    // the image after the first record's offset; null when there is none.
    char* text(uint32_t offset) const {
        if (offset < m_first || offset >= m_size) return nullptr;
        char* start = reinterpret_cast<char*>(const_cast<uint8_t*>(m_bytes)) + offset;
        uint32_t room = m_size - offset;
        // Most texts are short: look at 16 bytes at once before asking memchr.
        if (room >= 16) {
            uint64_t a, b;
            std::memcpy(&a, start, 8);
            std::memcpy(&b, start + 8, 8);
            if (hasZeroByte(a) || hasZeroByte(b)) return start;
        }
        if (room > kMaxText + 1) room = kMaxText + 1;
        return std::memchr(start, 0, room) ? start : nullptr;
    }

    // Fill *slot with the list stored at offset after the current record (the slot is null
    // already; offset 0 leaves it so).
    void queueList(Node** slot, uint32_t offset) {
        if (offset) m_work.push({slot, offset});
    }

private:
    struct Pending {
        Node** slot;
        uint32_t offset;
    };
    // Where a walk in the saver's order stands (see buildInOrder).
    static constexpr uint32_t kInOrderDepth = 64;  // deeper trees go to the checked loader
    struct InOrderWalk {
        Node** slot;
        uint32_t offset;
        uint32_t floor;  // the next record lies at or past it
        uint32_t value;  // the value of the Atom met last, its terminator not yet seen
        uint8_t* cursor;
        uint32_t room;
        uint32_t depth;
        Pending after[kInOrderDepth];  // where each block being walked goes on
    };
    enum class Walk { kEnd, kOther, kRefused };

    static bool hasZeroByte(uint64_t v) {
        return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
    }
    bool newBlockFor(uint32_t size);
    Node* newNodeInNewBlock(uint32_t size);
    Walk walkAtoms(InOrderWalk& w) const;
    Atom* buildAtomRecord(uint32_t offset);
    Node* buildAtom(uint32_t offset);
    bool buildList(Node** slot, uint32_t offset);
    bool buildInOrder(Node** slot, uint32_t offset, bool continuationAllowed);
    void releaseBlocksSince(ArenaBlock* keep);

    ImageBuffer& m_image;
    const uint8_t* m_bytes;
    uint32_t m_size;
    uint32_t m_first;
    uint8_t* m_cursor = nullptr;  // free room of the newest arena block
    uint32_t m_room = 0;
    bool m_grown = false;  // a block was added by this load
    nodes::WorkStack<Pending, 256> m_work;  // a store file of a hundred blocks needs no more
    // One bit per image byte: a record offset met twice means a cycle or a shared node.
    uint64_t m_visited[(kMaxImageSize + 63) / 64];
};

// What a store file's node list may hold: Atoms (with children of their own kind), Moles
// and, when continuationAllowed, one Contmole ending the top list. Any other record, or a
// continuation anywhere else, is damage: a tree printed or walked from it would lose the
// nodes it stands in for without a word.
bool SoundStoreList(Node* list, bool continuationAllowed);

// The list of a store image laid out from firstOffset: what LoadImageChain builds when
// SoundStoreList accepts it; null with *status 0 otherwise. Images in the saver's own order
// are checked and built in one walk (ImageLoader::loadInOrder), any other by the two.
Node* LoadStoreImage(ImageBuffer* image, uint32_t firstOffset, bool continuationAllowed, int* status);
// The same answer, found by the checked loader and then the walk of SoundStoreList.
Node* LoadStoreImagePlainly(ImageBuffer* image, uint32_t firstOffset, bool continuationAllowed, int* status);

}  // namespace taskora
