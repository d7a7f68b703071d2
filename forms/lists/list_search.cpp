/*
 * Finds the next record whose fields match a text and moves the view to it. Both searches take
 * their start from startOf, walk the records through findFrom with a comparison of their own, and
 * hand a hit to ShowAtTop. The searchFromCurrent flag in ListScroll is what makes a repeated
 * search go on to the next record.
 */
#include "forms/lists/list_search.h"

#include <algorithm>
#include <cstring>

#include "core/node.h"
#include "core/text_helpers.h"

namespace taskora {
namespace {

Node* recordAt(Node* members, int64_t index) {
    Node* n = members;
    for (int64_t i = 0; n && i < index; ++i) n = n->next;
    return index < 0 ? nullptr : n;
}

bool beginsWith(const char* value, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        // Stops at the value's terminator, so a value shorter than the text never matches and is
        // not read past its end.
        if (!value[i]) return false;
        if (WindowsUpper(static_cast<unsigned char>(value[i])) != WindowsUpper(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

template <typename Match>
int64_t findFrom(Node* members, int64_t start, Match match) {
    int64_t index = std::max<int64_t>(start, 0);
    // index also rises for the records that continue skips, so a hit is a list position of the
    // kind ListScroll counts in.
    for (Node* record = recordAt(members, index); record; record = record->next, ++index) {
        Atom* block = NodeAs<Atom>(record);
        if (!block) continue;
        for (Node* child = block->children; child; child = child->next) {
            Atom* item = NodeAs<Atom>(child);
            if (item && item->value && match(item)) return index;
        }
    }
    return -1;
}

int64_t startOf(ListScroll& s) {
    // With record 7 selected and the flag set, the search starts at 7; the flag is then cleared,
    // so the next one starts at 8 if the selection has not moved.
    const int64_t start = s.searchFromCurrent ? s.selectedRecord() : s.selectedRecord() + 1;
    s.searchFromCurrent = false;
    return start;
}

}  // namespace

unsigned char WindowsUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // 0xE4 becomes 0xC4 (ä to Ä); 0xF7 is the division sign, which has no capital.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
    }
}

int64_t FindFolded(Node* members, int64_t start, const std::vector<NameId>& fields, const char* text) {
    if (fields.empty()) return -1;
    return findFrom(members, start, [&](Atom* item) {
        return std::find(fields.begin(), fields.end(), item->name) != fields.end() && FoldedMatch(item->value, text);
    });
}

int64_t FindPrefix(Node* members, int64_t start, const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    if (!length) return -1;
    return findFrom(members, start, [&](Atom* item) { return beginsWith(item->value, text, length); });
}

ListEffect RunFoldingSearch(ListScroll& s, Node* members, const std::vector<NameId>& fields, const char* text) {
    int64_t hit = FindFolded(members, startOf(s), fields, text);
    if (hit >= 0) return ShowAtTop(s, hit);
    // Remembered before the reset: for a hit at record 0 ShowAtTop then reports no change, though
    // the view has left its old place and must be repainted.
    const bool moved = s.first != 0 || s.selected != 0;
    s.first = 0;
    s.selected = 0;
    s.searchFromCurrent = true;
    hit = FindFolded(members, startOf(s), fields, text);
    if (hit >= 0) return ShowAtTop(s, hit) == ListEffect::kNone && !moved ? ListEffect::kNone : ListEffect::kRepaint;
    return moved ? ListEffect::kRepaint : ListEffect::kNone;
}

ListEffect RunQuickSearch(ListScroll& s, Node* members, const char* text) {
    // Leaves before startOf, so an empty text does not use up the flag.
    if (!text || !*text) return ListEffect::kNone;
    const int64_t hit = FindPrefix(members, startOf(s), text);
    return hit >= 0 ? ShowAtTop(s, hit) : ListEffect::kNone;
}

}  // namespace taskora
