// What a fuzz target checks after each input: everything allocated for it was given back,
// but for the names it taught the name table, which stay for the run.
#pragma once

#include <cstdint>

#include "core/memory_manager.h"
#include "core/name_table.h"

namespace taskora::fuzz {

inline uint64_t UnitsInUse() {
    uint64_t free = 0;
    for (const FreeBlockInfo& block : FreeBlocks()) free += block.units;
    return uint64_t(ChunkCount()) * kChunkUnits - free;
}

inline uint64_t UnitsOfNamesAfter(uint32_t number) {
    uint64_t units = 0;
    for (uint32_t n = number + 1; n <= NameCount(); ++n)
        if (NameEntry* entry = NameEntryOf(n)) units += BlockUnits(entry) + BlockUnits(entry->text);
    return units;
}

// Made before an input is handled; givenBack() after it.
struct AllocationMark {
    uint64_t units = UnitsInUse();
    uint32_t names = NameCount();
    bool givenBack() const { return UnitsInUse() == units + UnitsOfNamesAfter(names); }
};

}  // namespace taskora::fuzz
