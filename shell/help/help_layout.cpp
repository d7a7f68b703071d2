/*
 * Turns a document's keys, taken in order, into positioned lines of text. LayOutHelpDocument feeds
 * the Atoms of all blocks to one Renderer, so fonts, margins and position carry on from block to
 * block. Text gathers in a buffer and becomes a HelpLine when the width is used up, at a paragraph
 * key or at the end. finish must come last, since it draws what is still buffered and hands the
 * lines over.
 */
#include "shell/help/help_layout.h"

#include <algorithm>
#include <array>
#include <climits>

#include "core/node.h"
#include "core/numbers.h"
#include "platform/messages.h"
#include "shell/environ_names.h"

namespace taskora {

namespace {

// Counts only when a paragraph key is the very first item, before any line has set a height: a
// paragraph of 2 there starts the text at y 30.
constexpr int kFirstLineHeight = 15;
constexpr int kEmptyLineHeight = 10;
// Margins and paragraph counts were 16-bit numbers; held there, no sum of them can overflow.
constexpr int kLargestKeyValue = 32767;
// The scroll position times the unit must stay a pixel offset the device can take.
constexpr long kLargestScrollRange = INT_MAX / kHelpScrollUnit / 2;

int keyValue(const Atom* item) {
    return std::clamp(ParseInteger(item->value), -kLargestKeyValue - 1, kLargestKeyValue);
}

// "r,g,b" (the value quoted, so the reader keeps the commas): the colour of later text.
bool readColour(const char* value, Color& colour) {
    if (!value) return false;
    // The colour is written only once all three parts have parsed, so a bad value leaves the
    // former one; 255,0,300 gives 255, 0, 255.
    int part[3];
    const char* at = value;
    for (int i = 0; i < 3; ++i) {
        const char* end = at;
        part[i] = std::clamp(ParseInteger(at, &end), 0, 255);
        if (end == at) return false;
        at = end;
        while (*at == ' ') ++at;
        if (i < 2 && *at++ != ',') return false;
    }
    colour = RGB(part[0], part[1], part[2]);
    return true;
}

class Renderer {
public:
    explicit Renderer(const HelpMetrics& m) : m_metrics(m), m_font(m.startFont) { m_widths.fill(-1); }

    void item(const Atom* a) {
        switch (a->name) {
        case kNameTeksti: text(a->value ? a->value : ""); break;
        case kNameFontStyle: m_face = a->value ? a->value : ""; m_fontChanged = true; break;
        // Both keys set the same height and the later one wins: the default page's fontsize 12
        // followed by fontheight 20 gives 20.
        case kNameFontSize:
        case kNameFontHeight: m_fontHeight = ParseInteger(a->value); m_fontChanged = true; break;
        case kNameFontWidth: m_fontWidth = ParseInteger(a->value); m_fontChanged = true; break;
        case kNameFontWeight: m_fontWeight = ParseInteger(a->value); m_fontChanged = true; break;
        case kNameFontColor:
            if (readColour(a->value, m_pendingColor)) m_fontChanged = true;
            break;
        // A new left margin waits for the next line to begin, while a new right margin already
        // limits the current one.
        case kNameLeftMargin: m_left = keyValue(a); break;
        case kNameRightMargin: m_right = keyValue(a); break;
        case kNameParagraph: paragraph(keyValue(a)); break;
        default: break;
        }
        // Every item, whatever its key, leaves a blank behind.
        m_buffer += ' ';
        m_x += charWidth(' ');
    }

    HelpLayout finish() {
        drawLine(m_buffer);
        HelpLayout out{std::move(m_lines), m_y, 0};
        // With the last line at 1000 and a client height of 400, t becomes 800 and the range 40
        // units, which lets the last line scroll up to mid-window.
        int64_t t = m_y;
        const int half = m_metrics.clientHeight / 2;
        if (t > half) t -= half;
        out.scrollRange = static_cast<long>(std::clamp<int64_t>(t / kHelpScrollUnit, 0, kLargestScrollRange));
        return out;
    }

private:
    int64_t usableRight() const { return int64_t(m_metrics.clientWidth) - m_right; }

    Size extent(const std::string& s) const { return m_metrics.extent ? m_metrics.extent(m_font, s) : Size{}; }

    int charWidth(char c) {
        int& w = m_widths[static_cast<unsigned char>(c)];
        if (w < 0) w = extent(std::string(1, c)).cx;
        return w;
    }

