/*
 * Builds Atoms and Moles and edits the singly linked lists that hold them. Names go through Intern
 * first, so the searches compare ids rather than characters. A new node belongs to no list until
 * AppendToList or PrependToList links it. Removal runs the other way: a node is unlinked and its
 * next cleared before it is released.
 */
#include "forms/record_tree.h"

#include <cstring>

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
        atom->value = DuplicateString(value, kTagRecordText);
        // If the copy fails the new atom is given up too, so the caller never gets an item that
        // lacks the value it asked for.
        if (!atom->value) return static_cast<Atom*>(ReleaseChain(atom));
    }
    return atom;
}

Atom* NewBlock(const char* name) { return NewItem(name, nullptr); }

Mole* NewMole(const char* name) {
    NameId id = Intern(name);
    if (!id) return nullptr;
    Mole* mole = static_cast<Mole*>(CreateNode(kTypeMole, kTagRecordMole));
    if (mole) mole->name = id;
    return mole;
}

void AppendToList(Node** head, Node* node) {
    if (!node) return;
    // Only this one node is appended; a next left over from another list would bring that list's
    // nodes along.
    node->next = nullptr;
    Node** link = head;
    while (*link) link = &(*link)->next;
    *link = node;
}

void PrependToList(Node** head, Node* node) {
    if (!node) return;
    // The old next is overwritten, so a node still in another list must be unlinked there first.
    node->next = *head;
    *head = node;
}

int UnlinkFromList(Node** head, Node* node) {
    // Walks the links rather than the nodes, so removing the first node needs no special case: the
    // link changed is then *head itself.
    for (Node** link = head; *link; link = &(*link)->next)
        if (*link == node) {
            *link = node->next;
            node->next = nullptr;
            return 1;
        }
    return 0;
}

// A node that is not an Atom counts as having no children, so the searches built on this find
// nothing in it.
static Node* childrenOf(Node* block) {
    Atom* atom = NodeAs<Atom>(block);
    return atom ? atom->children : nullptr;
}

Atom* ChildItem(Node* block, const char* name) {
    NameId id = Intern(name);
    for (Node* child = childrenOf(block); child; child = child->next) {
        Atom* atom = NodeAs<Atom>(child);
        if (atom && atom->name == id) return atom;
    }
    return nullptr;
}

const char* ChildValue(Node* block, const char* name) { return ValueIn(block, name); }

Mole* LastChildMole(Node* block, const char* name) {
    NameId id = Intern(name);
    Mole* found = nullptr;
    for (Node* child = childrenOf(block); child; child = child->next) {
        Mole* mole = NodeAs<Mole>(child);
        // The walk goes on after a match, so the last Mole of that name wins.
        if (mole && mole->name == id) found = mole;
    }
    return found;
}

Mole* TopGroup(const char* name) { return FindMole(Intern(name), App().DefinitionRoot); }

Mole* LastTopGroup(const char* name) {
    NameId id = Intern(name);
    Mole* found = nullptr;
    for (Node* node = App().DefinitionRoot; node; node = node->next) {
        Mole* mole = NodeAs<Mole>(node);
        if (mole && mole->name == id) found = mole;
    }
    return found;
}

// Changes the first child of that name and leaves later ones of the same name alone. A null or
// empty value keeps an existing item but clears its value. A block that is not an Atom also yields
// 0.
int SetChildValue(Node* block, const char* name, const char* value) {
    Atom* owner = NodeAs<Atom>(block);
    if (!owner) return 0;
    if (Atom* item = ChildItem(block, name)) {
        char* copy = nullptr;
        if (value && *value) {
            // Copied before the old value is released: a failed copy leaves the item as it was,
            // and value may even point into the old text.
            copy = DuplicateString(value, kTagRecordText);
            if (!copy) return 0;
        }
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
            // Cuts the Mole off from its siblings, so that ReleaseChain gets this one and not the
            // rest of the list. The link stays where it is, as it now holds the next node to test;
            // two matching neighbours therefore both go.
            child->next = nullptr;
            ReleaseChain(child);
        } else {
            link = &child->next;
        }
    }
}

// Child Atoms stay, so a customer record whose detail is dropped keeps its plain items, the detail
// file's name among them.
void DropChildGroups(Node* block) {
    Atom* owner = NodeAs<Atom>(block);
    if (owner) removeMolesWhere(&owner->children, [](Mole*) { return true; });
}

// BuildWorkQueue calls this before it links the new queue, which bears the same name and would be
// removed with the old one.
void RemoveMoles(Node** head, const char* name) {
    NameId id = Intern(name);
    removeMolesWhere(head, [id](Mole* mole) { return mole->name == id; });
}

// The result is never null, so it can be compared or printed without a check.
const char* NodeName(const Node* node) {
    const char* text = nullptr;
    if (!node) return "";
    if (node->type == kTypeAtom) text = NameOf(static_cast<const Atom*>(node)->name);
    if (node->type == kTypeMole) text = NameOf(static_cast<const Mole*>(node)->name);
    return text ? text : "";
}

bool IsConfinedRelativeName(const char* text) {
    if (!text || !*text) return false;
    size_t length = std::strlen(text);
    if (length > 255) return false;
    if (length >= 2 && text[1] == ':') return false;   // a drive
    int separators = 0;
    const char* component = text;
    // The closing zero is handled like a separator, so the last component gets the same checks as
    // the first. "a/b" passes with one separator, "a/b/c" fails at the second, and "a/" fails on
    // its empty last component.
    for (const char* p = text;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            size_t size = size_t(p - component);
            if (size == 0) return false;                 // leading, doubled or trailing separator
            // Comparing size characters matches "." and ".." alone; "..a" has size 3 and passes.
            if (size <= 2 && std::strncmp(component, "..", size) == 0) return false;  // "." or ".."
            if (*p == 0) break;
            if (++separators > 1) return false;
            component = p + 1;
        } else if (static_cast<unsigned char>(*p) < 32) {
            // The unsigned comparison refuses control characters but lets Latin-1 letters above
            // 127 through.
            return false;
        }
    }
    return true;
}

}  // namespace taskora
