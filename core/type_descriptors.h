// The per-type field tables behind the type descriptors: for each code the image record
// size, the in-memory record size, the pointer pairs (with where the pointer sits in memory
// and in the image) and the plain fields (width, image offset, memory offset). The six
// operations of every type are the same short functions driven by these tables.
// Internal to the node model; other parts use core/node.h.
#pragma once

#include <cstdint>

#include "core/node.h"

namespace taskora::nodes {

enum class PairKind : uint8_t {
    kText,          // an owned text
    kList,          // an owned node list
    kRunTimeList,   // a list that is the node's while it runs, never stored (Mole Atoms)
    kRunTimeImage,  // the image buffer a Mole or Contmole was loaded from
    kRunTimeOther,  // a run-time slot of a reserved code: cleared, never followed
};

struct PairField {
    PairKind kind;
    uint16_t imageAt;     // the pointer slot in the image; its offset follows at + 4
    uint16_t memPointer;  // where the pointer lies in the in-memory record
    uint16_t memOffset;   // where its uint32_t image offset lies in memory
};

struct PlainField {
    uint16_t imageAt;
    uint16_t width;       // bytes
    uint16_t memAt;
    bool raw;             // bytes as they stand (reserved codes), not a little-endian number
};

struct TypeLayout {
    int16_t code;
    uint16_t imageSize;
    uint16_t memSize;
    uint8_t pairCount;
    PairField pairs[6];
    uint8_t plainCount;
    PlainField plains[12];
};

// The table entry of a code, or null outside 0-30.
const TypeLayout* LayoutOf(int type);

inline void*& PointerOf(Node* node, const PairField& f) {
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(node) + f.memPointer);
}
inline void* PointerOf(const Node* node, const PairField& f) {
    return *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(node) + f.memPointer);
}
inline uint32_t& OffsetOf(Node* node, const PairField& f) {
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(node) + f.memOffset);
}
inline uint32_t OffsetOf(const Node* node, const PairField& f) {
    return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(node) + f.memOffset);
}

// The operations, given the type's layout (node.cpp, image_loader.cpp).
Node* CreateByLayout(const TypeLayout& layout, MemTag tag);
Node* ReleaseByLayout(Node* node);
Node* CopyByLayout(const Node* node, MemTag tag);
void MeasureByLayout(Node* node);
int WriteByLayout(ImageSink& sink, const Node* node);
Node* FixUpByLayout(ImageLoader& loader, const TypeLayout& layout, uint32_t offset);

}  // namespace taskora::nodes
