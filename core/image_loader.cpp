#include "core/image_loader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "core/binary_store.h"
#include "core/record_holds.h"
#include "core/type_descriptors.h"

namespace taskora {

namespace {

int16_t read16(const uint8_t* p) { return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

template <typename T>
T readLittle(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big) {
        auto* bytes = reinterpret_cast<uint8_t*>(&value);
        std::reverse(bytes, bytes + sizeof value);
    }
    return value;
}

// The Atom record (42 bytes) field by field, as its layout gives them: header at 0-15,
// reserved 16, origin 20, name 22, value pair 26/30, children pair 34/38.
constexpr uint32_t kAtomRecord = 42;
constexpr uint32_t kAtomNextAt = 8;
constexpr uint32_t kAtomValueAt = 30;
constexpr uint32_t kAtomChildrenAt = 38;
constexpr uint32_t kAtomNode = ArenaSize(sizeof(Atom));

// fillAtom's words: where the node's fields lie.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(Atom) == 64 && kAtomNode == 64);
static_assert(offsetof(Atom, type) == 2 && offsetof(Atom, imageOffset) == 4 &&
              offsetof(Atom, nextImageOffset) == 8);
static_assert(offsetof(Atom, next) == 16 && offsetof(Atom, reserved) == 24 && offsetof(Atom, origin) == 28);
static_assert(offsetof(Atom, name) == 32 && offsetof(Atom, valueOffset) == 36 && offsetof(Atom, value) == 40);
static_assert(offsetof(Atom, children) == 48 && offsetof(Atom, childrenOffset) == 56);
#pragma GCC diagnostic pop

// Loaded nodes take somewhat more room than their records (wider pointers): an Atom's 42
// image bytes become 64, a Mole's 60 become 96. The first block is sized for the whole
// image at the larger rate, so a store file's nodes usually need one allocation; an image
// that needs more grows by these.
constexpr uint32_t kArenaGrowth = 16384;

uint32_t firstBlockSize(uint32_t imageBytes) {
    uint64_t estimate = uint64_t(imageBytes) * 8 / 5 + kArenaHeader;
    return uint32_t(std::clamp<uint64_t>(estimate, 256, kMaxAllocation));
}

void releaseArenaUntil(ImageBuffer& image, ArenaBlock* keep) {
    while (image.arena && image.arena != keep) {
        ArenaBlock* next = image.arena->next;
        Release(image.arena);
        image.arena = next;
    }
}

}  // namespace

ImageBuffer* CreateImageBuffer(uint32_t size, MemTag tag) {
    if (size == 0 || size > kMaxImageSize) return nullptr;
    auto* image = static_cast<ImageBuffer*>(Allocate(sizeof(ImageBuffer), tag));
    if (!image) return nullptr;
    *image = ImageBuffer{};
    image->bytes = static_cast<char*>(Allocate(size + 1, tag));
    if (!image->bytes) return Release(image);
    image->bytes[size] = 0;
    image->size = size;
    image->tag = tag;
    return image;
}

ImageBuffer* ReleaseImageBuffer(ImageBuffer* image) {
    if (!image) return nullptr;
    // Its nodes are normally released (and their holders told) with their lists first; this
    // catches a held node that was not.
    if (holds::AnyHeld()) holds::NoticeImageGoing(*image);
    ForgetStoreImage(image);
    releaseArenaUntil(*image, nullptr);
    Release(image->bytes);
    Release(image);
    return nullptr;
}

ImageLoader::ImageLoader(ImageBuffer& image, uint32_t firstOffset)
    : m_image(image), m_bytes(reinterpret_cast<const uint8_t*>(image.bytes)), m_size(image.size),
      m_first(firstOffset) {
    if (ArenaBlock* block = image.arena; block && image.arenaUsed <= block->capacity) {
        m_cursor = reinterpret_cast<uint8_t*>(block) + image.arenaUsed;
        m_room = block->capacity - image.arenaUsed;
    }
}

bool ImageLoader::newBlockFor(uint32_t size) {
    uint32_t capacity = m_grown ? kArenaGrowth : firstBlockSize(m_size - std::min(m_first, m_size));
    capacity = std::max(capacity, kArenaHeader + size);
    auto* block = static_cast<ArenaBlock*>(Allocate(capacity, m_image.tag));
    if (!block) return false;
    block->next = m_image.arena;
    block->capacity = capacity;
    block->pad = 0;
    m_image.arena = block;
    m_grown = true;
    m_cursor = reinterpret_cast<uint8_t*>(block) + kArenaHeader;
    m_room = capacity - kArenaHeader;
    return true;
}

Node* ImageLoader::newNodeInNewBlock(uint32_t size) { return newBlockFor(size) ? newNode(size) : nullptr; }

namespace {

// The Atom of a record as the table-driven fix-up of code 17 builds it, field by field (a
// store file is nearly all Atoms); its value is given, checked by the caller.
[[gnu::always_inline]] inline void fillAtomByFields(Atom* atom, const uint8_t* record, uint32_t valueOffset,
                                                    char* value) {
    std::memset(static_cast<void*>(atom), 0, sizeof(Atom));
    atom->type = kTypeAtom;
    atom->imageOffset = readLittle<uint32_t>(record + 4);
    atom->nextImageOffset = readLittle<uint32_t>(record + 8);
    atom->reserved = readLittle<uint32_t>(record + 16);
    atom->origin = readLittle<int16_t>(record + 20);
    atom->name = readLittle<uint32_t>(record + 22);
    atom->valueOffset = valueOffset;
    atom->value = value;
    atom->childrenOffset = readLittle<uint32_t>(record + 38);
}

// The same a word at a time: the record's first twelve bytes are the node's but for owned
// (0 here), the rest moves a little. Padding is cleared, as the memset there clears it.
[[gnu::always_inline]] inline void fillAtom(Atom* atom, const uint8_t* record, uint32_t valueOffset,
                                            char* value) {
    if constexpr (std::endian::native == std::endian::little) {
        auto* node = reinterpret_cast<uint8_t*>(atom);
        auto put = [node](uint32_t at, uint64_t word) { std::memcpy(node + at, &word, 8); };
        uint64_t head, middle;
        std::memcpy(&head, record, 8);
        std::memcpy(&middle, record + 16, 8);
        put(0, head & ~uint64_t(0xffff));                    // owned, type, image offset
        put(8, readLittle<uint32_t>(record + kAtomNextAt));  // next image offset
        put(16, 0);                                          // next
        put(24, middle & 0xffffffffffffull);                 // reserved, origin
        put(32, readLittle<uint32_t>(record + 22) | uint64_t(valueOffset) << 32);  // name, value offset
        put(40, uint64_t(reinterpret_cast<uintptr_t>(value)));                     // value
        put(48, 0);                                                                // children
        put(56, readLittle<uint32_t>(record + kAtomChildrenAt));                   // children offset
    } else {
        fillAtomByFields(atom, record, valueOffset, value);
    }
}

// Whether the text at value ends before end (> value): the saver pads it with zeros up to
// there, so the byte before end, or the last a text may take, is zero. It is then the text
// the checked loader finds there.
[[gnu::always_inline]] inline bool valueEndsBefore(const uint8_t* bytes, uint32_t value, uint32_t end) {
    return bytes[std::min(end - value, kMaxText + 1) + value - 1] == 0;
}

}  // namespace

// The Atom of the record at offset, but for the queueing of its children; null when the
// record or its value does not fit the image.
[[gnu::always_inline]] inline Atom* ImageLoader::buildAtomRecord(uint32_t offset) {
    if (!fits(offset, kAtomRecord)) return nullptr;
    auto* atom = static_cast<Atom*>(newNode(ArenaSize(sizeof(Atom))));
    if (!atom) return nullptr;
    const uint8_t* record = m_bytes + offset;
    char* value = nullptr;
    const uint32_t valueOffset = readLittle<uint32_t>(record + kAtomValueAt);
    if (valueOffset && !(value = text(valueOffset))) return nullptr;
    fillAtom(atom, record, valueOffset, value);
    return atom;
}

[[gnu::always_inline]] inline Node* ImageLoader::buildAtom(uint32_t offset) {
    Atom* atom = buildAtomRecord(offset);
    if (atom) queueList(&atom->children, atom->childrenOffset);
    return atom;
}

// One list of siblings: each record is checked and built, its lists are queued and the
// loop goes on with its next sibling.
bool ImageLoader::buildList(Node** slot, uint32_t offset) {
    while (offset) {
        if (offset < m_first || offset >= m_size || m_size - offset < sizeof(uint32_t)) return false;
        uint64_t bit = uint64_t(1) << (offset & 63);
        uint64_t& seen = m_visited[offset >> 6];
        if (seen & bit) return false;
        seen |= bit;
        int16_t code = read16(m_bytes + offset + 2);
        // Both check that the record fits.
        Node* node = code == kTypeAtom ? buildAtom(offset) : nodes::FixUpRecord(*this, code, offset);
        if (!node) return false;
        *slot = node;
        slot = &node->next;
        offset = node->nextImageOffset;
    }
    return true;
}

// The saver writes a record, then its texts, then its lists, then its next sibling: a walk
// that goes into an Atom's children before its next sibling meets every record past the
// one before it, and an Atom's value ends, padded with zeros, where the next record begins.
// This walks the Atoms that come so, into the arena's room, without a call (so that what it
// keeps stays in registers), and stops at anything else: kOther with the record at
// w.offset not yet looked at, kRefused when the checked loader or the store's rule would
// refuse the image or it is not in that order, kEnd at the end of the top list.
ImageLoader::Walk ImageLoader::walkAtoms(InOrderWalk& w) const {
    const uint8_t* const bytes = m_bytes;
    const uint32_t size = m_size;
    const uint32_t lastAtom = size >= kAtomRecord ? size - kAtomRecord : 0;  // floor is above 0
    Node** slot = w.slot;
    uint32_t offset = w.offset;
    uint32_t floor = w.floor;
    uint32_t value = w.value;
    uint8_t* cursor = w.cursor;
    uint32_t room = w.room;
    uint32_t depth = w.depth;
    Walk stop = Walk::kEnd;
    for (;;) {
        while (offset) {
            if (offset < floor || offset > lastAtom || read16(bytes + offset + 2) != kTypeAtom ||
                room < kAtomNode) {
                stop = Walk::kOther;
                goto stopped;
            }
            if (value && !valueEndsBefore(bytes, value, offset)) return Walk::kRefused;
            const uint8_t* record = bytes + offset;
            const uint32_t valueOffset = readLittle<uint32_t>(record + kAtomValueAt);
            floor = offset + 1;
            value = valueOffset;
            if (valueOffset) {
                // Inside the image, so that nothing here or where it ends wraps round.
                if (valueOffset < floor || valueOffset >= size) return Walk::kRefused;
                floor = valueOffset + 1;
            }
            auto* atom = reinterpret_cast<Atom*>(cursor);
            cursor += kAtomNode;
            room -= kAtomNode;
            char* text = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes)) + valueOffset;
            fillAtom(atom, record, valueOffset, valueOffset ? text : nullptr);
            *slot = atom;
            const uint32_t children = readLittle<uint32_t>(record + kAtomChildrenAt);
            const uint32_t next = readLittle<uint32_t>(record + kAtomNextAt);
            if (children) {
                if (depth == kInOrderDepth) return Walk::kRefused;  // the checked loader's work
                w.after[depth++] = {&atom->next, next};
                slot = &atom->children;
                offset = children;
            } else {
                slot = &atom->next;
                offset = next;
            }
        }
        if (depth == 0) break;
        --depth;
        slot = w.after[depth].slot;
        offset = w.after[depth].offset;
    }
