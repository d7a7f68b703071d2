#include "core/node.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/app_context.h"
#include "core/text_helpers.h"
#include "core/type_descriptors.h"

namespace taskora {

using nodes::LayoutOf;
using nodes::OffsetOf;
using nodes::PairField;
using nodes::PairKind;
using nodes::PointerOf;
using nodes::TypeLayout;

namespace {

bool isStored(PairKind kind) { return kind == PairKind::kText || kind == PairKind::kList; }

void clearRunTimePairs(Node* node, const TypeLayout& layout) {
    for (int i = 0; i < layout.pairCount; ++i) {
        const PairField& f = layout.pairs[i];
        if (isStored(f.kind)) continue;
        PointerOf(node, f) = nullptr;
        OffsetOf(node, f) = 0;
    }
}

// A PacketBuffer's texts are buffers the protocol writes into, holding bytes past the
// first zero: a copy keeps the whole buffer (its capacity and terminator), not just the text.
char* copyBuffer(const PacketBuffer* source, const char* text, MemTag tag) {
    if (!text) return nullptr;
    int16_t capacity = text == source->encoded ? source->encodedCapacity : source->plainCapacity;
    uint32_t held = source->owned ? (BlockUnits(text) - 2) * kUnitSize : 0;
    uint32_t bytes = uint32_t(strlen(text) + 1);
    if (capacity > 0 && uint32_t(capacity) + 1 <= held) bytes = std::max(bytes, uint32_t(capacity) + 1);
    auto* copy = static_cast<char*>(Allocate(bytes, tag));
    return static_cast<char*>(CopyBytes(copy, text, bytes));
}

void putLittleEndian(uint8_t* to, const uint8_t* from, uint16_t width, bool raw) {
    std::memcpy(to, from, width);
    if constexpr (std::endian::native == std::endian::big) {
        if (!raw) std::reverse(to, to + width);
    }
}

template <typename T>
void putNumber(uint8_t* to, T value) {
    putLittleEndian(to, reinterpret_cast<const uint8_t*>(&value), sizeof value, false);
}

}  // namespace

namespace nodes {

Node* CreateByLayout(const TypeLayout& layout, MemTag tag) {
    auto* node = static_cast<Node*>(Allocate(layout.memSize, tag));
    if (!node) return nullptr;
    std::memset(static_cast<void*>(node), 0, layout.memSize);
    node->owned = 1;
    node->type = layout.code;
    return node;
}

Node* ReleaseByLayout(Node* node) {
    const TypeLayout* layout = LayoutOf(node->type);
    if (!layout) return nullptr;
    node->type = 0;
    ImageBuffer* image = nullptr;
    for (int i = 0; i < layout->pairCount; ++i) {
        const PairField& f = layout->pairs[i];
        void*& slot = PointerOf(node, f);
        if (f.kind == PairKind::kList || f.kind == PairKind::kRunTimeList) {
            slot = ReleaseChain(static_cast<Node*>(slot));
        } else if (f.kind == PairKind::kRunTimeImage) {
            image = static_cast<ImageBuffer*>(slot);
            slot = nullptr;
        }
    }
    // The image goes after the lists, whose nodes may lie in it. This node itself may lie in
    // another image, so its own fields are done with before that.
    const bool owned = node->owned == 1;
    if (owned) {
        for (int i = 0; i < layout->pairCount; ++i) {
            const PairField& f = layout->pairs[i];
            if (f.kind == PairKind::kText) PointerOf(node, f) = Release(static_cast<char*>(PointerOf(node, f)));
        }
    }
    ReleaseImageBuffer(image);
    if (owned) Release(node);
    return nullptr;
}

Node* CopyByLayout(const Node* node, MemTag tag) {
    const TypeLayout* layout = LayoutOf(node->type);
    if (!layout) return nullptr;
    auto* copy = static_cast<Node*>(Allocate(layout->memSize, tag));
    if (!copy) return nullptr;
    CopyBytes(copy, node, layout->memSize);
    copy->owned = 1;
    clearRunTimePairs(copy, *layout);
    // Clear every owned pointer first, so that a failure half way can release the copy.
    for (int i = 0; i < layout->pairCount; ++i)
        if (isStored(layout->pairs[i].kind)) PointerOf(copy, layout->pairs[i]) = nullptr;
    bool failed = false;
    for (int i = 0; i < layout->pairCount && !failed; ++i) {
        const PairField& f = layout->pairs[i];
        const void* from = PointerOf(node, f);
        if (!from || !isStored(f.kind)) continue;
        void* to = nullptr;
        if (f.kind == PairKind::kList)
            to = CopyChain(static_cast<const Node*>(from));
        else if (node->type == kTypePacketBuffer)
            to = copyBuffer(static_cast<const PacketBuffer*>(node), static_cast<const char*>(from), tag);
        else
            to = DuplicateString(static_cast<const char*>(from), tag);
        PointerOf(copy, f) = to;
        failed = !to;
    }
    if (failed) return ReleaseByLayout(copy);
    return copy;
}

void MeasureByLayout(Node* node) {
    const TypeLayout* layout = LayoutOf(node->type);
    if (!layout) return;
    uint32_t& cursor = App().ImageCursor;
    node->imageOffset = cursor;
    cursor += layout->imageSize;
    for (int i = 0; i < layout->pairCount; ++i) {
        const PairField& f = layout->pairs[i];
        if (f.kind != PairKind::kText) continue;
        const char* text = static_cast<const char*>(PointerOf(node, f));
        OffsetOf(node, f) = text ? cursor : 0;
        if (text) cursor += StoredTextSizeOf(text);
    }
    for (int i = 0; i < layout->pairCount; ++i) {
        const PairField& f = layout->pairs[i];
        if (f.kind == PairKind::kList) {
            Node* list = static_cast<Node*>(PointerOf(node, f));
            OffsetOf(node, f) = list && DescriptorOf(list->type) ? cursor : 0;
            if (list) MeasureChain(list);
        } else if (f.kind != PairKind::kText) {
            OffsetOf(node, f) = 0;
        }
    }
}

int WriteByLayout(ImageSink& sink, const Node* node) {
    const TypeLayout* layout = LayoutOf(node->type);
    if (!layout) return 1;
    uint8_t record[140] = {};
    putNumber(record + 0, node->owned);
    putNumber(record + 2, node->type);
    putNumber(record + 4, node->imageOffset);
    putNumber(record + 8, node->nextImageOffset);
    const auto* bytes = reinterpret_cast<const uint8_t*>(node);
    for (int i = 0; i < layout->plainCount; ++i) {
        const nodes::PlainField& p = layout->plains[i];
        putLittleEndian(record + p.imageAt, bytes + p.memAt, p.width, p.raw);
    }
    // Pointer slots stay zero: a pointer means nothing in a file.
    for (int i = 0; i < layout->pairCount; ++i) {
        const PairField& f = layout->pairs[i];
        putNumber(record + f.imageAt + 4, isStored(f.kind) ? OffsetOf(node, f) : uint32_t(0));
    }
    if (!sink.write(record, layout->imageSize)) return 0;
    for (int i = 0; i < layout->pairCount; ++i) {
        const PairField& f = layout->pairs[i];
        const char* text = static_cast<const char*>(PointerOf(node, f));
        if (f.kind != PairKind::kText || !text) continue;
        uint32_t length = TextLength(text);
        static const uint8_t zeros[4] = {};
        if (!sink.write(text, length) || !sink.write(zeros, StoredTextSize(length) - length)) return 0;
    }
    for (int i = 0; i < layout->pairCount; ++i) {
        const PairField& f = layout->pairs[i];
        if (f.kind == PairKind::kList && !WriteChain(sink, static_cast<const Node*>(PointerOf(node, f))))
            return 0;
    }
    return 1;
}

}  // namespace nodes

int MemoryImageSink::write(const void* data, uint32_t count) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
    return 1;
}

