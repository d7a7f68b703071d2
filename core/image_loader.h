// The checked loader behind LoadImageChain: it walks an image's records from the first
// offset, builds an owned = 0 node for each in its ImageBuffer's arena and refuses the
// image as a whole at the first thing that does not fit. Internal to the node model.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/node.h"

namespace taskora {

class ImageLoader {
public:
    ImageLoader(ImageBuffer& image, uint32_t firstOffset);

    // The list stored at offset; null with ok false when the image is damaged (or memory ran
    // out), and then nothing built by this load is left in the arena.
    Node* load(uint32_t offset, bool* ok);

    // For the type descriptors' fix-up.
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(m_image.bytes); }
    Node* newNode(uint32_t memSize);
    // The text stored at offset (a zero-terminated text of at most 32,000 characters inside
    // the image), or null when there is none.
    char* text(uint32_t offset);
    // Fill *slot with the list stored at offset once the current record is done.
    void queueList(Node** slot, uint32_t offset) { m_work.emplace_back(slot, offset); }

private:
    bool loadOne(Node** slot, uint32_t offset);
    bool markVisited(uint32_t offset);

    ImageBuffer& m_image;
    uint32_t m_first;
    std::vector<std::pair<Node**, uint32_t>> m_work;
    std::vector<uint64_t> m_visited;
};

}  // namespace taskora
