// Files blocks into the Moles of one list. A merger remembers, for the list it merges into,
// the first Mole of each name and the last Atom of that Mole, so that filing a block costs
// the same however many blocks the Mole already holds; a reader keeps one merger for all
// the pieces and passes of a file.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/name_table.h"
#include "core/node.h"

namespace taskora {

class TreeMerger {
public:
    // Takes the list merged into (null for an empty one) and walks it once.
    explicit TreeMerger(Node* tree);

    // Appends newList after the list's last node and files its blocks; yields the head.
    Node* merge(Node* newList);
    // Appends one node (its next is cleared) whose children are grouped already and files it
    // when it is a block: the reader groups each list as it reads it, while it is at hand.
    void file(Node* node) {
        node->next = nullptr;
        if (m_last)
            m_last->next = node;
        else
            m_head = node;
        // An item stays where it is; a block is filed.
        if (node->type == kTypeAtom && !static_cast<Atom*>(node)->children)
            m_last = node;
        else
            place(node, m_last, false);
    }
    Node* head() const { return m_head; }

private:
    struct Entry {
        NameId name;
        Mole* mole;
        Node* tail;  // last Atom of the Mole, null until first needed
    };
    // Most lists hold blocks of a few names: those are kept here and looked up by a scan,
    // so that filing the children of every block read costs no allocation.
    static constexpr size_t kScanLimit = 8;

    // Files node, which follows previous (null: it heads the list), and moves previous on
    // to the node that now stands before node's old next.
    void place(Node* node, Node*& previous, bool groupChildren);
    Entry* find(NameId name);
    void remember(Mole* mole, Node* tail);
    void append(Entry& entry, Node* block);
    Entry& entryAt(size_t i) { return i < kScanLimit ? m_first[i] : m_more[i - kScanLimit]; }

    Node* m_head = nullptr;
    Node* m_last = nullptr;
    Entry m_first[kScanLimit];
    size_t m_count = 0;
    std::vector<Entry> m_more;                    // entries past the first kScanLimit
    std::unordered_map<NameId, size_t> m_byName;  // every entry, once there are more
};

}  // namespace taskora