Node* CreateNode(int type, MemTag tag) {
    const TypeDescriptor* d = DescriptorOf(type);
    return d ? d->create(tag) : nullptr;
}

PacketBuffer* CreatePacketBuffer(MemTag tag) {
    auto* packet = static_cast<PacketBuffer*>(CreateNode(kTypePacketBuffer, tag));
    if (!packet) return nullptr;
    packet->encoded = static_cast<char*>(Allocate(kPacketEncodedCapacity + 1, tag));
    packet->plain = static_cast<char*>(Allocate(kPacketPlainCapacity + 1, tag));
    if (!packet->encoded || !packet->plain) return static_cast<PacketBuffer*>(ReleaseChain(packet));
    packet->encoded[0] = 0;
    packet->plain[0] = 0;
    packet->encodedCapacity = kPacketEncodedCapacity;
    packet->plainCapacity = kPacketPlainCapacity;
    return packet;
}

Node* ReleaseChain(Node* list) {
    while (list) {
        const TypeDescriptor* d = DescriptorOf(list->type);
        if (!d) break;
        Node* next = list->next;
        list->next = nullptr;
        d->release(list);
        list = next;
    }
    return nullptr;
}

Node* CopyNode(const Node* node, MemTag tag) {
    const TypeDescriptor* d = node ? DescriptorOf(node->type) : nullptr;
    return d ? d->copy(node, tag) : nullptr;
}

// Siblings are copied in a loop, not by recursion, so a long list cannot run out of stack.
Node* CopyChain(const Node* list) {
    Node* head = nullptr;
    Node** tail = &head;
    for (const Node* n = list; n && DescriptorOf(n->type); n = n->next) {
        Node* copy = CopyNode(n, kTagChunk);
        if (!copy) {
            *tail = nullptr;
            return ReleaseChain(head);
        }
        *tail = copy;
        tail = &copy->next;
    }
    *tail = nullptr;
    return head;
}

void MeasureChain(Node* list) {
    for (Node* n = list; n; n = n->next) {
        const TypeDescriptor* d = DescriptorOf(n->type);
        if (!d) break;
        d->measure(n);
        // A sibling that cannot be written ends the stored list here.
        n->nextImageOffset = n->next && DescriptorOf(n->next->type) ? App().ImageCursor : 0;
    }
}

int WriteChain(ImageSink& sink, const Node* list) {
    for (const Node* n = list; n; n = n->next) {
        const TypeDescriptor* d = DescriptorOf(n->type);
        if (!d) break;
        if (!d->write(sink, n)) return 0;
    }
    return 1;
}

}  // namespace taskora
