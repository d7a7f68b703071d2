/*
 * Checks the arithmetic that turns a key or a pointer height into an entry of a long list, on
 * plain DispoScroll values with no window. ApplyScrollKey changes the state it is given and
 * returns how much has to be redrawn. A table tries it from fixed states, and a second test feeds
 * each result into the next press. That test must renew lastDrawn itself, as no paint does it
 * here.
 */
#include "shell/dispo_navigation.h"

#include <gtest/gtest.h>

#include "platform/messages.h"

namespace taskora {
namespace {

struct Case {
    const char* what;
    uint32_t key;
    // The page is lastDrawn - top, 9 when ten rows are drawn. Page Down from {3, 0, 9, 40} gives
    // selection 3 + 9 = 12 and top 0 + 9 = 9, so the old last row becomes the new first one.
    DispoScroll before;  // selection, top, lastDrawn, count
    int64_t selection;
    // A scroll to the last entry puts top half a page above it: from {35, 28, 37, 40} Page Down
    // would reach 44, so it takes 39, with top 39 - 9 / 2 = 35.
    int64_t top;
    // In the table kMoveHighlight goes with a changed selection under the same top, kRepaint with
    // a changed top, and kNone with neither changed.
    ScrollEffect effect;
};

// A list of 40 entries of which 10 fit (top 0: entries 0-9 drawn).
const Case kCases[] = {
    {"down inside the page moves the highlight", VK_DOWN, {3, 0, 9, 40}, 4, 0, ScrollEffect::kMoveHighlight},
    {"tab acts as down", VK_TAB, {3, 0, 9, 40}, 4, 0, ScrollEffect::kMoveHighlight},
    {"right acts as down", VK_RIGHT, {3, 0, 9, 40}, 4, 0, ScrollEffect::kMoveHighlight},
    {"down at the last drawn scrolls one", VK_DOWN, {9, 0, 9, 40}, 10, 1, ScrollEffect::kRepaint},
    {"down on the last entry does nothing", VK_DOWN, {39, 30, 39, 40}, 39, 30, ScrollEffect::kNone},
    {"up inside the page moves the highlight", VK_UP, {5, 2, 11, 40}, 4, 2, ScrollEffect::kMoveHighlight},
    {"backspace acts as up", VK_BACK, {5, 2, 11, 40}, 4, 2, ScrollEffect::kMoveHighlight},
    {"left acts as up", VK_LEFT, {5, 2, 11, 40}, 4, 2, ScrollEffect::kMoveHighlight},
    {"up at the top scrolls one", VK_UP, {2, 2, 11, 40}, 1, 1, ScrollEffect::kRepaint},
    {"up on the first entry does nothing", VK_UP, {0, 0, 9, 40}, 0, 0, ScrollEffect::kNone},
    {"page down pages on", VK_NEXT, {3, 0, 9, 40}, 12, 9, ScrollEffect::kRepaint},
    {"page down near the end takes the last and centres it", VK_NEXT, {35, 28, 37, 40}, 39, 35, ScrollEffect::kRepaint},
    {"page down with everything drawn goes to the last", VK_NEXT, {2, 0, 9, 10}, 9, 0, ScrollEffect::kMoveHighlight},
    {"page down on a one-line window steps", VK_NEXT, {4, 4, 4, 40}, 5, 5, ScrollEffect::kRepaint},
    {"page up pages back", VK_PRIOR, {25, 20, 29, 40}, 16, 11, ScrollEffect::kRepaint},
    {"page up not below zero", VK_PRIOR, {12, 5, 14, 40}, 3, 0, ScrollEffect::kRepaint},
    {"page up with a short selection goes to the top", VK_PRIOR, {6, 5, 14, 40}, 5, 0, ScrollEffect::kRepaint},
    {"page up at top zero goes to the first", VK_PRIOR, {6, 0, 9, 40}, 0, 0, ScrollEffect::kMoveHighlight},
    {"page up on a one-line window steps", VK_PRIOR, {4, 4, 4, 40}, 3, 3, ScrollEffect::kRepaint},
    {"end scrolls the last to the middle", VK_END, {0, 0, 9, 40}, 39, 35, ScrollEffect::kRepaint},
    {"end on a one-line window shows the last alone", VK_END, {0, 0, 0, 40}, 39, 39, ScrollEffect::kRepaint},
    {"end on the last does nothing", VK_END, {39, 35, 39, 40}, 39, 35, ScrollEffect::kNone},
    {"home scrolls to the start", VK_HOME, {20, 15, 24, 40}, 0, 0, ScrollEffect::kRepaint},
    {"home at top zero moves the highlight", VK_HOME, {6, 0, 9, 40}, 0, 0, ScrollEffect::kMoveHighlight},
    {"insert does nothing", VK_INSERT, {6, 0, 9, 40}, 6, 0, ScrollEffect::kNone},
    // Empty and short lists: nothing may wrap around.
    {"down on an empty list", VK_DOWN, {0, 0, 0, 0}, 0, 0, ScrollEffect::kNone},
    {"page down on an empty list", VK_NEXT, {0, 0, 0, 0}, 0, 0, ScrollEffect::kNone},
    {"end on an empty list", VK_END, {0, 0, 0, 0}, 0, 0, ScrollEffect::kNone},
    {"page up on an empty list", VK_PRIOR, {0, 0, 0, 0}, 0, 0, ScrollEffect::kNone},
    {"down on a single entry", VK_DOWN, {0, 0, 0, 1}, 0, 0, ScrollEffect::kNone},
    {"page down on a single entry", VK_NEXT, {0, 0, 0, 1}, 0, 0, ScrollEffect::kNone},
    {"page down when nothing fitted", VK_NEXT, {0, 0, 0, 5}, 1, 1, ScrollEffect::kRepaint},
    {"page down scrolled past what was drawn stays in range", VK_NEXT, {3, 3, 0, 5}, 4, 4, ScrollEffect::kRepaint},
    {"end when nothing fitted", VK_END, {0, 2, 0, 5}, 4, 4, ScrollEffect::kRepaint},
};

TEST(DispoNavigation, KeysMoveSelectionAndTop) {
    for (const Case& c : kCases) {
        // The call works in place, so each row runs on a copy.
        DispoScroll s = c.before;
        const ScrollEffect effect = ApplyScrollKey(s, c.key);
        EXPECT_EQ(s.selection, c.selection) << c.what;
        EXPECT_EQ(s.top, c.top) << c.what;
        EXPECT_EQ(effect, c.effect) << c.what;
        EXPECT_GE(s.selection, 0) << c.what;
        EXPECT_GE(s.top, 0) << c.what;
    }
}

TEST(DispoNavigation, DownWalksEveryEntryOfALongListAndStopsAtTheEnd) {
    DispoScroll s{0, 0, 9, 40};
    for (int i = 0; i < 60; ++i) {
        ApplyScrollKey(s, VK_DOWN);
        // The tenth press gives selection 10 and top 1, so the last drawn row is now 10. While top
        // is 0 the starting value 9 still holds.
        if (s.top > 0) s.lastDrawn = s.top + 9;  // what the next paint would find
    }
    EXPECT_EQ(s.selection, 39);
    EXPECT_EQ(s.top, 30);
    for (int i = 0; i < 60; ++i) {
        // The first 9 presses climb from 39 to 30 under a fixed top; the next 30 scroll. The rest
        // must change nothing.
        ApplyScrollKey(s, VK_UP);
        s.lastDrawn = s.top + 9;
    }
    EXPECT_EQ(s.selection, 0);
    EXPECT_EQ(s.top, 0);
}

// The row is (y - 25) / lineHeight, held between 0 and lastDrawn - top, and top is added. For y 64
// that is 39 / 20 = 1, for y 65 it is 40 / 20 = 2, and with top 5 the latter becomes entry 7.
TEST(DispoNavigation, PointerPicksTheRowLimitedToWhatWasDrawn) {
    struct PointerCase {
        int y;
        int lineHeight;
        DispoScroll scroll;
        int64_t expected;
    } cases[] = {
        {25, 20, {0, 0, 9, 40}, 0},    // first line starts at 25
        {64, 20, {0, 0, 9, 40}, 1},
        {65, 20, {0, 0, 9, 40}, 2},
        {65, 20, {0, 5, 14, 40}, 7},   // scrolled by 5
        {5000, 20, {0, 0, 9, 40}, 9},  // below the last drawn
        {3, 20, {0, 5, 14, 40}, 5},    // above the first line: the first drawn
        {65, 0, {0, 3, 9, 40}, 3},     // no text height: row 0
        {65, 20, {0, 0, 0, 0}, 0},     // empty window
    };
    for (const PointerCase& c : cases)
        EXPECT_EQ(EntryAtPointer(c.scroll, c.y, 25, c.lineHeight), c.expected) << c.y << " " << c.scroll.top;
}

}  // namespace
}  // namespace taskora
