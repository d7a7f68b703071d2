#include "core/name_table.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "core/app_context.h"
#include "core/memory_manager.h"
#include "core/node.h"
#include "core/text_helpers.h"

namespace taskora {

namespace {

// Text to entry: open addressing with the hash kept in the slot, so that a lookup in a
// large table costs one slot and one text comparison.
class TextIndex {
public:
    NameEntry* find(std::string_view text, size_t hash) const {
        if (m_slots.empty()) return nullptr;
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (!s.entry) return nullptr;
            if (s.hash == hash && std::string_view(s.entry->text) == text) return s.entry;
        }
    }
    void insert(NameEntry* e, size_t hash) {
        if ((m_count + 1) * 2 > m_slots.size()) grow();
        place(e, hash);
        ++m_count;
    }
    void clear() {
        m_slots.clear();
        m_mask = 0;
        m_count = 0;
    }

private:
    struct Slot {
        size_t hash;
        NameEntry* entry;
    };
    void place(NameEntry* e, size_t hash) {
        size_t i = hash & m_mask;
        while (m_slots[i].entry) i = (i + 1) & m_mask;
        m_slots[i] = {hash, e};
    }
    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{0, nullptr});
        m_mask = m_slots.size() - 1;
        for (const Slot& s : old)
            if (s.entry) place(s.entry, s.hash);
    }
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

size_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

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
    if (e->text && !ix.byText.find(e->text, hashOf(e->text))) ix.byText.insert(e, hashOf(e->text));
    if (e->number >= ix.byNumber.size()) ix.byNumber.resize(e->number + 1, nullptr);
    ix.byNumber[e->number] = e;
    ix.last = e;
}

NameIndex& currentIndex() {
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

NameEntry* makeEntry(const char* name, uint32_t number) {
    auto* e = static_cast<NameEntry*>(CreateNode(kTypeNameEntry, kTagNameEntry));
    if (!e) return nullptr;
    e->text = DuplicateString(name, kTagNameText);
    if (!e->text) {
        ReleaseChain(e);
        return nullptr;
    }
    e->number = number;
    e->length = static_cast<int16_t>(TextLength(name));
    return e;
}

}  // namespace

NameId Intern(const char* name) {
    if (!name) return 0;
    NameIndex& ix = currentIndex();
    const std::string_view text(name);
    if (NameEntry* found = ix.byText.find(text, hashOf(text))) {
        ++found->useCount;
        return found->number;
    }
    NameEntry* e = makeEntry(name, ix.last ? ix.last->number + 1 : 1);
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
