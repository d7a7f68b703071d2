// The typed node model. Every node starts with the same header, so lists of mixed types are
// walked, copied, released, measured, written and loaded by generic operations that
// dispatch on the type code (0-30) through a static table of type descriptors.
//
// Nodes are saved as images (the binary store): each type has a fixed image record of the
// listed size, little-endian, in which every owned pointer is a 32-bit slot followed by the
// 32-bit image offset of what it points at (a pointer pair; offset 0 means none). The
// in-memory records below hold real pointers beside those offsets; one field table per
// type maps each field to its place in the image, so measure, write and load produce and
// read the image layout to the byte.
//
// Owned nodes (owned = 1) and their texts are blocks of the sub-allocator. Nodes loaded from
// an image have owned = 0: they live in an arena of their ImageBuffer, their texts point into
// its bytes, and the buffer's owner releases all of them at once.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory_manager.h"

namespace taskora {

using NameId = uint32_t;

enum NodeType : int16_t {
    kTypeBare = 0,
    kTypeFileListEntry = 1,
    kTypeAtom = 17,
    kTypeNameEntry = 18,
    kTypeMole = 21,
    kTypeFakemole = 22,
    kTypeContmole = 23,
    kTypeSeriesPoint = 24,
    kTypePacketBuffer = 25,
    kTypeSurveyPoint = 26,
    kTypeNcWord = 30,
};
inline constexpr int kNodeTypeCount = 31;  // codes 0-30; any other code has no descriptor

// Image record header, 16 bytes: owned (16) at 0, type (16) at 2, image offset at 4, next
// image offset at 8, next pointer slot at 12.
struct Node {
    int16_t owned;             // 1: a block of its own; 0: inside an image buffer
    int16_t type;              // NodeType; 0 once released
    uint32_t imageOffset;      // where the record lies in the image (set by measure)
    uint32_t nextImageOffset;  // image offset of the next sibling, 0 when none
    Node* next;                // next sibling, null at the end
};

struct ImageBuffer;

// Code 1, 32 bytes: one file found by the directory lister.
struct FileListEntry : Node {
    static constexpr int16_t kType = kTypeFileListEntry;
    Node* list;              // 16/20, not used
    uint32_t listOffset;
    char* path;              // 24/28: full path
    uint32_t pathOffset;
};

// Code 17, 42 bytes: the node of the definition tree. With children it is a block, without
// an item.
struct Atom : Node {
    static constexpr int16_t kType = kTypeAtom;
    uint32_t reserved;       // 16, zero
    int16_t origin;          // 20: the reader's origin for this load (1: working environ)
    NameId name;             // 22
    uint32_t valueOffset;    // (before its pointer here, so that the record fills 64 bytes)
    char* value;             // 26/30: null when the item had no value or an empty one
    Node* children;          // 34/38
    uint32_t childrenOffset;
};

// Code 18, 34 bytes: one name of the name table.
struct NameEntry : Node {
    static constexpr int16_t kType = kTypeNameEntry;
    uint32_t number;         // 16
    uint32_t useCount;       // 20
    int16_t length;          // 24
    char* text;              // 26/30
    uint32_t textOffset;
};

// Code 21, 60 bytes: every block of one name at one level.
struct Mole : Node {
    static constexpr int16_t kType = kTypeMole;
    int32_t madeTime;        // 16: seconds since 1 January 1970
    NameId name;             // 20
    char* fileName;          // 24/28: its store file, null when none
    uint32_t fileNameOffset;
    ImageBuffer* imageBuffer;  // 32/36 run-time: the image its Atoms were loaded from
    uint32_t imageBufferOffset;
    Node* atoms;             // 40/44 run-time: the blocks of this name, in reading order
    uint32_t atomsOffset;
    Node* spentContmoles;    // 48/52 run-time: continuations joined onto atoms
    uint32_t spentContmolesOffset;
    int16_t reserved;        // 56
    int16_t keep;            // 58: non-zero, a save leaves its store file alone
};

// Code 22, 56 bytes: stands for a Mole or Contmole while a tree is saved.
struct Fakemole : Node {
    static constexpr int16_t kType = kTypeFakemole;
    uint32_t reserved;       // 16
    NameId name;             // 20
    uint32_t measuredSize;   // 24: MeasureSize of the target's Atoms
    char* text;              // 28/32: never filled
    uint32_t textOffset;
    Node* target;            // 36/40: the Mole or Contmole (clear it before releasing)
    uint32_t targetOffset;
    Node* wrappers;          // 44/48: child wrappers
    uint32_t wrappersOffset;
    uint32_t reserved2;      // 52
};

// Code 23, 52 bytes: the rest of a Mole's Atoms in a store file of its own.
struct Contmole : Node {
    static constexpr int16_t kType = kTypeContmole;
    int32_t madeTime;        // 16, 0
    NameId name;             // 20, 0
    char* fileName;          // 24/28
    uint32_t fileNameOffset;
    ImageBuffer* imageBuffer;  // 32/36 run-time
    uint32_t imageBufferOffset;
    Node* atoms;             // 40/44 run-time
    uint32_t atomsOffset;
    int16_t reserved;        // 48
    int16_t keep;            // 50
};

// Code 24, 42 bytes: one point of a chart's data series.
struct SeriesPoint : Node {
    static constexpr int16_t kType = kTypeSeriesPoint;
    int16_t firstPoint;      // 16: 1 on the first point
    double index;            // 18
    double count;            // 26: summary series only
    double value;            // 34
};

// Code 25, 48 bytes: the packet buffer of the modem protocol. CreatePacketBuffer gives the
// two texts as separate blocks of their full capacity (+1 for the terminator). Loaded from
// an image, the texts are only as long as they were stored: treat such a node as read-only.
struct PacketBuffer : Node {
    static constexpr int16_t kType = kTypePacketBuffer;
    char* encoded;           // 16/20
    uint32_t encodedOffset;
    char* plain;             // 24/28
    uint32_t plainOffset;
    int16_t encodedCapacity; // 32
    int16_t plainCapacity;   // 34
    int16_t encodedLength;   // 36
    int16_t plainLength;     // 38
    int16_t badMark;         // 40: 127 when a character outside the alphabet was met
    int16_t inFrame;         // 42
    uint32_t reserved;       // 44
};
inline constexpr int16_t kPacketEncodedCapacity = 8001;  // (6,000 + 1) * 4 / 3
inline constexpr int16_t kPacketPlainCapacity = 6000;

// Code 26, 56 bytes: a point read from a Geodimeter job file or the instrument.
struct SurveyPoint : Node {
    static constexpr int16_t kType = kTypeSurveyPoint;
    int16_t visible;         // 16
    int16_t pointNumber;     // 18: label 5
    int16_t pointType;       // 20: label 4
    int16_t lineFlag;        // 22: label 90
    double value6;           // 24: label 6
    double y;                // 32: label 38, horizontal map axis
    double x;                // 40: label 37, vertical map axis
    double z;                // 48: label 39
};

// Code 30, 42 bytes: one word of a drill file; the first word's next leads to the next block.
struct NcWord : Node {
    static constexpr int16_t kType = kTypeNcWord;
    int16_t letter;          // 16: the word's character, or '%', '(' or ','
    double value;            // 18
    char* text;              // 26/30: text of a '(' or ',' word
    uint32_t textOffset;
    Node* nextWord;          // 34/38: the rest of the block
    uint32_t nextWordOffset;
};

// Every other code (reserved: no part makes them, but they keep their operations). Pointer
// pairs in field order in pointers/offsets; the rest of the record's bytes sit in data at
// their image position - 16.
struct GenericNode : Node {
    void* pointers[6];
    uint32_t offsets[6];
    uint8_t data[124];
};

// The node as T when its type code is T's, else null.
template <typename T>
T* NodeAs(Node* node) {
    return node && node->type == T::kType ? static_cast<T*>(node) : nullptr;
}
template <typename T>
const T* NodeAs(const Node* node) {
    return node && node->type == T::kType ? static_cast<const T*>(node) : nullptr;
}

// Where WriteChain puts an image's bytes. write yields 1 when all count bytes went, else 0.
struct ImageSink {
    virtual ~ImageSink() = default;
    virtual int write(const void* bytes, uint32_t count) = 0;
};
// A sink that keeps the bytes in memory.
struct MemoryImageSink : ImageSink {
    std::vector<uint8_t> bytes;
    int write(const void* data, uint32_t count) override;
};

// The image of one store file, with the nodes built from it. size is at most 64,000.
struct ImageBuffer {
    char* bytes = nullptr;   // size bytes (+ a zero byte beyond)
    uint32_t size = 0;
    MemTag tag = 0;
    struct ArenaBlock* arena = nullptr;  // the owned = 0 nodes built from bytes
    uint32_t arenaUsed = 0;
};
inline constexpr uint32_t kMaxImageSize = 64000;

class ImageLoader;

// The six operations of one type code.
struct TypeDescriptor {
    int16_t code;
    uint16_t imageSize;  // bytes of the image record
    Node* (*create)(MemTag tag);
    Node* (*release)(Node* node);
    Node* (*copy)(const Node* node, MemTag tag);
    Node* (*fixUp)(ImageLoader& loader, uint32_t offset);  // builds the node stored at offset
    void (*measure)(Node* node);
    int (*write)(ImageSink& sink, const Node* node);
};
// The descriptor of a code, or null outside 0-30.
const TypeDescriptor* DescriptorOf(int type);
// Image record size of a code (0 outside 0-30).
uint32_t ImageRecordSize(int type);

// A new cleared node of type (owned = 1), or null when memory runs out or the code is unknown.
[[nodiscard]] Node* CreateNode(int type, MemTag tag);
// CreateNode for a record type named where it is called (NewNode<Atom>(tag)): the same
// block, cleared, without the trip through the descriptor table.
template <typename T>
[[nodiscard]] T* NewNode(MemTag tag) {
    auto* node = static_cast<T*>(Allocate(sizeof(T), tag));
    if (!node) return nullptr;
    std::memset(static_cast<void*>(node), 0, sizeof(T));
    node->owned = 1;
    node->type = T::kType;
    return node;
}
// NewNode<T>(tag), then, when that gave a node, Allocate(textSize, textTag) into *text
// (null otherwise): a node and its text, usually cut side by side in one step.
template <typename T>
[[nodiscard]] T* NewNodeWithText(MemTag tag, uint32_t textSize, MemTag textTag, char** text) {
    void* block = nullptr;
    auto* node = static_cast<T*>(AllocateTwo(sizeof(T), tag, textSize, textTag, &block));
    *text = static_cast<char*>(block);
    if (!node) return nullptr;
    std::memset(static_cast<void*>(node), 0, sizeof(T));
    node->owned = 1;
    node->type = T::kType;
    return node;
}
// A PacketBuffer with both texts allocated at their full capacity, empty; null on failure.
[[nodiscard]] PacketBuffer* CreatePacketBuffer(MemTag tag);

// The chain operations below (and the loader) walk siblings in a loop and keep the lists
// still to do on a work stack of their own, never recursing: a tree as deep as it is long,
// like a drill block's chain of nextWord lists, costs them no call stack.

// Releases every node of list: its type becomes 0 and its lists go (a Mole or Contmole also
// releases its Atoms, its spent continuations and then its image buffer); an owned node
// then gives back its texts and its block; then the next node. The allocator ends as those
// releases one by one, in that order, leave it. Stops at a node without descriptor. Yields
// null.
Node* ReleaseChain(Node* list);

// A copy of node alone (next still the source's), texts and lists copied too (lists with
// CopyChain); null when memory runs out (nothing half-made is left) or the code is unknown.
[[nodiscard]] Node* CopyNode(const Node* node, MemTag tag);
// An independent copy of list, tag 1. Stops at a node without descriptor, in every list of
// the tree (that list's copy ends there). Null for a null list, or when memory runs out
// (what was copied is released).
[[nodiscard]] Node* CopyChain(const Node* list);

// Lays list out from App().ImageCursor: each node's record, then its texts, then its lists,
// then the next sibling; sets every image offset and advances the cursor past it all.
void MeasureChain(Node* list);
// Writes list as MeasureChain laid it out: records with their owned word as it stands and
// zero pointer slots, texts zero-padded to their stored size. Yields 1, or 0 when the sink
// refused bytes.
[[nodiscard]] int WriteChain(ImageSink& sink, const Node* list);

// An image buffer of size bytes (1 to 64,000) under tag, bytes not cleared; null otherwise.
[[nodiscard]] ImageBuffer* CreateImageBuffer(uint32_t size, MemTag tag);
// Releases the bytes and every node built from them. Release the node lists first
// (ReleaseChain) so that owned nodes hung onto them go too. Yields null.
ImageBuffer* ReleaseImageBuffer(ImageBuffer* image);

// Builds the node list stored at firstOffset of image (the first record; offset 0 is the
// empty list). Every offset, type code, record and text is checked against the image:
// offsets below firstOffset or past the end, unknown codes, records or texts running past
// the end, texts over 32,000 characters and any node offset met twice (cycles) make the
// whole image damaged. status (optional) is 1 for a sound image, 0 for a damaged one (or
// when memory ran out), which yields null with nothing built. Run-time pairs come back
// cleared; nodes have owned = 0. One pass checks and builds; the nodes go into an arena of
// the image, its first block sized from the image, so a store file costs one allocation or two.
[[nodiscard]] Node* LoadImageChain(ImageBuffer* image, uint32_t firstOffset, int* status = nullptr);

}  // namespace taskora
