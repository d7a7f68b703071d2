/*
 * Builds nodes for the definition tree and edits its singly linked lists. Functions that may
 * change a list's first node take the address of its head pointer, so a block's child list and the
 * top level are handled alike. Names are interned first and compared as numbers. New nodes start
 * loose: the caller links them into a list or releases them, and a node taken out by
 * UnlinkFromList is the caller's again.
 */
#include "core/tree_edits.h"

#include <cassert>
#include <ctime>

#include "core/app_context.h"
#include "core/memory_manager.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"

namespace taskora {

Atom* NewItem(const char* name, const char* value) {
    NameId id = Intern(name);
    if (!id) return nullptr;
    Atom* atom = static_cast<Atom*>(CreateNode(kTypeAtom, kTagRecordAtom));
    if (!atom) return nullptr;
    atom->name = id;
    if (value && *value) {
        // The text is copied after the atom exists, so a failed copy has to release the atom as
        // well.
        atom->value = DuplicateString(value, kTagRecordText);
        if (!atom->value) return static_cast<Atom*>(ReleaseChain(atom));
    }
    return atom;
}

Atom* NewBlock(const char* name) { return NewItem(name, nullptr); }

Mole* NewMole(const char* name) {
    NameId id = Intern(name);
    if (!id) return nullptr;
    Mole* mole = static_cast<Mole*>(CreateNode(kTypeMole, kTagRecordMole));
    if (!mole) return nullptr;
    mole->madeTime = static_cast<int32_t>(std::time(nullptr));
    mole->name = id;
    return mole;
}

Mole* EnsureMole(Node** list, const char* name) {
    assert(list && "EnsureMole needs the list's head pointer");
    if (Mole* found = FindMole(Intern(name), *list)) return found;
    // When this yields null, PrependToList ignores it, so the list stays unchanged and the null
    // reaches the caller.
    Mole* mole = NewMole(name);
    PrependToList(list, mole);
    return mole;
}

Mole* EnsureMoleIn(Node* block, const char* name) {
    Atom* atom = NodeAs<Atom>(block);
    return atom ? EnsureMole(&atom->children, name) : nullptr;
}

void AppendToList(Node** head, Node* node) {
    assert(head && "AppendToList needs the list's head pointer");
    if (!node) return;
    // Clearing next means one node is appended, not a chain. The node must not be in this list
    // already: appending A to the list A, B would cut off B and link A to itself.
    node->next = nullptr;
    Node** link = head;
    while (*link) link = &(*link)->next;
    *link = node;
}

void PrependToList(Node** head, Node* node) {
    assert(head && "PrependToList needs the list's head pointer");
    if (!node) return;
    node->next = *head;
    *head = node;
}

int UnlinkFromList(Node** head, Node* node) {
    assert(head && "UnlinkFromList needs the list's head pointer");
    // link is the address of the pointer that leads to the current node, so the first node needs
    // no case of its own.
    for (Node** link = head; *link; link = &(*link)->next)
        if (*link == node) {
            *link = node->next;
            node->next = nullptr;
            return 1;
        }
    return 0;
}

static Node* childrenOf(Node* block) {
    Atom* atom = NodeAs<Atom>(block);
    return atom ? atom->children : nullptr;
}

Mole* LastChildMole(Node* block, const char* name) {
    NameId id = Intern(name);
    Mole* found = nullptr;
    for (Node* child = childrenOf(block); child; child = child->next) {
        Mole* mole = NodeAs<Mole>(child);
        if (mole && mole->name == id) found = mole;
    }
    return found;
}

Mole* TopGroup(const char* name) { return FindMole(Intern(name), App().DefinitionRoot); }

Mole* LastTopGroup(const char* name) {
    NameId id = Intern(name);
    Mole* found = nullptr;
    // There is no early exit, so a later match replaces an earlier one.
    for (Node* node = App().DefinitionRoot; node; node = node->next) {
        Mole* mole = NodeAs<Mole>(node);
        if (mole && mole->name == id) found = mole;
    }
    return found;
}

int SetChildValue(Node* block, const char* name, const char* value) {
    Atom* owner = NodeAs<Atom>(block);
    if (!owner) return 0;
    if (Atom* item = ItemIn(block, name)) {
        char* copy = nullptr;
        if (value && *value) {
            // The copy is made before the old value goes, so running out of memory leaves the item
            // unchanged, and value may even be the item's own old text.
            copy = DuplicateString(value, kTagRecordText);
            if (!copy) return 0;
        }
        // Nodes fixed up from an image have owned 0 and a text that came from the loader, so their
        // old value is not released here.
        if (item->owned) Release(item->value);
        item->value = copy;
        return 1;
    }
    Atom* item = NewItem(name, value);
    if (!item) return 0;
    AppendToList(&owner->children, item);
    return 1;
}

// Removes every Mole of list that wanted accepts.
template <typename Wanted>
static void removeMolesWhere(Node** link, Wanted wanted) {
    while (*link) {
        Node* child = *link;
        if (child->type == kTypeMole && wanted(static_cast<Mole*>(child))) {
            *link = child->next;
            // Cuts the Mole off from the rest of the list, which must not be released with it.
            child->next = nullptr;
            ReleaseChain(child);
        } else {
            // link moves on only past a node that is kept, so two matching Moles in a row are both
            // caught.
            link = &child->next;
        }
    }
}

void DropChildGroups(Node* block) {
    Atom* owner = NodeAs<Atom>(block);
    if (owner) removeMolesWhere(&owner->children, [](Mole*) { return true; });
}

void RemoveMoles(Node** head, const char* name) {
    assert(head && "RemoveMoles needs the list's head pointer");
    NameId id = Intern(name);
    removeMolesWhere(head, [id](Mole* mole) { return mole->name == id; });
}

const char* NodeName(const Node* node) {
    const char* text = nullptr;
    if (!node) return "";
    if (node->type == kTypeAtom) text = NameOf(static_cast<const Atom*>(node)->name);
    if (node->type == kTypeMole) text = NameOf(static_cast<const Mole*>(node)->name);
    return text ? text : "";
}

}  // namespace taskora
