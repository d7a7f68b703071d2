/*
 * Walks the tree of nested kappale blocks and works out what each entry shows. EntriesOf gives the
 * entries directly inside a block, and both the index search and the view builder recurse through
 * it, visiting an entry before those nested in it. A running count over the views in that order is
 * therefore an index that EntryAt accepts. EntryActive also reads the application's DefinitionRoot
 * and CurrentRecord, so its answer can change while the entry stays the same.
 */
#include "shell/entry_tree.h"

#include <cstring>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "shell/environ_names.h"

namespace taskora {

namespace {

Node* childrenOf(Node* node) {
    if (!node || node->type != kTypeAtom) return nullptr;
    return static_cast<Atom*>(node)->children;
}

Node* firstBlock(Node* data) {
    if (data && data->type == kTypeAtom && childrenOf(data)) return data;
    for (Node* n = data; n; n = n->next)
        if (n->type == kTypeAtom && childrenOf(n)) return n;
    return nullptr;
}

// The count in remaining is shared by all levels of the recursion, and each entry passed takes one
// off. With A holding A1 and A2, index 2 drops to 1 at A and to 0 at A1, so A2 is returned.
Node* entryAt(Node* list, int64_t& remaining) {
    for (Node* e = list; e; e = e->next) {
        if (remaining == 0) return e;
        --remaining;
        if (Node* found = entryAt(EntriesOf(e), remaining)) return found;
    }
    return nullptr;
}

void viewsOf(Node* list, Node* data, std::vector<EntryView>& out) {
    for (Node* e = list; e; e = e->next) {
        EntryView view;
        view.text = EntryText(e, data, &view.hasTeksti);
        view.active = EntryActive(e);
        viewsOf(EntriesOf(e), data, view.children);
        out.push_back(std::move(view));
    }
}

bool hasMoleWithBlock(Node* tree, const char* name) {
    Mole* mole = FindMole(Intern(name), tree);
    return mole && AtomsOf(mole);
}

}  // namespace

Atom* KeyIn(Node* block, const char* name) {
    if (!name) return nullptr;
    const NameId id = Intern(name);
    for (Node* n = childrenOf(block); n; n = n->next)
        if (n->type == kTypeAtom && static_cast<Atom*>(n)->name == id) return static_cast<Atom*>(n);
    return nullptr;
}

Node* EntriesOf(Node* block) {
    if (!block) return nullptr;
    return AtomsOf(FindMoleIn(Intern("kappale"), block));
}

Node* EntryAt(Node* disposition, int64_t index) {
    if (index < 0) return nullptr;
    int64_t remaining = index;
    return entryAt(EntriesOf(disposition), remaining);
}

const char* EntryText(Node* entry, Node* data, bool* hasTeksti) {
    if (hasTeksti) *hasTeksti = false;
    if (const char* text = ValueInNumber(entry, kNameTeksti)) {
        if (hasTeksti) *hasTeksti = true;
        return text;
    }
    // Static, so that the pointer returned below stays valid after the call.
    static const std::string unknown = "Tuntematon";
    if (const char* key = ValueIn(entry, L1("näyttö").c_str())) {
        if (const char* shown = ValueIn(firstBlock(data), key)) return shown;
    }
    return unknown.c_str();
}

bool EntryActive(Node* entry) {
    static const std::string aktiivi = "aktiivi";
    // One cursor serves both lookups, so the second goes on from where the first stopped instead
    // of finding the same aktiivi again.
    Node* cursor = childrenOf(entry);
    const char* first = NextValue(aktiivi.c_str(), &cursor);
    if (!first) return true;
    if (std::strcmp(first, "asiakas") != 0 && L1("työjono") != first)
        return hasMoleWithBlock(App().DefinitionRoot, first);
    if (!App().CurrentRecord) return false;
    const char* second = cursor ? NextValue(aktiivi.c_str(), &cursor) : nullptr;
    if (!second) return true;
    return FindMoleIn(Intern(second), App().CurrentRecord) != nullptr;
}

std::vector<EntryView> EntryViews(Node* disposition, Node* data) {
    std::vector<EntryView> views;
    viewsOf(EntriesOf(disposition), data, views);
    return views;
}

}  // namespace taskora
