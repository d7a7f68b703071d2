// The texts of questionnaire screens: constant texts named by "@@@", the blank rule, and the
// wrapped-text rule by which every area's text is laid out inside the area.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace taskora {

// A text as an area shows it: a text beginning with "@@@" names the Atom of exactly that
// name in the blocks of the top-level group "vakioteksti" and stands for its value (as
// written when there is none). Either way every character below the blank becomes a
// blank and runs of blanks shrink to one. A null text is empty.
std::string ScreenText(const char* text);

// The width of a text in the font the area draws with.
using TextWidth = std::function<int(const std::string&)>;

struct PlacedLine {
    std::string text;  // Latin-1
    Point at;          // top-left corner of the line's text
};

// Breaks text into lines that fit width: leading blanks skipped, each line the longest run
// that fits, broken before the last blank that fits, or before the first character that
// does not fit when the run holds no blank; at least one character a line. Stops after
// maxLines lines.
std::vector<std::string> WrapLines(const std::string& text, int width, const TextWidth& measure,
                                   size_t maxLines = static_cast<size_t>(-1));

// The lines of text inside area, each centred across. A text that fits on one line is
// centred down the area too; otherwise the lines go down from the top edge, and only the
// lines that end inside the area are kept.
std::vector<PlacedLine> PlaceWrappedText(const std::string& text, const Rect& area, int lineHeight,
                                         const TextWidth& measure);

}  // namespace taskora