    // Font and colour keys are only noted until the next text brings them here. A line has one
    // font, the one selected when it is drawn, so a change in mid-line also restyles the words
    // already buffered.
    void selectFont() {
        if (!m_fontChanged) return;
        m_fontChanged = false;
        m_font = CreateFont(m_fontHeight, m_fontWidth, 0, 0, m_fontWeight, false, false, false, ANSI_CHARSET, 0, 0,
                            PROOF_QUALITY, 18, m_face);
        m_color = m_pendingColor;
        m_widths.fill(-1);
    }

    void text(const std::string& t) {
        selectFont();
        const int width = extent(t).cx;
        if (m_x + width <= usableRight()) {
            m_buffer += t;
            m_buffer += ' ';
            m_x += width + charWidth(' ');
            return;
        }
        for (char c : t) {
            m_x += charWidth(c);
            if (m_x <= usableRight()) {
                m_buffer += c;
                continue;
            }
            // With 10 pixels a character, 100 usable and no margin, "hello world" on an empty line
            // overflows at the d: hello is drawn, worl moves down with m_x at 40, and the d brings
            // it to 50.
            const size_t blank = m_buffer.rfind(' ');
            if (c != ' ' && blank != std::string::npos) {
                // The word that overflows goes on to the next line whole.
                std::string rest = m_buffer.substr(blank + 1);
                drawLine(m_buffer.substr(0, blank));
                m_buffer = std::move(rest);
                m_x = extent(m_buffer).cx + int64_t(m_left);
            } else {
                drawLine(m_buffer);
                m_buffer.clear();
                m_x = m_left;
            }
            m_lineStart = m_left;
            // drawLine has just set m_lineHeight, so the step down must follow it. The character
            // is then added without another width test, so even a very narrow window takes in one
            // character a line.
            m_y += m_lineHeight;
            m_buffer += c;
            m_x += charWidth(c);
        }
    }

    void paragraph(int n) {
        // The blank left by the previous item counts as a line: after a text 20 high, a paragraph
        // of 1 moves down 20, and a second one right after it only 10. A count of 0 or less
        // returns to the left margin and keeps m_y.
        if (!m_buffer.empty()) drawLine(m_buffer);
        m_buffer.clear();
        m_x = m_lineStart = m_left;
        if (n > 0) m_y += int64_t(n) * m_lineHeight;
    }

    void drawLine(const std::string& line) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) {
            m_lineHeight = kEmptyLineHeight;
            return;
        }
        // Trailing blanks (every item leaves one) show nothing; the line's height is the same.
        std::string shown = line.substr(first, line.find_last_not_of(' ') + 1 - first);
        m_lineHeight = extent(shown).cy;
        m_lines.push_back({m_lineStart, m_y, m_lineHeight, std::move(shown), m_font, m_color});
    }

    const HelpMetrics& m_metrics;
    std::vector<HelpLine> m_lines;
    std::string m_buffer;
    int64_t m_x = 0;
    int m_lineStart = 0;
    int64_t m_y = 0;
    int m_lineHeight = kFirstLineHeight;
    int m_left = 0;
    int m_right = 0;
    int m_fontHeight = 0;
    int m_fontWidth = 0;
    int m_fontWeight = 0;
    std::string m_face;
    bool m_fontChanged = true;
    Font m_font;
    Color m_color = kBlack;
    Color m_pendingColor = kBlack;
    std::array<int, 256> m_widths{};
};

}  // namespace

HelpLayout LayOutHelpDocument(const Node* document, const HelpMetrics& metrics) {
    Renderer r(metrics);
    for (const Node* block = document; block; block = block->next) {
        const Atom* b = NodeAs<Atom>(block);
        if (!b) continue;
        for (const Node* n = b->children; n; n = n->next)
            if (const Atom* a = NodeAs<Atom>(n)) r.item(a);
    }
    return r.finish();
}

bool LineInBand(const HelpLine& line, int64_t top, int64_t bottom) {
    return line.y + line.height > top && line.y < bottom;
}

HelpKeyEffect HelpKey(uint32_t key, long position, long range, int clientHeight) {
    // A client height of 400 gives a page of 20 units, with steps of 5 for up and down and 2 for
    // left and right.
    const long page = clientHeight / kHelpScrollUnit;
    switch (key) {
    case VK_PRIOR: return {false, position - page};
    case VK_NEXT: return {false, position + page};
    case VK_UP: return {false, position - page / 4};
    case VK_DOWN: return {false, position + page / 4};
    case VK_LEFT: return {false, position - page / 8};
    case VK_RIGHT: return {false, position + page / 8};
    case VK_HOME: return {false, 0};
    case VK_END: return {false, range};
    default: return {true, position};
    }
}

}  // namespace taskora
