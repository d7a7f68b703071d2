#include "core/name_table.h"

#include <cstring>
#include <vector>

#include "core/app_context.h"
#include "core/memory_manager.h"
#include "core/node.h"
#include "core/text_helpers.h"

namespace taskora {

namespace {

// Names are short: they are hashed and compared a word at a time, with the last word
// read so that it ends where the name ends (overlapping the one before it).
[[gnu::always_inline]] inline uint64_t load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Every byte of a text shorter than 8, in one number (the same length gives the same
// number only for the same bytes).
[[gnu::always_inline]] inline uint64_t loadShort(const char* p, size_t n) {
    if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        return uint64_t(a) << 32 | b;
    }
    if (n == 0) return 0;
    return uint64_t(uint8_t(p[0])) << 16 | uint64_t(uint8_t(p[n / 2])) << 8 | uint8_t(p[n - 1]);
}

[[gnu::always_inline]] inline uint32_t hashOf(const char* text, size_t length) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h = (length + 1) * kMul;
    if (length < 8) {
        h = (h ^ loadShort(text, length)) * kMul;
    } else {
        for (size_t i = 0; i + 8 < length; i += 8) h = (h ^ load8(text + i)) * kMul;
        h = (h ^ load8(text + length - 8)) * kMul;
    }
    return uint32_t(h >> 32) ^ uint32_t(h);
}

[[gnu::always_inline]] inline bool sameText(const char* a, const char* b, size_t length) {
    if (length < 8) return loadShort(a, length) == loadShort(b, length);
    for (size_t i = 0; i + 8 < length; i += 8)
        if (load8(a + i) != load8(b + i)) return false;
    return load8(a + length - 8) == load8(b + length - 8);
}

// Text to entry: open addressing with the hash and length kept in the slot, so that a
// lookup in a large table costs one slot and one comparison of bytes.
class TextIndex {
public:
    NameEntry* find(const char* text, size_t length, uint32_t hash) const {
        if (m_slots.empty()) return nullptr;
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (!s.entry) return nullptr;
            if (s.hash == hash && s.length == length && sameText(s.entry->text, text, length)) return s.entry;
        }
    }
    void insert(NameEntry* e, size_t length, uint32_t hash) {
        if ((m_count + 1) * 2 > m_slots.size()) grow();
        place({hash, uint32_t(length), e});
        ++m_count;
    }
    void clear() {
        m_slots.clear();
        m_mask = 0;
        m_count = 0;
    }

private:
    struct Slot {
        uint32_t hash;
        uint32_t length;
        NameEntry* entry;
    };
    void place(const Slot& slot) {
        size_t i = slot.hash & m_mask;
        while (m_slots[i].entry) i = (i + 1) & m_mask;
        m_slots[i] = slot;
    }
    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0, nullptr});
        m_mask = m_slots.size() - 1;
        for (const Slot& s : old)
            if (s.entry) place(s);
    }
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

// The index beside the list: text to entry for Intern, number to entry for NameOf. The list
// (AppContext NameTableHead) stays the record; the index is rebuilt from it whenever the
// head is not the one the index was made for (a cleared AppContext, a head set by hand).
struct NameIndex {
    NameEntry* head = nullptr;
    NameEntry* last = nullptr;
    TextIndex byText;
    std::vector<NameEntry*> byNumber{nullptr};  // [0] stands for the never-valid 0
};

NameIndex& index() {
    static NameIndex* theIndex = new NameIndex;  // lives to the end, like the table
    return *theIndex;
}

void add(NameIndex& ix, NameEntry* e) {
    // The first entry of a text wins, as the walk through the list would find it.
    if (e->text) {
        size_t length = std::strlen(e->text);
        uint32_t hash = hashOf(e->text, length);
        if (!ix.byText.find(e->text, length, hash)) ix.byText.insert(e, length, hash);
    }
    if (e->number >= ix.byNumber.size()) ix.byNumber.resize(e->number + 1, nullptr);
    ix.byNumber[e->number] = e;
    ix.last = e;
}

[[gnu::always_inline]] inline NameIndex& currentIndex() {
    NameIndex& ix = index();
    NameEntry* head = App().NameTableHead;
    if (ix.head == head) return ix;
    ix.head = head;
    ix.last = nullptr;
    ix.byText.clear();
    ix.byNumber.assign(1, nullptr);
    for (Node* n = head; n; n = n->next)
        if (n->type == kTypeNameEntry) add(ix, static_cast<NameEntry*>(n));
    return ix;
}

NameEntry* makeEntry(const char* text, size_t length, uint32_t number) {
    auto* e = static_cast<NameEntry*>(CreateNode(kTypeNameEntry, kTagNameEntry));
    if (!e) return nullptr;
    e->text = length < kMaxAllocation ? static_cast<char*>(Allocate(uint32_t(length + 1), kTagNameText)) : nullptr;
    if (!e->text) {
        ReleaseChain(e);
        return nullptr;
    }
    std::memcpy(e->text, text, length);
    e->text[length] = 0;
    e->number = number;
    e->length = static_cast<int16_t>(length > kMaxText ? 0 : length);
    return e;
}

}  // namespace

NameId Intern(const char* name) { return name ? Intern(name, std::strlen(name)) : 0; }

NameId Intern(const char* text, size_t length) {
    if (!text) return 0;
    NameIndex& ix = currentIndex();
    const uint32_t hash = hashOf(text, length);
    if (NameEntry* found = ix.byText.find(text, length, hash)) {
        ++found->useCount;
        return found->number;
    }
    NameEntry* e = makeEntry(text, length, ix.last ? ix.last->number + 1 : 1);
    if (!e) return 0;
    if (ix.last) {
        ix.last->next = e;
    } else {
        App().NameTableHead = e;
        ix.head = e;
    }
    add(ix, e);
    return e->number;
}

NameId InternCache::miss(Slot& slot, const char* text, size_t length, uint64_t head, uint64_t tail) {
    NameId id = Intern(text, length);
    if (NameEntry* e = id ? NameEntryOf(id) : nullptr) slot = {head, tail, length, id, &e->useCount, e->text};
    return id;
}

NameEntry* NameEntryOf(NameId id) {
    NameIndex& ix = currentIndex();
    return id < ix.byNumber.size() ? ix.byNumber[id] : nullptr;
}

const char* NameOf(NameId id) {
    NameEntry* e = NameEntryOf(id);
    return e ? e->text : nullptr;
}

uint32_t NameCount() {
    NameIndex& ix = currentIndex();
    return ix.last ? ix.last->number : 0;
}

void ResetNameTableForTests() {
    App().NameTableHead = static_cast<NameEntry*>(ReleaseChain(App().NameTableHead));
    currentIndex();
}

}  // namespace taskora
