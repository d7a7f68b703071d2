// The terminal text of a serial window: characters drawn at a pen position, a control
// byte ending the line, the text scrolled up when the pen reaches the bottom. The window
// keeps no text; it supplies a TextSink (its device context) and the pen.
#pragma once

#include <string>
#include <vector>

namespace taskora {

// Where the next character goes, in pixels; a repaint puts it back to 0, 0.
struct TerminalPen {
    int x = 0;
    int y = 0;
};

// What the writer draws on: one device context for the duration of one write.
class TextSink {
public:
    virtual ~TextSink() = default;
    // Called once before and once after each write (the window takes its device context
    // and hides the caret, then shows the caret at the pen).
    virtual void beginText() {}
    virtual void endText(const TerminalPen& pen) {}
    // Width and height of the character in the window's font.
    virtual void measure(unsigned char c, int* width, int* height) = 0;
    virtual int clientHeight() = 0;
    virtual void drawChar(int x, int y, unsigned char c) = 0;
    // Copies the client area up by height pixels and paints the freed bottom strip white.
    virtual void scrollUp(int height) = 0;
    // Moves the caret (only while the window has the focus).
    virtual void moveCaret(int x, int y) {}
    // The window is cleared (invalidated, to be painted blank).
    virtual void blank() {}
};

// Draws count bytes: a byte of 32 or above at the pen, any other byte a line break unless
// the pen is already at the start of a line (so CR LF, and any run of line ends, give one
// break and no blank line). No wrap at the right edge.
void writeText(TextSink& sink, TerminalPen& pen, const char* bytes, int count);
// The zero-terminated text followed by CR LF.
void writeLine(TextSink& sink, TerminalPen& pen, const char* text);
void writeLine(TextSink& sink, TerminalPen& pen, const std::string& text);

// A sink without a window: every line drawn is kept as text (a headless station's log,
// tests). Characters measure 8 x 16 pixels on an unbounded page.
class TranscriptSink : public TextSink {
public:
    void measure(unsigned char c, int* width, int* height) override;
    int clientHeight() override;
    void drawChar(int x, int y, unsigned char c) override;
    void scrollUp(int height) override {}

    const std::vector<std::string>& lines() const { return m_lines; }
    // The last line drawn, empty when none.
    std::string lastLine() const;
    // 1 when some line equals text.
    int hasLine(const std::string& text) const;
    void clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
};

}  // namespace taskora
