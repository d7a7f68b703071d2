/*
 * Cleans up a screen's text and lays it out inside an area, relying on the caller's measuring
 * function for widths. PlaceWrappedText takes its lines from WrapLines and turns them into
 * positions. ScreenText makes line breaks and tabs into blanks, so in its results the blank is the
 * one character WrapLines has to break at.
 */
#include "forms/questionnaire/screen_text.h"

#include <algorithm>
#include <cstring>

#include "core/app_context.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"

namespace taskora {

namespace {

const char* constantText(const char* text) {
    if (std::strncmp(text, "@@@", 3) != 0) return text;
    // A missing group and a missing item both fall back on the text as written, "@@@" included.
    Mole* constants = TopGroup("vakioteksti");
    const char* value = constants ? ValueOf(AtomsOf(constants), text) : nullptr;
    return value ? value : text;
}

}  // namespace

std::string ScreenText(const char* text) {
    std::string shown;
    if (!text) return shown;
    for (const char* p = constantText(text); *p; ++p) {
        // Compared as unsigned, since where char is signed a Latin-1 letter such as 0xE4 would be
        // negative and turn into a blank.
        const char c = static_cast<unsigned char>(*p) < ' ' ? ' ' : *p;
        if (c == ' ' && !shown.empty() && shown.back() == ' ') continue;
        shown += c;
    }
    return shown;
}

std::vector<std::string> WrapLines(const std::string& text, int width, const TextWidth& measure, size_t maxLines) {
    std::vector<std::string> lines;
    const size_t n = text.size();
    size_t pos = 0;
    while (lines.size() < maxLines) {
        while (pos < n && text[pos] == ' ') ++pos;
        if (pos >= n) break;
        // The longest prefix that fits, found by halving: widths grow with the prefix, and
        // no line holds more characters than it has pixels.
        size_t low = pos, high = std::min(n, pos + static_cast<size_t>(std::max(width, 0)) + 1);
        while (low < high) {
            // Rounded up, so that low = mid moves forward even when high is low + 1; rounded down,
            // the loop would never end.
            const size_t mid = low + (high - low + 1) / 2;
            if (measure(text.substr(pos, mid - pos)) <= width) low = mid;
            else high = mid - 1;
        }
        size_t end = low;
        // When the rest of the text fits, the line is not broken at a blank. Otherwise the search
        // starts at text[end] itself, so a word ending exactly at the limit stays whole: at one
        // pixel a character and width 5, "ab cd ef" gives end 5 and the lines "ab cd" and "ef".
        if (end < n) {
            size_t blank = std::string::npos;
            for (size_t b = end; b > pos; --b)
                if (text[b] == ' ') {
                    blank = b;
                    break;
                }
            if (blank != std::string::npos) end = blank;
        }
        // Takes one character even if it is too wide; otherwise pos would stand still and the loop
        // would go on adding empty lines.
        if (end == pos) end = pos + 1;
        std::string line = text.substr(pos, end - pos);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(std::move(line));
        pos = end;
    }
    return lines;
}

std::vector<PlacedLine> PlaceWrappedText(const std::string& text, const Rect& area, int lineHeight,
                                         const TextWidth& measure) {
    std::vector<PlacedLine> placed;
    const int width = area.right - area.left, height = area.bottom - area.top;
    // Only the lines that can be drawn are wrapped, and one more to tell one line from many.
    const size_t fit = lineHeight > 0 ? static_cast<size_t>(std::max(height, 0) / lineHeight) : 0;
    // Height 50 and line height 20 give fit 2, so up to three lines are wrapped and the loop below
    // drops the third, which would end at 60. With fit 0 two are still asked for, so a single line
    // can be told apart and centred.
    const std::vector<std::string> lines = WrapLines(text, width, measure, std::max<size_t>(fit, 1) + 1);
    if (lines.size() == 1) {
        placed.push_back({lines[0], {area.left + (width - measure(lines[0])) / 2, area.top + (height - lineHeight) / 2}});
        return placed;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<long long>(i + 1) * lineHeight > height) break;
        placed.push_back({lines[i], {area.left + (width - measure(lines[i])) / 2, area.top + static_cast<int>(i) * lineHeight}});
    }
    return placed;
}

}  // namespace taskora
