// The name table: every distinct key and block name is entered once and carried in nodes
// as its number (NameId). Numbers follow the order of first appearance (1, 2, ...), are
// never reused, and names are case-sensitive. The table is a list of NameEntry nodes whose
// head is AppContext NameTableHead; an index beside it makes a lookup cost the same with
// ten names or a hundred thousand.
#pragma once

#include <cstddef>
#include <cstdint>

namespace taskora {

struct NameEntry;
using NameId = uint32_t;

enum NameTableTag : uint16_t {
    kTagNameEntry = 1003,
    kTagNameText = 1004,
};

// The number of name, entering it when new (its use count rises by 1 when it was there).
// 0 for a null name, or when a new entry cannot be allocated (the table is unchanged).
NameId Intern(const char* name);
// The same for the length characters at text, which need not end there (a name as it lies
// in a text being read); they hold no zero byte.
NameId Intern(const char* text, size_t length);

// Intern for one read of a text, with the names it met last kept in front: the same
// numbers and use counts as Intern, without the lookup in the whole table for a name met
// again (a file names the same few fields over and over). Entries are never removed, and
// a cache lives no longer than the read it serves.
class InternCache {
public:
    NameId intern(const char* text, size_t length);

private:
    struct Slot {
        uint64_t head = 0;    // the first bytes (all of a name shorter than 8)
        size_t length = 0;
        NameEntry* entry = nullptr;
    };
    Slot m_slots[64];
};

// The entry's own text (not a copy), or null for 0 and numbers never given.
const char* NameOf(NameId id);

// The entry of a number, or null.
NameEntry* NameEntryOf(NameId id);

// Entries in the table (the last number given).
uint32_t NameCount();

// Test only: releases every entry and empties the table (NameTableHead becomes null).
void ResetNameTableForTests();

}  // namespace taskora
