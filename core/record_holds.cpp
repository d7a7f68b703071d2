/*
 * Keeps a table of who holds which node, keyed by the node's address, with running counts that
 * spare a search while nothing is held or kept. The releases that may refuse look for a kept node
 * before they unlink anything. NoticeGoing and ReplaceHeldRecord take a node's holds out of the
 * table first and tell the holders afterwards, and during the telling HoldRecord takes no new
 * ones. HeldNode is a ready-made holder that keeps one pointer in step with its hold.
 */
#include "core/record_holds.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "core/image_loader.h"
#include "core/node.h"
#include "core/type_descriptors.h"

namespace taskora {

namespace {

struct Hold {
    RecordHolder* holder;
    HoldKind kind;
};
using Holds = std::vector<Hold>;
using HoldMap = std::unordered_map<const Node*, Holds>;

// holds and keeps match the entries in the vectors of byNode, so a change to a vector or to a kind
// goes through counted and uncounted. No empty vector stays behind, so finding a node in byNode
// means it is held.
struct HoldTable {
    HoldMap byNode;
    size_t holds = 0;
    size_t keeps = 0;
    int telling = 0;  // depth of recordGoing calls under way
};

// Never destroyed: holders that are statics themselves (CurrentRecord's) drop their holds
// at exit, after any table destroyed in its turn would be gone.
HoldTable& table() {
    static HoldTable* t = new HoldTable;
    return *t;
}

void counted(const Hold& hold) {
    ++table().holds;
    if (hold.kind == HoldKind::kKeep) ++table().keeps;
}

void uncounted(const Hold& hold) {
    --table().holds;
    if (hold.kind == HoldKind::kKeep) --table().keeps;
}

// Every entry of byNode is made and erased through these two, which keep the counts the
// release walk reads.
Holds& entryFor(const Node* node) {
    auto [entry, made] = table().byNode.try_emplace(node);
    if (made) {
        ++holds::heldNodes;
        ++holds::heldInBucket[holds::BucketOf(node)];
    }
    return entry->second;
}

// The key is read for the bucket count before the erase destroys it. The entry after it is
// returned, so that DropHolds can erase while it walks.
HoldMap::iterator eraseEntry(HoldMap::iterator entry) {
    --holds::heldNodes;
    --holds::heldInBucket[holds::BucketOf(entry->first)];
    return table().byNode.erase(entry);
}

// Takes node's holds out of the table (uncounted) and leaves them to the caller.
Holds takeHolds(const Node* node) {
    HoldTable& t = table();
    auto found = t.byNode.find(node);
    if (found == t.byNode.end()) return {};
    // Moved out before the erase destroys the vector. The caller then loops over its own vector,
    // which a holder dropping holds from recordGoing cannot disturb.
    Holds taken = std::move(found->second);
    eraseEntry(found);
    for (const Hold& hold : taken) uncounted(hold);
    return taken;
}

void tell(const Holds& holds, Node* node, Node* replacement) {
    // A depth and not a flag: when a nested call ends, HoldRecord must go on refusing until the
    // outer one has ended too.
    ++table().telling;
    for (const Hold& hold : holds) hold.holder->recordGoing(node, replacement);
    --table().telling;
}

// Keeps one hold per holder and node. A changed kind is counted out as the old and in as the new:
// going from kWatch to kKeep with holds 5 and keeps 2 gives 4 and 2, then 5 and 3.
void addHold(Node* node, Hold hold) {
    Holds& holds = entryFor(node);
    for (Hold& have : holds)
        if (have.holder == hold.holder) {
            uncounted(have);
            have.kind = hold.kind;
            counted(have);
            return;
        }
    holds.push_back(hold);
    counted(hold);
}

bool keptAlone(const Node* node) {
    auto found = table().byNode.find(node);
    if (found == table().byNode.end()) return false;
    for (const Hold& hold : found->second)
        if (hold.kind == HoldKind::kKeep) return true;
    return false;
}

// Every node from the lists of work and under them, until one is kept.
const Node* firstKept(nodes::WorkStack<const Node*>& work) {
    // Child lists wait on work instead of in recursive calls, so a deep tree does not deepen the
    // call stack.
    for (const Node* list; work.pop(list);) {
        for (const Node* node = list; node; node = node->next) {
            const nodes::TypeLayout* layout = nodes::LayoutOf(node->type);
            if (!layout) break;  // the release stops there too
            if (keptAlone(node)) return node;
            for (int i = 0; i < layout->pairCount; ++i) {
                const nodes::PairField& f = layout->pairs[i];
                if (f.kind != nodes::PairKind::kList && f.kind != nodes::PairKind::kRunTimeList) continue;
                if (const void* child = nodes::PointerOf(node, f)) work.push(static_cast<const Node*>(child));
            }
        }
    }
    return nullptr;
}

bool inArena(const ImageBuffer& image, const Node* node) {
    const auto* at = reinterpret_cast<const char*>(node);
    for (const ArenaBlock* block = image.arena; block; block = block->next) {
        const auto* start = reinterpret_cast<const char*>(block);
        if (at >= start && at < start + block->capacity) return true;
    }
    return false;
}

}  // namespace

RecordHolder::~RecordHolder() { DropHolds(this); }

int HoldRecord(Node* node, RecordHolder* holder, HoldKind kind) {
    // telling is tested here and not in addHold, because ReplaceHeldRecord moves existing holds
    // through addHold directly.
    if (!node || !holder || table().telling) return 0;
    addHold(node, {holder, kind});
    return 1;
}

void DropHold(const Node* node, RecordHolder* holder) {
    HoldTable& t = table();
    auto found = t.byNode.find(node);
    if (found == t.byNode.end()) return;
    Holds& holds = found->second;
    for (auto it = holds.begin(); it != holds.end(); ++it)
        if (it->holder == holder) {
            uncounted(*it);
            holds.erase(it);
            // The erase has invalidated the iterator, so the loop must end here; addHold stores a
            // holder once per node, so there is no second match.
            break;
        }
    if (holds.empty()) eraseEntry(found);
}

// The table is keyed by node, so this passes over every entry; DropHold is cheaper when the node
// is known.
void DropHolds(RecordHolder* holder) {
    HoldTable& t = table();
    if (t.byNode.empty()) return;
    for (auto entry = t.byNode.begin(); entry != t.byNode.end();) {
        Holds& holds = entry->second;
        for (auto it = holds.begin(); it != holds.end();) {
            if (it->holder == holder) {
                uncounted(*it);
                it = holds.erase(it);
            } else {
                ++it;
            }
        }
        entry = holds.empty() ? eraseEntry(entry) : std::next(entry);
    }
}

bool IsHeld(const Node* node) { return table().byNode.count(node) > 0; }

bool IsKept(const Node* node) { return table().keeps && keptAlone(node); }

const Node* FirstKeptIn(const Node* list) {
    if (!table().keeps || !list) return nullptr;
    nodes::WorkStack<const Node*> work;
    work.push(list);
    return firstKept(work);
}

const Node* FirstKeptUnder(const Node* node) {
    if (!table().keeps || !node) return nullptr;
    if (keptAlone(node)) return node;
    const nodes::TypeLayout* layout = nodes::LayoutOf(node->type);
    if (!layout) return nullptr;
    nodes::WorkStack<const Node*> work;
    // Only the child lists go on the stack, not node->next, which keeps node's siblings out of the
    // search.
    for (int i = 0; i < layout->pairCount; ++i) {
        const nodes::PairField& f = layout->pairs[i];
        if (f.kind != nodes::PairKind::kList && f.kind != nodes::PairKind::kRunTimeList) continue;
        if (const void* child = nodes::PointerOf(node, f)) work.push(static_cast<const Node*>(child));
    }
    return firstKept(work);
}

int ReleaseFromList(Node** head, Node* node) {
    if (!head || !node) return -1;
    // link is the address of the pointer leading to the current node, *head or some next field, so
    // the first node is unlinked like a later one.
    Node** link = head;
    while (*link && *link != node) link = &(*link)->next;
    if (!*link) return -1;
    if (FirstKeptUnder(node)) return 0;
    *link = node->next;
    // With next cleared, the chain handed to ReleaseChain is node alone and not the rest of the
    // list.
    node->next = nullptr;
    ReleaseChain(node);
    return 1;
}

int ReleaseChainUnlessKept(Node** list) {
    if (!list) return 1;
    if (FirstKeptIn(*list)) return 0;
    *list = ReleaseChain(*list);
    return 1;
}

void ReplaceHeldRecord(Node* old, Node* replacement) {
    if (!old || old == replacement || !holds::AnyHeld()) return;
    Holds moved = takeHolds(old);
    if (moved.empty()) return;
    // The holds move before anyone is told, so a holder hearing of replacement already holds it.
    // If it held replacement before, the moved kind wins.
    if (replacement)
        for (const Hold& hold : moved) addHold(replacement, hold);
    tell(moved, old, replacement);
}

HeldNode::HeldNode(HoldKind kind, Going going) : m_kind(kind), m_going(std::move(going)) {}

int HeldNode::set(Node* node) {
    if (node == m_node) return 1;
    if (m_node) DropHold(m_node, this);
    // Cleared before the new hold is tried, so a refusal leaves get() null.
    m_node = nullptr;
    if (!node) return 1;
    if (!HoldRecord(node, this, m_kind)) return 0;
    m_node = node;
    return 1;
}

void HeldNode::recordGoing(Node* node, Node* replacement) {
    if (node != m_node) return;
    // Changed before m_going runs, so the callback sees the new state through get().
    m_node = replacement;
    if (m_going) m_going(node, replacement);
}

size_t HoldCount() { return table().holds; }

namespace holds {

void NoticeGoing(Node* node) {
    // A node may merely share its bucket with a held one; takeHolds then finds nothing and nobody
    // is told.
    if (!MayBeHeld(node)) return;
    Holds going = takeHolds(node);
    if (!going.empty()) tell(going, node, nullptr);
}

void NoticeImageGoing(const ImageBuffer& image) {
    if (!image.arena) return;
    // Collected first, because NoticeGoing erases entries of byNode and would upset a loop over
    // it.
    std::vector<Node*> inside;
    for (const auto& [node, holds] : table().byNode)
        if (inArena(image, node)) inside.push_back(const_cast<Node*>(node));
    for (Node* node : inside) NoticeGoing(node);
}

}  // namespace holds

}  // namespace taskora
