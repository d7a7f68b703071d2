#include "core/name_table.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/app_context.h"
#include "core/memory_manager.h"
#include "core/node.h"
#include "core/text_helpers.h"

namespace taskora {

namespace {

// The index beside the list: text to entry for Intern, number to entry for NameOf. The list
// (AppContext NameTableHead) stays the record; the index is rebuilt from it whenever the
// head is not the one the index was made for (a cleared AppContext, a head set by hand).
struct NameIndex {
    NameEntry* head = nullptr;
    NameEntry* last = nullptr;
    std::unordered_map<std::string_view, NameEntry*> byText;
    std::vector<NameEntry*> byNumber{nullptr};  // [0] stands for the never-valid 0
};

NameIndex& index() {
    static NameIndex* theIndex = new NameIndex;  // lives to the end, like the table
    return *theIndex;
}

void add(NameIndex& ix, NameEntry* e) {
    if (e->text) ix.byText.emplace(std::string_view(e->text), e);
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
    auto found = ix.byText.find(std::string_view(name));
    if (found != ix.byText.end()) {
        ++found->second->useCount;
        return found->second->number;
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
