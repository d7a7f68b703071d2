// Reads arbitrary bytes as a definition text, files the blocks into Moles, writes the tree
// back and reads that again: nothing may crash or overrun, the written form must read back
// without anything malformed, and once the trees are released only the names learnt stay
// allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::AllocationMark mark;
    // Where a long file's piece would be cut: never past its end.
    if (TopLevelCut(reinterpret_cast<const char*>(data), size) > size) std::abort();
    int error = 0;
    std::string first = readMergeWrite(reinterpret_cast<const char*>(data), size, &error);
    readMergeWrite(first.data(), first.size(), &error);
    if (error) std::abort();
    if (!mark.givenBack()) std::abort();
    return 0;
}
