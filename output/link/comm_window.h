// The instrument terminal "Comm": the serial window the frame opens on the port of the
// setting "modeemi". It shows what arrives and sends what is typed; every record that ends
// with '>' goes to the job-line reader, whose points join the survey points, and the map
// is told at once. The logic is CommTerminal's; the window replays it.
#pragma once

#include <string>

#include "output/link/comm_terminal.h"
#include "output/link/link_port.h"
#include "output/link/window_text_sink.h"
#include "platform/serial_port.h"
#include "platform/window.h"

namespace taskora {

// The port name kept by the window (at most 15 characters).
inline constexpr size_t kCommPortNameLength = 15;
// Command that clears the terminal, as Home and a click do.
inline constexpr int kCommClearCommand = 101;

class CommWindow : public Window {
public:
    explicit CommWindow(const char* portName);
    ~CommWindow() override;

    // The port identifier: negative is the error code the port did not open with.
    int portId() const { return m_portId; }
    const LinkPort& port() const { return m_port; }
    const CommTerminal& terminal() const { return m_terminal; }
    const std::string& portName() const { return m_portName; }

    void setupWindow() override;
    bool canClose() override;
    void paint(DeviceContext& dc, const Rect& invalid) override;

protected:
    bool onDestroy() override;
    bool onFocusGained() override;
    bool onFocusLost() override;
    bool onKeyDown(uint32_t virtualKey) override;
    bool onChar(unsigned char ch) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onCommand(int id) override;
    bool onCommNotify(int portId, uint16_t events) override;

private:
    std::string m_portName;
    int m_portId = IE_NOPEN;
    LinkPort m_port;
    WindowTextSink m_screen;
    CommTerminal m_terminal;
};

// Opens "Comm" in frame on port; *status receives its port identifier (negative: the
// port did not open, and the caller closes the window). Yields its handle, 0 when no
// window could be made.
WindowHandle OpenCommWindow(WindowHandle frame, const char* port, int* status);

// Fills the shell's serial link window slot.
void RegisterCommWindow();

}  // namespace taskora
