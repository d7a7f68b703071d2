#include "messaging/merge_duplicates.h"

#include <cstring>
#include <string>

#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/text_helpers.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"

namespace taskora {

namespace {

bool sameItem(Atom* a, Atom* b) {
    return a->name == b->name && !a->children && !b->children && TextEqual(a->value, b->value);
}

// Whether target holds a direct child item equal (name and value) to item.
bool holdsItem(Atom* target, Atom* item) {
    for (Node* child = target->children; child; child = child->next) {
        Atom* atom = NodeAs<Atom>(child);
        if (atom && sameItem(atom, item)) return true;
    }
    return false;
}

Mole* childMoleNamed(Atom* target, NameId name) {
    for (Node* child = target->children; child; child = child->next) {
        Mole* mole = NodeAs<Mole>(child);
        if (mole && mole->name == name) return mole;
    }
    return nullptr;
}

// Takes group's blocks for another group: the blocks themselves, or copies when they were
// read from the binary store, as they then lie in the images that go with the group. false
// when the copies could not be made; the group then keeps its blocks.
bool takeBlocks(Mole* group, Node** blocks) {
    *blocks = AtomsOf(group);
    if (!*blocks) return true;
    if (group->imageBuffer || group->spentContmoles) {
        *blocks = CopyChain(*blocks);
        return *blocks != nullptr;
    }
    group->atoms = nullptr;
    return true;
}

bool hasOwnDetailFile(Node* duplicate, Node* record) {
    const std::string detailKey = "datatextfile";
    const char* name = ValueIn(duplicate, detailKey.c_str());
    const char* kept = ValueIn(record, detailKey.c_str());
    return name && !TextEqual(name, kept) && DetailFileExists(duplicate);
}

}  // namespace

void FoldRecord(Node* sourceNode, Node* targetNode) {
    Atom* source = NodeAs<Atom>(sourceNode);
    Atom* target = NodeAs<Atom>(targetNode);
    if (!source || !target) return;
    Node** link = &source->children;
    while (*link) {
        Node* child = *link;
        if (Mole* group = NodeAs<Mole>(child)) {
            Mole* same = childMoleNamed(target, group->name);
            *link = child->next;
            child->next = nullptr;
            Node* blocks = nullptr;
            if (same && takeBlocks(group, &blocks)) {
                AtomsOf(same);
                Node** tail = &same->atoms;
                while (*tail) tail = &(*tail)->next;
                *tail = blocks;
                ReleaseChain(group);
            } else {
                AppendToList(&target->children, group);
            }
            continue;
        }
        Atom* item = NodeAs<Atom>(child);
        if (item && holdsItem(target, item)) {
            link = &child->next;
            continue;
        }
        *link = child->next;
        PrependToList(&target->children, child);
    }
}

int MergeDuplicateRecords(int* refused) {
    if (refused) *refused = 0;
    const std::string idKey = L1("henkilötunnus");
    const std::string lockKey = L1("lukittu");
    Mole* customers = TopGroup("asiakas");
    if (!customers) return 0;
    AtomsOf(customers);
    int folded = 0;
    for (Node* record = customers->atoms; record; record = record->next) {
        const char* id = ValueIn(record, idKey.c_str());
        if (!id || ItemIn(record, lockKey.c_str())) continue;
        Node** link = &record->next;
        while (*link && !ItemIn(record, lockKey.c_str())) {
            Node* later = *link;
            const char* laterId = ValueIn(later, idKey.c_str());
            if (!laterId || !TextEqual(laterId, id)) {
                link = &later->next;
                continue;
            }
            // A record in use stays: folding it away would leave open windows on nothing.
            if (RecordInUse(later)) {
                if (refused) ++*refused;
                link = &later->next;
                continue;
            }
            *link = later->next;
            later->next = nullptr;
            bool current = RecordInUse(record);
            if (!current) LoadDetail(record);
            // A duplicate with a detail file of its own brings its history along: its file
            // name moves to the front of the record, and the fold is saved under it.
            if (hasOwnDetailFile(later, record)) LoadDetail(later);
            FoldRecord(later, record);
            if (!current) SaveDetail(record);
            ReleaseChain(later);
            ++folded;
        }
    }
    return folded;
}

}  // namespace taskora
