// Where a help document's text goes: flowing paragraphs wrapped at the window's width, with
// the fonts and margins the document's keys set as they come. Computed from the document
// and the device's measures alone, so that the window only draws the lines it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/geometry.h"

namespace taskora {

struct Node;

// Pixels of one vertical scroll unit of the help window.
constexpr int kHelpScrollUnit = 20;

struct HelpLine {
    int x = 0;        // the line's start: the left margin in force when the line began
    int64_t y = 0;    // top of the line in document pixels
    int height = 0;   // height of its text in its font
    std::string text; // Latin-1, without leading and trailing blanks
    Font font;        // the font selected when the line was drawn
    Color color = kBlack;
};

struct HelpLayout {
    std::vector<HelpLine> lines;
    int64_t height = 0;       // where the last line starts
    long scrollRange = 0;     // vertical range in scroll units
};

struct HelpMetrics {
    int clientWidth = 0;
    int clientHeight = 0;
    Font startFont;  // what the device context holds before the document's first text
    // Width and height of a text in a font.
    std::function<Size(const Font&, const std::string&)> extent;
};

// Lays out every block of document (a list of blocks of key/value items).
HelpLayout LayOutHelpDocument(const Node* document, const HelpMetrics& metrics);

// Whether the line overlaps the band of document pixels from top to bottom.
bool LineInBand(const HelpLine& line, int64_t top, int64_t bottom);

// What a key does in the help window: scroll to a position (in scroll units, still to be
// kept within the range) or close the window. A page is the client height in scroll units.
struct HelpKeyEffect {
    bool close = false;
    long position = 0;
};
HelpKeyEffect HelpKey(uint32_t virtualKey, long position, long range, int clientHeight);

}  // namespace taskora
