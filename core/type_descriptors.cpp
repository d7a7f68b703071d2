/*
 * Maps node types between their packed image records and their structs in memory. kLayouts has one
 * row per type code, built while compiling, which pairs byte positions in the record with field
 * offsets in the struct. The templates below index it by code, so a row's position must equal its
 * code. From it, fixUpOf makes a loading function for each code, and kDescriptors collects these
 * with the shared by-layout operations. FixUpRecord is the way in for loading one record.
 */
#include "core/type_descriptors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/image_loader.h"

namespace taskora::nodes {

namespace {

// offsetof on the derived records (single, non-virtual inheritance) is what both compilers
// we build with lay out as expected; the warning is about the general case.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define MEM(T, field) static_cast<uint16_t>(offsetof(T, field))
// at is the pair's place in the record: eight bytes, of which loadPair reads the second four as
// the stored offset. ptr and off name the two struct fields for the pointer and that offset.
#define PAIR(kind, at, T, ptr, off) PairField{PairKind::kind, at, MEM(T, ptr), MEM(T, off)}
// The closing false is the raw flag: the field is a single value, so loadPlain brings its bytes
// into host order.
#define PLAIN(at, width, T, field) PlainField{at, width, MEM(T, field), false}

// Gives the record side of a pair only; reserved picks the memory slot from the pair's position in
// the list.
struct PairSpec {
    PairKind kind;
    uint16_t at;
};

// A reserved code: its pairs go to GenericNode's slots in order, and every byte of the
// record outside the header and the pairs is kept raw in GenericNode::data.
constexpr TypeLayout reserved(int16_t code, uint16_t size, std::initializer_list<PairSpec> pairs) {
    // For code 2, with 38 bytes and texts at 20 and 28, bytes 20 to 35 are covered. What remains
    // is 16 to 19, kept in data from 0, and 36 to 37, kept in data from 20.
    TypeLayout t{};
    t.code = code;
    t.imageSize = size;
    t.memSize = sizeof(GenericNode);
    // As long as the longest reserved record, code 14 with 140 bytes; a longer record needs a
    // longer array.
    bool covered[140] = {};
    for (const PairSpec& p : pairs) {
        uint8_t i = t.pairCount++;
        t.pairs[i] = PairField{p.kind, p.at, uint16_t(MEM(GenericNode, pointers) + i * sizeof(void*)),
                               uint16_t(MEM(GenericNode, offsets) + i * sizeof(uint32_t))};
        for (int b = p.at; b < p.at + 8; ++b) covered[b] = true;
    }
    for (int b = 16; b < size;) {
        if (covered[b]) {
            ++b;
            continue;
        }
        int end = b;
        while (end < size && !covered[end]) ++end;
        // A gap keeps its distance from the end of the 16-byte header, so data must have room for
        // size - 16 bytes, which is 124 for code 14.
        t.plains[t.plainCount++] =
            PlainField{uint16_t(b), uint16_t(end - b), uint16_t(MEM(GenericNode, data) + b - 16), true};
        b = end;
    }
    return t;
}

constexpr PairSpec text(uint16_t at) { return {PairKind::kText, at}; }
constexpr PairSpec list(uint16_t at) { return {PairKind::kList, at}; }
// loadPair leaves such a pair cleared, whatever the record holds there.
constexpr PairSpec runTime(uint16_t at) { return {PairKind::kRunTimeOther, at}; }

template <typename T>
constexpr TypeLayout typed(uint16_t size, std::initializer_list<PairField> pairs,
                           std::initializer_list<PlainField> plains) {
    TypeLayout t{};
    t.code = T::kType;
    t.imageSize = size;
    t.memSize = sizeof(T);
    // This is evaluated while compiling, as kLayouts is constexpr, so a row with more fields than
    // the arrays hold stops the build.
    for (const PairField& p : pairs) t.pairs[t.pairCount++] = p;
    for (const PlainField& p : plains) t.plains[t.plainCount++] = p;
    return t;
}

}  // namespace

// Declared extern in the header, so it is the one table of the program.
constexpr TypeLayout kLayouts[kNodeTypeCount] = {
    reserved(0, 16, {}),
    typed<FileListEntry>(32,
        {PAIR(kList, 16, FileListEntry, list, listOffset), PAIR(kText, 24, FileListEntry, path, pathOffset)},
        {}),
    reserved(2, 38, {text(20), text(28)}),
    reserved(3, 32, {text(16), text(24)}),
    reserved(4, 24, {text(16)}),
    reserved(5, 54, {text(16), text(24), text(38), list(46)}),
    reserved(6, 32, {text(16), text(24)}),
    reserved(7, 40, {}),
    reserved(8, 42, {text(24), text(32)}),
    reserved(9, 52, {text(24), text(32), list(40)}),
    reserved(10, 86, {text(56), list(64), list(72)}),
    reserved(11, 78, {text(48), list(56)}),
    reserved(12, 50, {list(16), list(24), list(32)}),
    reserved(13, 60, {text(20), text(28), list(36), list(44), list(52)}),
    reserved(14, 140, {text(72), text(80), text(88), text(104), text(112), text(120)}),
    reserved(15, 44, {text(28), list(36)}),
    reserved(16, 24, {text(16)}),
    typed<Atom>(42,
        {PAIR(kText, 26, Atom, value, valueOffset), PAIR(kList, 34, Atom, children, childrenOffset)},
        {PLAIN(16, 4, Atom, reserved), PLAIN(20, 2, Atom, origin), PLAIN(22, 4, Atom, name)}),
    typed<NameEntry>(34,
        {PAIR(kText, 26, NameEntry, text, textOffset)},
        {PLAIN(16, 4, NameEntry, number), PLAIN(20, 4, NameEntry, useCount), PLAIN(24, 2, NameEntry, length)}),
    reserved(19, 96, {list(64), list(72), list(80), list(88)}),
    reserved(20, 24, {list(16)}),
    typed<Mole>(60,
        {PAIR(kText, 24, Mole, fileName, fileNameOffset),
         PAIR(kRunTimeImage, 32, Mole, imageBuffer, imageBufferOffset),
         PAIR(kRunTimeList, 40, Mole, atoms, atomsOffset),
         PAIR(kRunTimeList, 48, Mole, spentContmoles, spentContmolesOffset)},
        {PLAIN(16, 4, Mole, madeTime), PLAIN(20, 4, Mole, name), PLAIN(56, 2, Mole, reserved),
         PLAIN(58, 2, Mole, keep)}),
    typed<Fakemole>(56,
        {PAIR(kText, 28, Fakemole, text, textOffset), PAIR(kList, 36, Fakemole, target, targetOffset),
         PAIR(kList, 44, Fakemole, wrappers, wrappersOffset)},
        {PLAIN(16, 4, Fakemole, reserved), PLAIN(20, 4, Fakemole, name), PLAIN(24, 4, Fakemole, measuredSize),
         PLAIN(52, 4, Fakemole, reserved2)}),
    typed<Contmole>(52,
        {PAIR(kText, 24, Contmole, fileName, fileNameOffset),
         PAIR(kRunTimeImage, 32, Contmole, imageBuffer, imageBufferOffset),
         PAIR(kRunTimeList, 40, Contmole, atoms, atomsOffset)},
        {PLAIN(16, 4, Contmole, madeTime), PLAIN(20, 4, Contmole, name), PLAIN(48, 2, Contmole, reserved),
         PLAIN(50, 2, Contmole, keep)}),
    typed<SeriesPoint>(42, {},
        {PLAIN(16, 2, SeriesPoint, firstPoint), PLAIN(18, 8, SeriesPoint, index),
         PLAIN(26, 8, SeriesPoint, count), PLAIN(34, 8, SeriesPoint, value)}),
    typed<PacketBuffer>(48,
        {PAIR(kText, 16, PacketBuffer, encoded, encodedOffset), PAIR(kText, 24, PacketBuffer, plain, plainOffset)},
        {PLAIN(32, 2, PacketBuffer, encodedCapacity), PLAIN(34, 2, PacketBuffer, plainCapacity),
         PLAIN(36, 2, PacketBuffer, encodedLength), PLAIN(38, 2, PacketBuffer, plainLength),
         PLAIN(40, 2, PacketBuffer, badMark), PLAIN(42, 2, PacketBuffer, inFrame),
         PLAIN(44, 4, PacketBuffer, reserved)}),
    typed<SurveyPoint>(56, {},
        {PLAIN(16, 2, SurveyPoint, visible), PLAIN(18, 2, SurveyPoint, pointNumber),
         PLAIN(20, 2, SurveyPoint, pointType), PLAIN(22, 2, SurveyPoint, lineFlag),
         PLAIN(24, 8, SurveyPoint, value6), PLAIN(32, 8, SurveyPoint, y), PLAIN(40, 8, SurveyPoint, x),
         PLAIN(48, 8, SurveyPoint, z)}),
    reserved(27, 34, {text(18), runTime(26)}),
    reserved(28, 48, {text(16), list(40), runTime(32)}),
    reserved(29, 56, {text(48)}),
    typed<NcWord>(42,
        {PAIR(kText, 26, NcWord, text, textOffset), PAIR(kList, 34, NcWord, nextWord, nextWordOffset)},
        {PLAIN(16, 2, NcWord, letter), PLAIN(18, 8, NcWord, value)}),
};

#undef PLAIN
#undef PAIR
#undef MEM
#pragma GCC diagnostic pop

namespace {

// There is one function per code, since it is called with just a tag and so cannot be told the
// code.
template <int Code>
Node* createOf(MemTag tag) {
    return CreateByLayout(kLayouts[Code], tag);
}

// Reads byte by byte, low byte first, so neither alignment nor host byte order matters: 00 01 00
// 00 gives 256.
uint32_t read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

template <PlainField P>
void loadPlain(uint8_t* node, const uint8_t* record) {
    // Record fields can be unaligned, such as an Atom's name at 22, so they are copied as bytes.
    std::memcpy(node + P.memAt, record + P.imageAt, P.width);
    // Raw runs keep their image order, as one run can span several fields that must not be
    // reversed as a whole.
    if constexpr (std::endian::native == std::endian::big && !P.raw) std::reverse(node + P.memAt, node + P.memAt + P.width);
}

// Yields false only for a text with a non-zero offset for which the loader gives null; fixUpOf
// then rejects the whole record.
template <PairField F>
bool loadPair(ImageLoader& loader, Node* node, const uint8_t* record) {
    if constexpr (F.kind == PairKind::kText || F.kind == PairKind::kList) {
        uint32_t stored = read32(record + F.imageAt + 4);
        OffsetOf(node, F) = stored;
        if constexpr (F.kind == PairKind::kText) {
            if (!stored) return true;
            char* text = loader.text(stored);
            PointerOf(node, F) = text;
            return text != nullptr;
        } else {
            // The loader gets the address of the node's pointer field, so the node must stay where
            // it is until the list is filled in.
            loader.queueList(reinterpret_cast<Node**>(&PointerOf(node, F)), stored);
        }
    }
    return true;  // run-time pairs stay cleared
}

// The fix-up of one code, unrolled from its layout: the record is checked to fit, its node
// is made in the arena and every field is taken from the image; texts must be sound, lists
// are queued for the loader.
template <int Code>
Node* fixUpOf(ImageLoader& loader, uint32_t offset) {
    constexpr const TypeLayout& layout = kLayouts[Code];
    // This must come before any read, because the loads below do not check the record's bounds
    // themselves.
    if (!loader.fits(offset, layout.imageSize)) return nullptr;
    Node* node = loader.newNode(ArenaSize(layout.memSize));
    if (!node) return nullptr;
    // Must run before the fields are filled: run-time pairs and texts with offset 0 are not set
    // below and rely on being null.
    std::memset(static_cast<void*>(node), 0, layout.memSize);
    const uint8_t* record = loader.bytes() + offset;
    node->owned = 0;
    node->type = Code;
    node->imageOffset = read32(record + 4);
    node->nextImageOffset = read32(record + 8);
    auto* bytes = reinterpret_cast<uint8_t*>(node);
    [&]<size_t... I>(std::index_sequence<I...>) {
        (loadPlain<kLayouts[Code].plains[I]>(bytes, record), ...);
    }(std::make_index_sequence<kLayouts[Code].plainCount>());
    // The fold takes the pairs in table order and stops at the first bad text. For a layout
    // without pairs, such as SeriesPoint, it is true.
    bool sound = [&]<size_t... I>(std::index_sequence<I...>) {
        return (loadPair<kLayouts[Code].pairs[I]>(loader, node, record) && ...);
    }(std::make_index_sequence<kLayouts[Code].pairCount>());
    return sound ? node : nullptr;
}

// Entry i describes code i. Creation and fix-up get a function of their own per code, while the
// other four operations are shared by all codes.
template <size_t... Code>
constexpr std::array<TypeDescriptor, sizeof...(Code)> makeDescriptors(std::index_sequence<Code...>) {
    return {TypeDescriptor{int16_t(Code), kLayouts[Code].imageSize, &createOf<Code>, &ReleaseByLayout,
                           &CopyByLayout, &fixUpOf<Code>, &MeasureByLayout, &WriteByLayout}...};
}

}  // namespace

const std::array<TypeDescriptor, kNodeTypeCount> kDescriptors =
    makeDescriptors(std::make_index_sequence<kNodeTypeCount>());

Node* FixUpRecord(ImageLoader& loader, int code, uint32_t offset) {
    // The definition tree is nearly all Atoms: theirs is built here without a call.
    if (code == kTypeAtom) return fixUpOf<kTypeAtom>(loader, offset);
    // A code without descriptor gives null, the same result as a record that does not fit or has a
    // bad text.
    const TypeDescriptor* d = descriptorOf(code);
    return d ? d->fixUp(loader, offset) : nullptr;
}

}  // namespace taskora::nodes

namespace taskora {

const TypeDescriptor* DescriptorOf(int type) { return nodes::descriptorOf(type); }

// Gives, for example, 42 for an Atom and 60 for a Mole; 0 means that the type has no layout.
uint32_t ImageRecordSize(int type) {
    const nodes::TypeLayout* layout = nodes::LayoutOf(type);
    return layout ? layout->imageSize : 0;
}

}  // namespace taskora
