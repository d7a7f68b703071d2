// Holds on records and groups: the one rule by which anything that keeps a pointer into the
// tree (CurrentRecord, a list, a form, a print page, the Info window, a disposition's data)
// learns that the node is going, and by which freeing a record someone works on is refused.
//
// The rule:
// - Whoever keeps a pointer to a record or group past the current call takes a hold on it
//   (HoldRecord, or a HeldNode member, which is a holder of one node).
// - Before a held node is freed - by itself, in a released list, deep inside a released
//   subtree, or with the image buffer it was loaded into - the release tells each holder
//   recordGoing(node, nullptr). The hold is already gone then; the node is still whole while
//   the call runs and must not be touched after it returns.
// - A rebuild that puts a new node where an old one was (a summary recomputed) calls
//   ReplaceHeldRecord(old, new) before it frees old: the holds move to new and each holder is
//   told recordGoing(old, new), so a window can go on showing the rebuilt group.
// - recordGoing runs in the middle of a release walk, whose nodes are half freed: a holder
//   forgets the node and at most schedules visible work (invalidates, posts its own close).
//   It never releases, moves or edits nodes and takes no holds (HoldRecord refuses them).
// - A hold of kind kKeep marks a node that must not be freed (CurrentRecord, a record open in
//   a form). A release cannot refuse - its callers have unlinked what they hand it - so the
//   paths that may free such a node ask first (ReleaseFromList, ReleaseChainUnlessKept,
//   FirstKeptIn): refused, they free nothing and yield 0, and their caller shows a message. A
//   keeper is still told when something frees the node without asking.
//
// Layout and why: the holds live in a side table keyed by the node's address, never in the
// node, because the node records are the binary store's file format. A hold goes when its
// node is freed, so an address the allocator hands out again is not held by accident. The
// release walk pays one test of a count per node while nothing is held; while something is,
// a look at a bucket of the node's address, and a hash lookup only for the few nodes whose
// bucket holds one (bench/record_holds_bench.cpp). Single-threaded, like the rest of the
// engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace taskora {

struct Node;
struct ImageBuffer;

enum class HoldKind : uint8_t {
    kWatch,  // tell the holder before the node goes
    kKeep,   // and refuse to free it on the paths that ask
};

class RecordHolder {
public:
    RecordHolder() = default;
    RecordHolder(const RecordHolder&) = delete;
    RecordHolder& operator=(const RecordHolder&) = delete;
    // Drops every hold the holder still has.
    virtual ~RecordHolder();

    // node is about to be freed (replacement null), or replaced by replacement, which the
    // holder now holds instead with the same kind.
    virtual void recordGoing(Node* node, Node* replacement) = 0;
};

// Holds node for holder (holding it again only changes the kind). Yields 1; 0 for a null
// node or holder, or while holders are being told that nodes go (a hold taken then could
// land on a node the walk has freed already).
int HoldRecord(Node* node, RecordHolder* holder, HoldKind kind = HoldKind::kWatch);
// Gives up holder's hold on node; nothing happens when there is none.
void DropHold(const Node* node, RecordHolder* holder);
// Gives up every hold of holder.
void DropHolds(RecordHolder* holder);

bool IsHeld(const Node* node);
bool IsKept(const Node* node);

// The first node of list, or under any node of it, that is kept; null when all of it may be
// freed. Walks nothing while no node is kept. A stored Mole's Atoms that are not loaded are
// not looked at (nothing can hold them).
const Node* FirstKeptIn(const Node* list);
// The same for node and everything under it, without node's siblings.
const Node* FirstKeptUnder(const Node* node);

// Unlinks node from the list *head and frees it with everything under it. Yields 1; 0 when
// it or a node under it is kept (nothing changes; the caller reports the refusal); -1 when
// node is null or not in the list.
[[nodiscard]] int ReleaseFromList(Node** head, Node* node);
// Frees the whole list *list (which becomes null). Yields 1; 0 when a node in or under it is
// kept (nothing changes).
[[nodiscard]] int ReleaseChainUnlessKept(Node** list);

// Moves every hold on old to replacement and tells the holders recordGoing(old, replacement);
// a null replacement only tells them that old goes. Call it before freeing old.
void ReplaceHeldRecord(Node* old, Node* replacement);

// A holder of one node for a window's or a record's field: get() is the node, null once it
// went. going, when given, hears of it after get() already shows the replacement or null;
// it follows the rule for recordGoing.
class HeldNode final : public RecordHolder {
public:
    using Going = std::function<void(Node* gone, Node* replacement)>;
    explicit HeldNode(HoldKind kind = HoldKind::kWatch, Going going = nullptr);

    Node* get() const { return m_node; }
    // Holds node instead of what was held (null: nothing). Yields 1; 0 when the hold could not
    // be taken, and then nothing is held.
    int set(Node* node);
    void recordGoing(Node* node, Node* replacement) override;

private:
    Node* m_node = nullptr;
    HoldKind m_kind;
    Going m_going;
};

// Number of holds taken and not yet given up or ended (tests).
size_t HoldCount();

namespace holds {

// Read inline by the release walk: the number of held nodes, and how many of them fall in
// each bucket of their address, so that a node nobody holds is passed over without a lookup.
inline size_t heldNodes = 0;
inline constexpr size_t kBuckets = 1024;
inline uint32_t heldInBucket[kBuckets] = {};
inline size_t BucketOf(const Node* node) {
    const auto at = reinterpret_cast<uintptr_t>(node);
    return ((at >> 3) ^ (at >> 13)) & (kBuckets - 1);
}
inline bool AnyHeld() { return heldNodes != 0; }
inline bool MayBeHeld(const Node* node) { return heldNodes != 0 && heldInBucket[BucketOf(node)] != 0; }

// The release paths: node is about to be freed; its holders are told and its holds end.
void NoticeGoing(Node* node);
// image is about to be released: the holders of nodes built in its arena are told.
void NoticeImageGoing(const ImageBuffer& image);

}  // namespace holds

}  // namespace taskora
