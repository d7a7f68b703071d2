// The per-type field tables behind the type descriptors: for each code the image record
// size, the in-memory record size, the pointer pairs (with where the pointer sits in memory
// and in the image) and the plain fields (width, image offset, memory offset). The six
// operations of every type are the same short functions driven by these tables.
// Internal to the node model; other parts use core/node.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// The layouts, indexed by code.
extern const TypeLayout kLayouts[kNodeTypeCount];
// The table entry of a code, or null outside 0-30.
inline const TypeLayout* LayoutOf(int type) {
    return unsigned(type) < unsigned(kNodeTypeCount) ? &kLayouts[type] : nullptr;
}

// The descriptor table itself, indexed by code (DescriptorOf checks the range).
extern const std::array<TypeDescriptor, kNodeTypeCount> kDescriptors;
inline const TypeDescriptor* descriptorOf(int type) {
    return unsigned(type) < unsigned(kNodeTypeCount) ? &kDescriptors[type] : nullptr;
}
inline bool hasDescriptor(const Node* node) { return node && unsigned(node->type) < unsigned(kNodeTypeCount); }

// The pending work of the generic operations. They loop over siblings and keep a node's
// lists here instead of recursing into them, so that neither a deep tree nor a long
// continuation chain (a list whose one node holds the rest of it, as NcWord's nextWord
// does) can run out of stack. Popped last in, first out, which keeps the depth-first order
// of the image; the first N items need no allocation.
template <typename T, size_t N = 32>
class WorkStack {
public:
    void push(const T& item) {
        if (m_size < N) m_inline[m_size] = item;
        else m_spill.push_back(item);
        ++m_size;
    }
    bool empty() const { return m_size == 0; }
    bool pop(T& item) {
        if (m_size == 0) return false;
        --m_size;
        if (m_size < N) {
            item = m_inline[m_size];
        } else {
            item = m_spill.back();
            m_spill.pop_back();
        }
        return true;
    }

private:
    T m_inline[N];
    std::vector<T> m_spill;
    size_t m_size = 0;
};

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

// The operations, given the type's layout (node.cpp); each type's fix-up is built from its
// layout at compile time (type_descriptors.cpp).
Node* CreateByLayout(const TypeLayout& layout, MemTag tag);
Node* ReleaseByLayout(Node* node);
Node* CopyByLayout(const Node* node, MemTag tag);
void MeasureByLayout(Node* node);
int WriteByLayout(ImageSink& sink, const Node* node);
// The fix-up of the record of code stored at offset; null for a code without descriptor.
Node* FixUpRecord(ImageLoader& loader, int code, uint32_t offset);

}  // namespace taskora::nodes
