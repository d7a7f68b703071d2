// The name table: every distinct key and block name is entered once and carried in nodes
// as its number (NameId). Numbers follow the order of first appearance (1, 2, ...), are
// never reused, and names are case-sensitive. The table is a list of NameEntry nodes whose
// head is AppContext NameTableHead; an index beside it makes a lookup cost the same with
// ten names or a hundred thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
    NameId intern(const char* text, size_t length) {
        if (!text) return 0;
        const uint64_t head = length < 8 ? shortHead(text, length) : word(text);
        const uint64_t tail = length > 8 ? word(text + length - 8) : 0;
        Slot& slot = m_slots[((head ^ length) * 0x9E3779B97F4A7C15ull) >> 58];
        // Head and tail hold every byte of a name of up to 16; a longer one compares the rest.
        if (slot.number && slot.length == length && slot.head == head && slot.tail == tail &&
            (length <= 16 || std::memcmp(slot.text + 8, text + 8, length - 16) == 0)) [[likely]] {
            ++*slot.useCount;
            return slot.number;
        }
        return miss(slot, text, length, head, tail);
    }

private:
    struct Slot {
        uint64_t head = 0;    // the first bytes (all of a name shorter than 8)
        uint64_t tail = 0;    // the last 8 bytes of a longer name
        size_t length = 0;
        NameId number = 0;    // 0: empty
        uint32_t* useCount = nullptr;  // the entry's
        const char* text = nullptr;    // the entry's
    };
    static uint64_t word(const char* p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    // Every byte of a text shorter than 8 in one number (for one length, one text).
    static uint64_t shortHead(const char* p, size_t n) {
        if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            return uint64_t(a) << 32 | b;
        }
        if (n == 0) return 0;
        return uint64_t(uint8_t(p[0])) << 16 | uint64_t(uint8_t(p[n / 2])) << 8 | uint8_t(p[n - 1]);
    }
    NameId miss(Slot& slot, const char* text, size_t length, uint64_t head, uint64_t tail);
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
