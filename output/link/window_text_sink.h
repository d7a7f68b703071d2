// The terminal text of a serial window drawn on the window itself: one device context for
// each write, characters measured in the window's font, the caret hidden while drawing and
// put at the pen afterwards when the window has the focus.
#pragma once

#include <memory>

#include "output/link/terminal_text.h"
#include "platform/window.h"

namespace taskora {

class DeviceContext;

class WindowTextSink : public TextSink {
public:
    // The window's handle is looked up on each write, so the sink may be made with it.
    explicit WindowTextSink(const Window& window);
    ~WindowTextSink() override;

    void beginText() override;
    void endText(const TerminalPen& pen) override;
    void measure(unsigned char c, int* width, int* height) override;
    int clientHeight() override;
    void drawChar(int x, int y, unsigned char c) override;
    void scrollUp(int height) override;
    void moveCaret(int x, int y) override;
    void blank() override;

    // The window gained or lost the focus: its caret is made at the pen, or goes.
    void focusGained(const TerminalPen& pen);
    void focusLost();

private:
    bool focused() const;
    WindowHandle hwnd() const { return m_window.hwnd(); }

    const Window& m_window;
    std::unique_ptr<DeviceContext> m_dc;
    bool m_caretHidden = false;
};

}  // namespace taskora