stopped:
    w.slot = slot;
    w.offset = offset;
    w.floor = floor;
    w.value = value;
    w.cursor = cursor;
    w.room = room;
    w.depth = depth;
    return stop;
}

// The walk of walkAtoms, with what it stops at: Moles, a continuation, the need of a new
// arena block; false when the image is not taken.
bool ImageLoader::buildInOrder(Node** slot, uint32_t offset, bool continuationAllowed) {
    InOrderWalk w;
    w.slot = slot;
    w.offset = offset;
    w.floor = m_first;
    w.value = 0;
    w.cursor = m_cursor;
    w.room = m_room;
    w.depth = 0;
    for (;;) {
        const Walk stop = walkAtoms(w);
        m_cursor = w.cursor;
        m_room = w.room;
        if (stop == Walk::kRefused) return false;
        if (stop == Walk::kEnd) break;
        offset = w.offset;
        if (offset < w.floor || offset >= m_size || m_size - offset < sizeof(uint32_t)) return false;
        if (w.value && !valueEndsBefore(m_bytes, w.value, offset)) return false;
        const int16_t code = read16(m_bytes + offset + 2);
        if (code == kTypeAtom) {
            // One that fits the image but not the arena's room.
            if (!fits(offset, kAtomRecord) || !newBlockFor(kAtomNode)) return false;
            w.cursor = m_cursor;
            w.room = m_room;
            continue;
        }
        // Moles anywhere, a continuation only as the last node of the top list.
        const bool continuation = code == kTypeContmole;
        if (code != kTypeMole && !(continuation && continuationAllowed && w.depth == 0)) return false;
        Node* node = nodes::FixUpRecord(*this, code, offset);
        if (!node || (continuation && node->nextImageOffset)) return false;
        w.cursor = m_cursor;
        w.room = m_room;
        w.floor = offset + 1;
        w.value = 0;
        *w.slot = node;
        w.slot = &node->next;
        w.offset = node->nextImageOffset;
    }
    // The last value ends with the image; neither record but the Atom holds stored lists.
    return (!w.value || (m_size > w.value && valueEndsBefore(m_bytes, w.value, m_size))) && m_work.empty();
}

