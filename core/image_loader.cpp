#include "core/image_loader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/text_helpers.h"
#include "core/type_descriptors.h"

namespace taskora {

// Nodes built from an image: they live as long as the image and go with it.
struct ArenaBlock {
    ArenaBlock* next;
    uint32_t capacity;
    uint32_t pad[1];
    // node records follow
};

namespace {

constexpr uint32_t kArenaBlockSize = 32000;
constexpr uint32_t kArenaAlign = 16;

uint32_t alignUp(uint32_t n) { return (n + kArenaAlign - 1) & ~(kArenaAlign - 1); }
constexpr uint32_t kArenaHeader = (sizeof(ArenaBlock) + kArenaAlign - 1) & ~(kArenaAlign - 1);

void getLittleEndian(uint8_t* to, const uint8_t* from, uint16_t width, bool raw) {
    std::memcpy(to, from, width);
    if constexpr (std::endian::native == std::endian::big) {
        if (!raw) std::reverse(to, to + width);
    }
}

uint32_t read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int16_t read16(const uint8_t* p) { return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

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
    releaseArenaUntil(*image, nullptr);
    Release(image->bytes);
    Release(image);
    return nullptr;
}

ImageLoader::ImageLoader(ImageBuffer& image, uint32_t firstOffset)
    : m_image(image), m_first(firstOffset), m_visited((image.size + 63) / 64, 0) {}

Node* ImageLoader::newNode(uint32_t memSize) {
    memSize = alignUp(memSize);
    ArenaBlock* block = m_image.arena;
    if (!block || m_image.arenaUsed + memSize > block->capacity) {
        uint32_t capacity = std::max(kArenaBlockSize, kArenaHeader + memSize);
        block = static_cast<ArenaBlock*>(Allocate(capacity, m_image.tag));
        if (!block) return nullptr;
        block->next = m_image.arena;
        block->capacity = capacity;
        m_image.arena = block;
        m_image.arenaUsed = kArenaHeader;
    }
    auto* node = reinterpret_cast<Node*>(reinterpret_cast<char*>(block) + m_image.arenaUsed);
    m_image.arenaUsed += memSize;
    std::memset(static_cast<void*>(node), 0, memSize);
    return node;
}

char* ImageLoader::text(uint32_t offset) {
    if (offset < m_first || offset >= m_image.size) return nullptr;
    uint32_t room = std::min(m_image.size - offset, kMaxText + 1);
    char* start = m_image.bytes + offset;
    return std::memchr(start, 0, room) ? start : nullptr;
}

bool ImageLoader::markVisited(uint32_t offset) {
    uint64_t bit = uint64_t(1) << (offset & 63);
    uint64_t& word = m_visited[offset >> 6];
    if (word & bit) return false;
    word |= bit;
    return true;
}

bool ImageLoader::loadOne(Node** slot, uint32_t offset) {
    *slot = nullptr;
    if (offset == 0) return true;
    if (offset < m_first || offset >= m_image.size || m_image.size - offset < sizeof(uint32_t))
        return false;
    if (!markVisited(offset)) return false;
    const TypeDescriptor* d = DescriptorOf(read16(bytes() + offset + 2));
    if (!d || m_image.size - offset < d->imageSize) return false;
    Node* node = d->fixUp(*this, offset);
    if (!node) return false;
    *slot = node;
    queueList(&node->next, node->nextImageOffset);
    return true;
}

Node* ImageLoader::load(uint32_t offset, bool* ok) {
    ArenaBlock* arenaBefore = m_image.arena;
    uint32_t usedBefore = m_image.arenaUsed;
    Node* result = nullptr;
    m_work.clear();
    m_work.emplace_back(&result, offset);
    bool sound = true;
    while (sound && !m_work.empty()) {
        auto [slot, at] = m_work.back();
        m_work.pop_back();
        sound = loadOne(slot, at);
    }
    *ok = sound;
    if (sound) return result;
    releaseArenaUntil(m_image, arenaBefore);
    m_image.arenaUsed = usedBefore;
    return nullptr;
}

namespace nodes {

Node* FixUpByLayout(ImageLoader& loader, const TypeLayout& layout, uint32_t offset) {
    const uint8_t* record = loader.bytes() + offset;
    Node* node = loader.newNode(layout.memSize);
    if (!node) return nullptr;
    node->owned = 0;
    node->type = layout.code;
    node->imageOffset = read32(record + 4);
    node->nextImageOffset = read32(record + 8);
    node->next = nullptr;
    auto* bytes = reinterpret_cast<uint8_t*>(node);
    for (int i = 0; i < layout.plainCount; ++i) {
        const PlainField& p = layout.plains[i];
        getLittleEndian(bytes + p.memAt, record + p.imageAt, p.width, p.raw);
    }
    for (int i = 0; i < layout.pairCount; ++i) {
        const PairField& f = layout.pairs[i];
        uint32_t stored = read32(record + f.imageAt + 4);
        if (f.kind == PairKind::kText) {
            char* text = stored ? loader.text(stored) : nullptr;
            if (stored && !text) return nullptr;
            PointerOf(node, f) = text;
            OffsetOf(node, f) = stored;
        } else if (f.kind == PairKind::kList) {
            OffsetOf(node, f) = stored;
            loader.queueList(reinterpret_cast<Node**>(&PointerOf(node, f)), stored);
        }
        // Run-time pairs stay cleared.
    }
    return node;
}

}  // namespace nodes

Node* LoadImageChain(ImageBuffer* image, uint32_t firstOffset, int* status) {
    bool ok = false;
    Node* list = nullptr;
    if (image && image->bytes && (firstOffset == 0 || firstOffset < image->size)) {
        ImageLoader loader(*image, firstOffset);
        list = loader.load(firstOffset, &ok);
    }
    if (status) *status = ok ? 1 : 0;
    return list;
}

}  // namespace taskora
