/*
 * Searches singly linked node lists from front to back by interned name number; the versions that
 * take a text intern it first. Name number 0 matches nothing. An Atom with children counts as a
 * block, one without as an item. A search covers one list or the direct children of its blocks and
 * does not recurse. AtomsOf may load a Mole's Atoms from its file, so FindNamedNumber and
 * FindDisposition, which go through it, can do so too.
 */
#include "core/tree_queries.h"

#include "core/binary_store.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/text_helpers.h"

namespace taskora {

namespace {

Atom* asAtom(Node* node) { return node && node->type == kTypeAtom ? static_cast<Atom*>(node) : nullptr; }
Mole* asMole(Node* node) { return node && node->type == kTypeMole ? static_cast<Mole*>(node) : nullptr; }
Atom* asBlock(Node* node) {
    Atom* atom = asAtom(node);
    return atom && atom->children ? atom : nullptr;
}

Atom* childNamed(Node* block, NameId name) {
    Atom* atom = asAtom(block);
    if (!atom || name == 0) return nullptr;
    for (Node* child = atom->children; child; child = child->next)
        if (Atom* item = asAtom(child); item && item->name == name) return item;
    return nullptr;
}

// With blocks {a=1}, {b}, {b=2}, a search for b ends at the second block, so ValueOf gives null
// there, not 2.
Atom* firstItemInBlocks(Node* list, NameId name) {
    for (Node* node = list; node; node = node->next)
        if (Atom* block = asBlock(node))
            if (Atom* item = childNamed(block, name)) return item;
    return nullptr;
}

const char* valueOrNull(const Atom* atom) { return atom ? atom->value : nullptr; }

// Children whose value does not match are passed over, so a block with nimi=A and nimi=B is found
// for B, although ValueIn gives A. For an item without value, matches is called with null.
template <class Match>
Atom* findBlock(Node* list, const char* key, Match matches) {
    NameId keyName = Intern(key);
    if (!list || keyName == 0) return nullptr;
    for (Node* node = list; node; node = node->next) {
        Atom* block = asBlock(node);
        if (!block) continue;
        for (Node* child = block->children; child; child = child->next)
            if (Atom* item = asAtom(child); item && item->name == keyName && matches(item->value))
                return block;
    }
    return nullptr;
}

}  // namespace

Node* AtomsOf(Node* node) {
    Mole* mole = asMole(node);
    if (!mole) return nullptr;
    // A Mole with its image and no Atoms was emptied in memory: its file is not read again.
    if (!mole->atoms && mole->fileName && !mole->imageBuffer) return LoadJoinedAtoms(mole);
    return mole->atoms;
}

Atom* ItemIn(Node* block, const char* name) { return childNamed(block, Intern(name)); }

const char* ValueIn(Node* block, const char* name) { return ValueInNumber(block, Intern(name)); }
const char* ValueInNumber(Node* block, NameId name) { return valueOrNull(childNamed(block, name)); }

const char* ValueOf(Node* list, const char* name) { return ValueOfNumber(list, Intern(name)); }
const char* ValueOfNumber(Node* list, NameId name) { return valueOrNull(firstItemInBlocks(list, name)); }
// Unlike ValueOf, this tells a missing item from one that has no value.
Atom* ItemOf(Node* list, const char* name) { return ItemOfNumber(list, Intern(name)); }
Atom* ItemOfNumber(Node* list, NameId name) { return name ? firstItemInBlocks(list, name) : nullptr; }

Mole* FindMole(NameId name, Node* list) {
    if (name == 0) return nullptr;
    for (Node* node = list; node; node = node->next)
        if (Mole* mole = asMole(node); mole && mole->name == name) return mole;
    return nullptr;
}

Mole* FindMoleIn(NameId name, Node* node) {
    // An Atom without children gives null here; the nodes after it are not searched.
    if (Atom* atom = asAtom(node)) return FindMole(name, atom->children);
    return FindMole(name, node);
}

Atom* FindBlockWithValue(Node* list, const char* key, const char* text) {
    return findBlock(list, key, [text](const char* value) { return TextEqual(value, text) == 1; });
}

Atom* FindBlockWithPrefix(Node* list, const char* key, const char* text) {
    // Measured once, for use with each value compared.
    uint32_t length = TextLength(text);
    return findBlock(list, key, [text, length](const char* value) {
        return TextEqualPrefix(value, text, length) == 1;
    });
}

Node* FindNamed(Node* list, const char* name) { return FindNamedNumber(list, Intern(name)); }

Node* FindNamedNumber(Node* list, NameId name) {
    if (name == 0) return nullptr;
    for (Node* node = list; node; node = node->next) {
        if (Atom* atom = asAtom(node); atom && atom->name == name) return atom;
        // The first name match ends the search, even when the Mole has no Atoms and the result is
        // null.
        if (Mole* mole = asMole(node); mole && mole->name == name) return AtomsOf(mole);
    }
    return nullptr;
}

const char* NextValue(const char* name, Node** cursor) { return NextValueNumber(Intern(name), cursor); }

// For the list nimi=A, x, nimi=B, repeated calls for nimi give A, then B with *cursor already
// null, then null. A caller must therefore use the value before testing the cursor. A null result
// with *cursor still set means an Atom without value, not the end.
const char* NextValueNumber(NameId name, Node** cursor) {
    if (!cursor) return nullptr;
    for (Node* node = *cursor; node; node = node->next)
        if (Atom* atom = asAtom(node); atom && name != 0 && atom->name == name) {
            *cursor = node->next;
            return atom->value;
        }
    *cursor = nullptr;
    return nullptr;
}

Atom* FindDisposition(Node* tree, const char* name) {
    // Just the first Mole named dispositio is searched, even if the list holds another.
    Mole* dispositions = FindMole(Intern("dispositio"), tree);
    return dispositions ? FindBlockWithPrefix(AtomsOf(dispositions), "nimi", name) : nullptr;
}

}  // namespace taskora