void ImageLoader::releaseBlocksSince(ArenaBlock* keep) { releaseArenaUntil(m_image, keep); }

Node* ImageLoader::loadInOrder(uint32_t offset, bool continuationAllowed, bool* inOrder) {
    ArenaBlock* arenaBefore = m_image.arena;
    const uint32_t usedBefore = m_image.arenaUsed;
    uint8_t* const cursorBefore = m_cursor;
    const uint32_t roomBefore = m_room;
    const bool grownBefore = m_grown;
    Node* result = nullptr;
    *inOrder = buildInOrder(&result, offset, continuationAllowed);
    if (*inOrder) {
        if (m_image.arena) m_image.arenaUsed = uint32_t(m_cursor - reinterpret_cast<uint8_t*>(m_image.arena));
        return result;
    }
    // As it was before, so that the checked loader can start again on this loader.
    releaseBlocksSince(arenaBefore);
    m_image.arenaUsed = usedBefore;
    m_cursor = cursorBefore;
    m_room = roomBefore;
    m_grown = grownBefore;
    for (Pending dropped; m_work.pop(dropped);) {}
    return nullptr;
}

Node* ImageLoader::load(uint32_t offset, bool* ok) {
    std::fill_n(m_visited, (m_size + 63) / 64, uint64_t(0));
    ArenaBlock* arenaBefore = m_image.arena;
    uint32_t usedBefore = m_image.arenaUsed;
    Node* result = nullptr;
    bool sound = buildList(&result, offset);
    for (Pending p; sound && m_work.pop(p);) sound = buildList(p.slot, p.offset);
    *ok = sound;
    if (sound) {
        if (m_image.arena) m_image.arenaUsed = uint32_t(m_cursor - reinterpret_cast<uint8_t*>(m_image.arena));
        return result;
    }
    releaseBlocksSince(arenaBefore);
    m_image.arenaUsed = usedBefore;
    return nullptr;
}

