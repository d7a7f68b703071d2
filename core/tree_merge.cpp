#include "core/tree_merge.h"

#include <ctime>

#include "core/definition_reader.h"
#include "core/node.h"
#include "core/tree_queries.h"

namespace taskora {

namespace {

constexpr size_t kScanLimit = 8;

bool isBlock(const Node* node) {
    return node->type == kTypeAtom && static_cast<const Atom*>(node)->children;
}

}  // namespace

TreeMerger::TreeMerger(Node* tree) : m_head(tree) {
    for (Node* node = tree; node; node = node->next) {
        if (node->type == kTypeMole) {
            Mole* mole = static_cast<Mole*>(node);
            if (!find(mole->name)) remember(mole, nullptr);
        }
        m_last = node;
    }
}

TreeMerger::Entry* TreeMerger::find(NameId name) {
    if (m_byName.empty()) {
        for (Entry& entry : m_entries)
            if (entry.name == name) return &entry;
        return nullptr;
    }
    auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : &m_entries[found->second];
}

void TreeMerger::remember(Mole* mole, Node* tail) {
    m_entries.push_back({mole->name, mole, tail});
    if (m_entries.size() == kScanLimit + 1) {
        for (size_t i = 0; i < m_entries.size(); ++i) m_byName.emplace(m_entries[i].name, i);
    } else if (m_entries.size() > kScanLimit + 1) {
        m_byName.emplace(mole->name, m_entries.size() - 1);
    }
}

void TreeMerger::append(Entry& entry, Node* block) {
    block->next = nullptr;
    if (!entry.tail) {
        // Atoms kept in a store file are brought in first, so that the block joins them
        // instead of hiding them.
        Node* atoms = AtomsOf(entry.mole);
        for (Node* node = atoms; node; node = node->next) entry.tail = node;
    }
    if (entry.tail)
        entry.tail->next = block;
    else
        entry.mole->atoms = block;
    entry.tail = block;
}

Node* TreeMerger::merge(Node* newList) {
    if (!newList) return m_head;
    Node* previous = m_last;
    if (previous)
        previous->next = newList;
    else
        m_head = newList;
    Node* node = newList;
    while (node) {
        Node* next = node->next;
        if (node->type == kTypeMole) {
            Mole* mole = static_cast<Mole*>(node);
            if (!find(mole->name)) remember(mole, nullptr);
            previous = node;
        } else if (isBlock(node)) {
            Atom* block = static_cast<Atom*>(node);
            block->children = MergeIntoTree(block->children, nullptr);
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
                previous = node;
            }
        } else {
            previous = node;
        }
        node = next;
    }
    m_last = previous;
    return m_head;
}

}  // namespace taskora
