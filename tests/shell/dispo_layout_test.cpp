/*
 * Checks the placing of a menu tree as plain data, without a window. LayOutEntries takes the
 * entries, the index of the first one to show, the selected index and the measures, and returns
 * texts, connector lines and a highlight. Indices run through the tree in pre-order, each parent
 * before its children, and the same numbering is used for the top entry, the selection and the
 * last one drawn.
 */
#include "shell/dispo_layout.h"

#include <gtest/gtest.h>

namespace taskora {
namespace {

EntryView entry(const char* text, std::vector<EntryView> children = {}, bool active = true) {
    EntryView e;
    e.text = text;
    e.hasTeksti = true;
    e.active = active;
    e.children = std::move(children);
    return e;
}

// 4 pixels per millimetre: entries start at (40, 40), each level 40 pixels in, connectors
// 20 pixels left of their text; lines 20 pixels high.
LayoutMetrics metrics(int bottom) {
    LayoutMetrics m;
    m.pixelsPerMm = 4;
    m.lineHeight = 20;
    m.clientBottom = bottom;
    // Every character counts as 10 pixels, so widths can be worked out by hand: "Grey" is 40 wide.
    m.textWidth = [](const std::string& t) { return static_cast<int>(10 * t.size()); };
    return m;
}

// In pre-order Survey is 0, Read 1, Save 2, Grey 3 and End 4. The tests rely on these numbers.
const std::vector<EntryView> kEntries = {
    entry("Survey", {entry("Read"), entry("Save")}),
    entry("Grey", {}, false),
    entry("End"),
};

// The ends are compared in order, so a line drawn in the opposite direction doesn't match.
bool hasLine(const DispoLayout& l, LayoutLine want) {
    for (const LayoutLine& line : l.lines)
        if (line.from == want.from && line.to == want.to) return true;
    return false;
}

TEST(DispoLayout, NestedEntriesAreIndentedInPreOrderWithConnectors) {
    const DispoLayout l = LayOutEntries(kEntries, 0, 3, metrics(400));
    ASSERT_EQ(l.texts.size(), 5u);
    struct Want {
        int64_t index;
        Point at;
        const char* text;
        Color color;
    } want[] = {
        {0, {40, 40}, "Survey", kBlack}, {1, {80, 60}, "Read", kBlack}, {2, {80, 80}, "Save", kBlack},
        {3, {40, 100}, "Grey", kInactiveEntryColor}, {4, {40, 120}, "End", kBlack},
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(l.texts[i].index, want[i].index);
        EXPECT_EQ(l.texts[i].at, want[i].at) << want[i].text;
        EXPECT_EQ(l.texts[i].text, want[i].text);
        EXPECT_EQ(l.texts[i].color, want[i].color) << want[i].text;
    }
    EXPECT_EQ(l.count, 5);
    EXPECT_EQ(l.lastDrawn, 4);

    const LayoutLine lines[] = {
        {{20, 40}, {20, 60}},   {{20, 50}, {40, 50}},    // Survey: full stub, arm
        {{60, 60}, {60, 80}},   {{60, 70}, {80, 70}},    // Read
        {{60, 80}, {60, 90}},   {{60, 90}, {80, 90}},    // Save, last of its list: half stub
        {{20, 60}, {20, 100}},                           // Survey joined to Grey past its sub-entries
        {{20, 100}, {20, 120}}, {{20, 120}, {20, 130}},  // Grey, End (last: half)
        {{20, 130}, {40, 130}},
    };
    for (const LayoutLine& line : lines)
        EXPECT_TRUE(hasLine(l, line)) << line.from.x << "," << line.from.y << " - " << line.to.x << "," << line.to.y;
    // Ten lines are listed above. By the same pattern the eleventh would be Grey's own arm, from
    // (20, 110) to (40, 110).
    EXPECT_EQ(l.lines.size(), 11u);

    ASSERT_TRUE(l.highlighted);
    // The selected index is 3, Grey. Its text starts at x 40 and is 40 wide, and its row runs from
    // 100 to 120.
    EXPECT_EQ(l.highlight, (Rect{40, 100, 80, 120}));
}

TEST(DispoLayout, EntriesBelowTheBottomAreNotDrawnAndTopSkips) {
    // The bottom is at 100. Read ends at 80 and is drawn, but Save would end exactly at 100 and is
    // left out, so an entry has to end above the bottom. count still covers all five, while
    // lastDrawn stops at 1.
    const DispoLayout cut = LayOutEntries(kEntries, 0, 4, metrics(100));
    ASSERT_EQ(cut.texts.size(), 2u);  // "Save" at 80 would reach 100
    EXPECT_EQ(cut.lastDrawn, 1);
    EXPECT_EQ(cut.count, 5);
    EXPECT_FALSE(cut.highlighted);  // the selection is not on screen

    // Starting from index 1 moves Read up to the first row, y 40, but it keeps the indent of its
    // level, x 80. Grey follows two rows later at y 80.
    const DispoLayout scrolled = LayOutEntries(kEntries, 1, 1, metrics(400));
    ASSERT_EQ(scrolled.texts.size(), 4u);
    EXPECT_EQ(scrolled.texts[0].text, "Read");
    EXPECT_EQ(scrolled.texts[0].at, (Point{80, 40}));
    EXPECT_EQ(scrolled.texts[2].at, (Point{40, 80}));
    EXPECT_EQ(scrolled.highlight, (Rect{80, 40, 120, 60}));
}

TEST(DispoLayout, EntryWithoutItsOwnTextIsNotHighlighted) {
    std::vector<EntryView> entries = {entry("Tuntematon")};
    // The entry is selected and its text is still drawn, so the missing highlight comes from this
    // flag alone.
    entries[0].hasTeksti = false;
    const DispoLayout l = LayOutEntries(entries, 0, 0, metrics(400));
    EXPECT_EQ(l.texts.size(), 1u);
    EXPECT_FALSE(l.highlighted);
    EXPECT_EQ(CountEntries(kEntries), 5);
    EXPECT_EQ(LayOutEntries({}, 0, 0, metrics(400)).count, 0);
}

}  // namespace
}  // namespace taskora