Node* LoadImageChain(ImageBuffer* image, uint32_t firstOffset, int* status) {
    bool ok = false;
    Node* list = nullptr;
    // The bitmap of met offsets covers the largest image CreateImageBuffer makes.
    if (image && image->bytes && image->size <= kMaxImageSize && (firstOffset == 0 || firstOffset < image->size)) {
        ImageLoader loader(*image, firstOffset);
        list = loader.load(firstOffset, &ok);
    }
    if (status) *status = ok ? 1 : 0;
    return list;
}

bool SoundStoreList(Node* list, bool continuationAllowed) {
    std::vector<std::pair<Node*, bool>> lists{{list, continuationAllowed}};
    while (!lists.empty()) {
        auto [node, topLevel] = lists.back();
        lists.pop_back();
        for (; node; node = node->next) {
            if (Atom* atom = NodeAs<Atom>(node)) {
                if (atom->children) lists.push_back({atom->children, false});
            } else if (NodeAs<Contmole>(node)) {
                if (!topLevel || node->next) return false;
            } else if (!NodeAs<Mole>(node)) {
                return false;
            }
        }
    }
    return true;
}

Node* LoadStoreImagePlainly(ImageBuffer* image, uint32_t firstOffset, bool continuationAllowed, int* status) {
    int loaded = 0;
    Node* list = LoadImageChain(image, firstOffset, &loaded);
    if (loaded && !SoundStoreList(list, continuationAllowed)) {
        list = ReleaseChain(list);
        loaded = 0;
    }
    if (status) *status = loaded;
    return list;
}

Node* LoadStoreImage(ImageBuffer* image, uint32_t firstOffset, bool continuationAllowed, int* status) {
    if (image && image->bytes && image->size <= kMaxImageSize && firstOffset != 0 &&
        firstOffset < image->size) {
        ImageLoader loader(*image, firstOffset);
        bool inOrder = false;
        Node* list = loader.loadInOrder(firstOffset, continuationAllowed, &inOrder);
        if (inOrder) {
            if (status) *status = 1;
            return list;
        }
    }
    return LoadStoreImagePlainly(image, firstOffset, continuationAllowed, status);
}

}  // namespace taskora
