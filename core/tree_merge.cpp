/*
 * Sorts blocks, the Atoms that have children, into the Mole of their name. The first block of a
 * new name gives up its place in the list to a new Mole that holds it; later blocks are unlinked
 * and added to that Mole's Atoms. Items and Moles keep their place. An item i followed by blocks
 * p1 and p2, both named p, becomes i and a Mole p with the Atoms p1, p2. While a merger is in use,
 * other code must not remove the list's last node or a Mole's last Atom, since the merger keeps
 * pointers to them.
 */
#include "core/tree_merge.h"

#include <ctime>

#include "core/definition_reader.h"
#include "core/node.h"
#include "core/tree_queries.h"

namespace taskora {

namespace {

bool isBlock(const Node* node) {
    return node->type == kTypeAtom && static_cast<const Atom*>(node)->children;
}

// A block's children filed the same way; most hold items only and stay as they are.
Node* mergeChildren(Node* children) {
    for (const Node* node = children; node; node = node->next)
        if (isBlock(node)) return MergeIntoTree(children, nullptr);
    return children;
}

}  // namespace

TreeMerger::TreeMerger(Node* tree) : m_head(tree) {
    for (Node* node = tree; node; node = node->next) {
        if (node->type == kTypeMole) {
            Mole* mole = static_cast<Mole*>(node);
            // With Moles a, b, a, just the first a is remembered and receives later blocks of that
            // name.
            if (!find(mole->name)) remember(mole, nullptr);
        }
        m_last = node;
    }
}

// The pointer yielded can go stale at the next remember, which may move the entries in m_more.
TreeMerger::Entry* TreeMerger::find(NameId name) {
    if (m_count <= kScanLimit) {
        for (size_t i = 0; i < m_count; ++i)
            if (m_first[i].name == name) return &m_first[i];
        return nullptr;
    }
    auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : &entryAt(found->second);
}

void TreeMerger::remember(Mole* mole, Node* tail) {
    Entry entry{mole->name, mole, tail};
    if (m_count < kScanLimit) m_first[m_count] = entry;
    else m_more.push_back(entry);
    ++m_count;
    // The ninth entry fills the map with indexes 0 to 8; later ones add their own. Indexes stay
    // valid when m_more grows, while pointers would not.
    if (m_count == kScanLimit + 1) {
        for (size_t i = 0; i < m_count; ++i) m_byName.emplace(entryAt(i).name, i);
    } else if (m_count > kScanLimit + 1) {
        m_byName.emplace(mole->name, m_count - 1);
    }
}

void TreeMerger::append(Entry& entry, Node* block) {
    block->next = nullptr;
    if (!entry.tail) {
        // Atoms kept in a store file are brought in first, so that the block joins them
        // instead of hiding them.
        Node* atoms = AtomsOf(entry.mole);
        // This walk is needed once per entry, because tail is set from the first append on.
        for (Node* node = atoms; node; node = node->next) entry.tail = node;
    }
    if (entry.tail)
        entry.tail->next = block;
    else
        entry.mole->atoms = block;
    entry.tail = block;
}

void TreeMerger::place(Node* node, Node*& previous, bool groupChildren) {
    Node* next = node->next;
    if (node->type == kTypeMole) {
        Mole* mole = static_cast<Mole*>(node);
        if (!find(mole->name)) remember(mole, nullptr);
        previous = node;
        return;
    }
    if (!isBlock(node)) {
        previous = node;
        return;
    }
    Atom* block = static_cast<Atom*>(node);
    if (groupChildren) block->children = mergeChildren(block->children);
    if (Entry* entry = find(block->name)) {
        // A Mole of this name stands before the block, so previous is not null.
        previous->next = next;
        append(*entry, block);
    } else if (Mole* mole = static_cast<Mole*>(CreateNode(kTypeMole, kTagReaderMole))) {
        mole->madeTime = int32_t(std::time(nullptr));
        mole->name = block->name;
        mole->atoms = block;
        mole->next = next;
        block->next = nullptr;
        if (previous)
            previous->next = mole;
        else
            m_head = mole;
        remember(mole, block);
        previous = mole;
    } else {
        // Without memory for a Mole, the block stays in the list unfiled.
        previous = node;
    }
}

Node* TreeMerger::merge(Node* newList) {
    if (!newList) return m_head;
    Node* previous = m_last;
    if (previous)
        previous->next = newList;
    else
        m_head = newList;
    for (Node* node = newList; node;) {
        Node* next = node->next;
        place(node, previous, true);
        node = next;
    }
    // previous is the last node still in the list, which can be a Mole that took in the last
    // block.
    m_last = previous;
    return m_head;
}

}  // namespace taskora
