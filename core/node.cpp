#include "core/node.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/app_context.h"
#include "core/record_holds.h"
#include "core/text_helpers.h"
#include "core/type_descriptors.h"

namespace taskora {

using nodes::LayoutOf;
using nodes::OffsetOf;
using nodes::PairField;
using nodes::PairKind;
using nodes::PointerOf;
using nodes::ReleaseByLayout;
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

// The generic operations below never recurse into a node's lists: they loop over siblings
// and keep the lists still to do on a WorkStack, popped in field order, so that the order of
// every walk is the depth-first order of the image while the stack never grows with a chain
// like NcWord's nextWord.

// Work of a release: a list to release; an image to release once the lists pushed above
// it (whose nodes may lie in it) are gone; or the texts and block of an owned node (of the
// layout given) once its lists and image are gone. A list marked last may hold the last
// release of all (see releaseAll).
struct ReleaseItem {
    Node* list;
    ImageBuffer* image = nullptr;
    Node* owner = nullptr;
    const TypeLayout* layout = nullptr;
    bool last = false;
};
using ReleaseWork = nodes::WorkStack<ReleaseItem>;

// Work of a measure: a list to lay out from the cursor, and where its image offset goes.
struct MeasureItem {
    Node* list;
    uint32_t* offset;
};
using MeasureWork = nodes::WorkStack<MeasureItem>;

// Work of a copy: a source list and the slot of the copy that takes its copy.
struct CopyItem {
    Node** slot;
    const Node* source;
};
using CopyWork = nodes::WorkStack<CopyItem>;

using WriteWork = nodes::WorkStack<const Node*>;

// An owned node's texts in field order, then its block.
void releaseOwned(Node* node, const TypeLayout& layout) {
    if (layout.code == kTypeAtom) {
        // The value first, then the record: the reader cuts them side by side.
        auto* atom = static_cast<Atom*>(node);
        ReleaseBlockPair(atom->value, atom);
        atom->value = nullptr;
        return;
    }
    for (int i = 0; i < layout.pairCount; ++i) {
        const PairField& f = layout.pairs[i];
        if (f.kind == PairKind::kText) PointerOf(node, f) = Release(static_cast<char*>(PointerOf(node, f)));
    }
    Release(node);
}

// The node's type becomes 0 and its lists and image are taken out of it, into lists (up to
// six, in field order) and *image; yields how many lists.
int takeApart(Node* node, const TypeLayout& layout, Node** lists, ImageBuffer** image) {
    // Whoever holds the node hears of it while the node is still whole.
    if (holds::MayBeHeld(node)) holds::NoticeGoing(node);
    node->type = 0;
    int listCount = 0;
    *image = nullptr;
    for (int i = 0; i < layout.pairCount; ++i) {
        const PairField& f = layout.pairs[i];
        void*& slot = PointerOf(node, f);
        if (f.kind == PairKind::kList || f.kind == PairKind::kRunTimeList) {
            if (slot) lists[listCount++] = static_cast<Node*>(slot);
            slot = nullptr;
        } else if (f.kind == PairKind::kRunTimeImage) {
            *image = static_cast<ImageBuffer*>(slot);
            slot = nullptr;
        }
    }
    return listCount;
}

// The node released in the order of the node model, for a list that may hold the last
// release of all: its lists, then its image, then (owned) its texts and block, then next.
// Its lists may hold the last release only when the node itself gives back nothing.
void queueInOrder(Node* node, const TypeLayout& layout, Node* next, ReleaseWork& work) {
    Node* lists[6];
    ImageBuffer* image;
    int listCount = takeApart(node, layout, lists, &image);
    if (next) work.push({next, nullptr, nullptr, nullptr, true});
    const bool owned = node->owned == 1;
    if (owned) work.push({nullptr, nullptr, node, &layout});
    if (image) work.push({nullptr, image});
    for (int i = listCount - 1; i >= 0; --i) work.push({lists[i], nullptr, nullptr, nullptr, !owned && !image});
}

// The node's type becomes 0 and an owned node gives back its texts and its block at once:
// inside a list that cannot hold the last release, the order of the others changes nothing
// (the release batch does them in address order with the same result). When it holds
// lists or an image, next is pushed first and they go on top of it (the image under its
// lists, whose nodes may lie in it), and null is the node to go on with; a node that holds
// neither goes on with next at once.
Node* releaseAlone(Node* node, const TypeLayout& layout, Node* next, ReleaseWork& work) {
    Node* lists[6];
    ImageBuffer* image;
    int listCount = takeApart(node, layout, lists, &image);
    // A node with owned = 0 lies in an image buffer, which its owner releases whole.
    if (node->owned == 1) releaseOwned(node, layout);
    if (listCount == 0 && !image) return next;
    if (next) work.push({next});
    if (image) work.push({nullptr, image});
    for (int i = listCount - 1; i >= 0; --i) work.push({lists[i]});
    return nullptr;
}

// What releaseAlone does for a Mole, written out: a tree the reader made holds one for
// every name of block at every level.
Node* releaseMole(Mole* mole, Node* next, ReleaseWork& work) {
    if (holds::MayBeHeld(mole)) holds::NoticeGoing(mole);
    mole->type = 0;
    ImageBuffer* image = mole->imageBuffer;
    Node* atoms = mole->atoms;
    Node* spent = mole->spentContmoles;
    mole->imageBuffer = nullptr;
    mole->atoms = nullptr;
    mole->spentContmoles = nullptr;
    if (mole->owned == 1) {
        mole->fileName = Release(mole->fileName);
        Release(mole);
    }
    if (!atoms && !spent && !image) return next;
    if (next) work.push({next});
    if (image) work.push({nullptr, image});
    if (spent) work.push({spent});
    if (atoms) work.push({atoms});
    return nullptr;
}

// The release batch does every release in address order and then the last one asked for,
// which alone sets the rover: so only where the last release of the node model's order
// (a node's lists, its image, its texts, its block, then its next) can lie is that order
// kept. That is in the first list, and in the lists of a node of such a list that gives
// back nothing itself (owned = 0, no image); everywhere else a node's own blocks go as it
// is met and its lists after them, which needs no work entry per node.
void releaseAll(ReleaseWork& work) {
    static const TypeLayout& atomLayout = *LayoutOf(kTypeAtom);
    for (ReleaseItem item; work.pop(item);) {
        if (item.image) {
            ReleaseImageBuffer(item.image);
            continue;
        }
        if (item.owner) {
            releaseOwned(item.owner, *item.layout);
            continue;
        }
        const bool last = item.last;
        for (Node* node = item.list; node;) {
            Node* next = node->next;
            if (node->type == kTypeAtom) {
                // What releaseAlone and queueInOrder do for an Atom, written out: trees are
                // nearly all Atoms.
                if (holds::MayBeHeld(node)) holds::NoticeGoing(node);
                auto* atom = static_cast<Atom*>(node);
                Node* children = atom->children;
                atom->next = nullptr;
                atom->type = 0;
                atom->children = nullptr;
                const bool owned = atom->owned == 1;
                if (owned && (!last || !children)) {
                    // The value first, then the record: the reader cuts them side by side.
                    ReleaseBlockPair(atom->value, atom);
                    atom->value = nullptr;
                }
                if (!children) {
                    node = next;
                    continue;
                }
                if (next) work.push({next, nullptr, nullptr, nullptr, last});
                if (last && owned) {
                    work.push({nullptr, nullptr, atom, &atomLayout});
                    work.push({children});
                    break;
                }
                node = children;  // below a loaded Atom the last release may still lie
                continue;
            }
            const TypeLayout* layout = LayoutOf(node->type);
            if (!layout) break;  // a node without descriptor ends its list, left alone
            node->next = nullptr;
            if (last) {
                queueInOrder(node, *layout, next, work);
                break;
            }
            node = node->type == kTypeMole ? releaseMole(static_cast<Mole*>(node), next, work)
                                           : releaseAlone(node, *layout, next, work);
        }
    }
}

// A copy of the node's record with its texts duplicated under tag; its lists are null and
// its next is still the source's. Null when memory runs out (nothing is left behind).
Node* copyAlone(const Node* node, const TypeLayout& layout, MemTag tag) {
    auto* copy = static_cast<Node*>(Allocate(layout.memSize, tag));
    if (!copy) return nullptr;
    CopyBytes(copy, node, layout.memSize);
    copy->owned = 1;
    clearRunTimePairs(copy, layout);
    // Clear every owned pointer first, so that a failure half way can release the copy.
    for (int i = 0; i < layout.pairCount; ++i)
        if (isStored(layout.pairs[i].kind)) PointerOf(copy, layout.pairs[i]) = nullptr;
    for (int i = 0; i < layout.pairCount; ++i) {
        const PairField& f = layout.pairs[i];
        const char* from = static_cast<const char*>(PointerOf(node, f));
        if (f.kind != PairKind::kText || !from) continue;
        char* to = node->type == kTypePacketBuffer ? copyBuffer(static_cast<const PacketBuffer*>(node), from, tag)
                                                   : DuplicateString(from, tag);
        PointerOf(copy, f) = to;
        if (!to) return ReleaseByLayout(copy);
    }
    return copy;
}

void queueListCopies(Node* copy, const Node* source, const TypeLayout& layout, CopyWork& work) {
    for (int i = layout.pairCount - 1; i >= 0; --i) {
        const PairField& f = layout.pairs[i];
        const Node* list = static_cast<const Node*>(PointerOf(source, f));
        if (f.kind == PairKind::kList && list) work.push({reinterpret_cast<Node**>(&PointerOf(copy, f)), list});
    }
}

// Copies every list of work into its slot; false when memory ran out (what was made hangs
// from the slots, ready to be released).
bool copyAll(CopyWork& work) {
    for (CopyItem item; work.pop(item);) {
        Node** tail = item.slot;
        for (const Node* n = item.source; n; n = n->next) {
            const TypeLayout* layout = LayoutOf(n->type);
            if (!layout) break;
            Node* copy = copyAlone(n, *layout, kTagChunk);
            if (!copy) return false;
            copy->next = nullptr;
            *tail = copy;
            tail = &copy->next;
            queueListCopies(copy, n, *layout, work);
        }
    }
    return true;
}

void measureAlone(Node* node, const TypeLayout& layout, MeasureWork& work) {
    uint32_t& cursor = App().ImageCursor;
    node->imageOffset = cursor;
    cursor += layout.imageSize;
    for (int i = 0; i < layout.pairCount; ++i) {
        const PairField& f = layout.pairs[i];
        if (f.kind != PairKind::kText) continue;
        const char* text = static_cast<const char*>(PointerOf(node, f));
        OffsetOf(node, f) = text ? cursor : 0;
        if (text) cursor += StoredTextSizeOf(text);
    }
    // Lists follow in field order, each laid out whole before the next: pushed last first.
    for (int i = layout.pairCount - 1; i >= 0; --i) {
        const PairField& f = layout.pairs[i];
        if (f.kind == PairKind::kText) continue;
        Node* list = f.kind == PairKind::kList ? static_cast<Node*>(PointerOf(node, f)) : nullptr;
        OffsetOf(node, f) = 0;
        if (list) work.push({list, &OffsetOf(node, f)});
    }
}

void measureAll(MeasureWork& work) {
    for (MeasureItem item; work.pop(item);) {
        Node* node = item.list;
        const TypeLayout* layout = LayoutOf(node->type);
        // A node that cannot be written ends the stored list here.
        if (item.offset) *item.offset = layout ? App().ImageCursor : 0;
        if (!layout) continue;
        node->nextImageOffset = 0;  // the next sibling sets it where it lands
        if (node->next) work.push({node->next, &node->nextImageOffset});
        measureAlone(node, *layout, work);
    }
}

int writeAlone(ImageSink& sink, const Node* node, const TypeLayout& layout, WriteWork& work) {
    uint8_t record[140] = {};
    putNumber(record + 0, node->owned);
    putNumber(record + 2, node->type);
    putNumber(record + 4, node->imageOffset);
    putNumber(record + 8, node->nextImageOffset);
    const auto* bytes = reinterpret_cast<const uint8_t*>(node);
    for (int i = 0; i < layout.plainCount; ++i) {
        const nodes::PlainField& p = layout.plains[i];
        putLittleEndian(record + p.imageAt, bytes + p.memAt, p.width, p.raw);
    }
    // Pointer slots stay zero: a pointer means nothing in a file.
    for (int i = 0; i < layout.pairCount; ++i) {
        const PairField& f = layout.pairs[i];
        putNumber(record + f.imageAt + 4, isStored(f.kind) ? OffsetOf(node, f) : uint32_t(0));
    }
    if (!sink.write(record, layout.imageSize)) return 0;
    for (int i = 0; i < layout.pairCount; ++i) {
        const PairField& f = layout.pairs[i];
        const char* text = static_cast<const char*>(PointerOf(node, f));
        if (f.kind != PairKind::kText || !text) continue;
        uint32_t length = TextLength(text);
        static const uint8_t zeros[4] = {};
        if (!sink.write(text, length) || !sink.write(zeros, StoredTextSize(length) - length)) return 0;
    }
    for (int i = layout.pairCount - 1; i >= 0; --i) {
        const PairField& f = layout.pairs[i];
        const Node* list = static_cast<const Node*>(PointerOf(node, f));
        if (f.kind == PairKind::kList && list) work.push(list);
    }
    return 1;
}

int writeAll(ImageSink& sink, WriteWork& work) {
    for (const Node* node; work.pop(node);) {
        const TypeLayout* layout = LayoutOf(node->type);
        if (!layout) continue;
        if (node->next) work.push(node->next);
        if (!writeAlone(sink, node, *layout, work)) return 0;
    }
    return 1;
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
    ReleaseBatch batch;
    ReleaseWork work;
    queueInOrder(node, *layout, nullptr, work);
    releaseAll(work);
    return nullptr;
}

Node* CopyByLayout(const Node* node, MemTag tag) {
    const TypeLayout* layout = LayoutOf(node->type);
    if (!layout) return nullptr;
    Node* copy = copyAlone(node, *layout, tag);
    if (!copy) return nullptr;
    CopyWork work;
    queueListCopies(copy, node, *layout, work);
    if (!copyAll(work)) return ReleaseByLayout(copy);
    return copy;
}

void MeasureByLayout(Node* node) {
    const TypeLayout* layout = LayoutOf(node->type);
    if (!layout) return;
    MeasureWork work;
    measureAlone(node, *layout, work);
    measureAll(work);
}

int WriteByLayout(ImageSink& sink, const Node* node) {
    const TypeLayout* layout = LayoutOf(node->type);
    if (!layout) return 1;
    WriteWork work;
    return writeAlone(sink, node, *layout, work) && writeAll(sink, work);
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
    if (!list) return nullptr;
    ReleaseBatch batch;  // a tree's blocks go back chunk by chunk, in address order
    ReleaseWork work;
    work.push({list, nullptr, nullptr, nullptr, true});
    releaseAll(work);
    return nullptr;
}

Node* CopyNode(const Node* node, MemTag tag) {
    const TypeDescriptor* d = node ? DescriptorOf(node->type) : nullptr;
    return d ? d->copy(node, tag) : nullptr;
}

Node* CopyChain(const Node* list) {
    Node* head = nullptr;
    CopyWork work;
    work.push({&head, list});
    if (!copyAll(work)) return ReleaseChain(head);
    return head;
}

void MeasureChain(Node* list) {
    if (!list) return;
    MeasureWork work;
    work.push({list, nullptr});
    measureAll(work);
}

int WriteChain(ImageSink& sink, const Node* list) {
    if (!list) return 1;
    WriteWork work;
    work.push(list);
    return writeAll(sink, work);
}

}  // namespace taskora
