// Reads arbitrary bytes as a definition text, files the blocks into Moles, writes the tree
// back and reads that again: nothing may crash or overrun, the written form must read back
// without anything malformed, grouping while reading must give the tree that merging every
// pass's list gives, and once the trees are released only the names learnt stay allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/node.h"
#include "tests/fuzz/allocation_mark.h"

using namespace taskora;

namespace {

std::string readMergeWrite(const char* text, size_t length, int* error) {
    Node* tree = MergeIntoTree(ReadDefinitionTextList(text, length, 0, error), nullptr);
    std::string written = DefinitionsText(tree, 0, 0);
    ReleaseChain(tree);
    return written;
}

// Node for node: the same types, names, values and lists.
bool sameTree(const Node* a, const Node* b) {
    for (; a && b; a = a->next, b = b->next) {
        if (a->type != b->type) return false;
        if (const Mole* mole = NodeAs<Mole>(a)) {
            const Mole* other = NodeAs<Mole>(b);
            if (mole->name != other->name || !sameTree(mole->atoms, other->atoms)) return false;
            continue;
        }
        const Atom* atom = NodeAs<Atom>(a);
        const Atom* other = NodeAs<Atom>(b);
        if (!atom || atom->name != other->name || !atom->value != !other->value) return false;
        if (atom->value && std::strcmp(atom->value, other->value) != 0) return false;
        if (!sameTree(atom->children, other->children)) return false;
    }
    return !a && !b;
}

// The text grouped as it is read, and every pass's list merged after it was read: the same
// tree.
bool groupedAsMerged(const char* text, size_t length) {
    Node* grouped = ReadGroupedList(std::string(text, length), 0);
    Node* merged = nullptr;
    ForEachDefinitionPass(text, length, 0, [&merged](Node* list) { merged = MergeIntoTree(list, merged); });
    bool same = sameTree(grouped, merged);
    ReleaseChain(grouped);
    ReleaseChain(merged);
    return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::AllocationMark mark;
    // Where a long file's piece would be cut: never past its end.
    if (TopLevelCut(reinterpret_cast<const char*>(data), size) > size) std::abort();
    int error = 0;
    std::string first = readMergeWrite(reinterpret_cast<const char*>(data), size, &error);
    readMergeWrite(first.data(), first.size(), &error);
    if (error) std::abort();
    if (!groupedAsMerged(reinterpret_cast<const char*>(data), size)) std::abort();
    if (!mark.givenBack()) std::abort();
    return 0;
}
