/*
 * Turns bytes into drawing calls on a sink while moving the caller's pen. Each write is bracketed
 * by beginText and endText, and drawBytes between them measures every byte, scrolls if needed,
 * then draws or breaks the line. TranscriptSink takes the same calls but gathers the characters
 * into strings.
 */
#include "output/link/terminal_text.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace taskora {

namespace {

// With a client height of 100 and characters 16 high, a pen at 96 is past the limit of 84: the
// text moves up 16 and the pen returns to 80.
void scrollIfAtBottom(TextSink& sink, TerminalPen& pen, int height) {
    if (pen.y < sink.clientHeight() - height) return;
    sink.scrollUp(height);
    pen.y -= height;
    sink.moveCaret(pen.x, pen.y);
}

void drawBytes(TextSink& sink, TerminalPen& pen, const char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        int width = 0, height = 0;
        sink.measure(c, &width, &height);
        scrollIfAtBottom(sink, pen, height);
        if (c >= 32) {
            sink.drawChar(pen.x, pen.y, c);
            pen.x += width;
        } else if (pen.x != 0) {
            pen.x = 0;
            pen.y += height;
            // Scrolls at once, so the caret rests on a visible line even when no character
            // follows.
            scrollIfAtBottom(sink, pen, height);
        }
    }
}

}  // namespace

void writeText(TextSink& sink, TerminalPen& pen, const char* bytes, int count) {
    if (!bytes || count <= 0) return;
    sink.beginText();
    drawBytes(sink, pen, bytes, count);
    sink.endText(pen);
}

void writeLine(TextSink& sink, TerminalPen& pen, const char* text) {
    sink.beginText();
    if (text) drawBytes(sink, pen, text, int(std::strlen(text)));
    // After an empty text at the start of a line this draws nothing, as the pen is already at 0.
    drawBytes(sink, pen, "\r\n", 2);
    sink.endText(pen);
}

void writeLine(TextSink& sink, TerminalPen& pen, const std::string& text) { writeLine(sink, pen, text.c_str()); }

void TranscriptSink::measure(unsigned char, int* width, int* height) {
    *width = 8;
    *height = 16;
}

int TranscriptSink::clientHeight() { return INT_MAX; }

void TranscriptSink::drawChar(int x, int, unsigned char c) {
    // The empty check covers a clear() in mid-line, when x is not 0 but no line is left to extend.
    if (x == 0 || m_lines.empty()) m_lines.emplace_back();
    m_lines.back() += char(c);
}

std::string TranscriptSink::lastLine() const { return m_lines.empty() ? std::string() : m_lines.back(); }

int TranscriptSink::hasLine(const std::string& text) const {
    return std::find(m_lines.begin(), m_lines.end(), text) != m_lines.end() ? 1 : 0;
}

}  // namespace taskora
