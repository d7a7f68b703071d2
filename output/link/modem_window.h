// The modem window: the serial window of the workstation-to-workstation link. It opens its
// port as the terminal does and replays the modem engine: what arrives on the port, the
// user's typing and the "MODEMMENU" commands go to the engine, which writes on the
// window's terminal text; the timer's ticks reach it through the shell's hooks.
#pragma once

#include <memory>
#include <string>

#include "output/link/link_port.h"
#include "output/link/modem_engine.h"
#include "output/link/window_text_sink.h"
#include "platform/window.h"

namespace taskora {

inline constexpr int kModemPortNameLength = 15;

class ModemWindow : public Window {
public:
    // workDirectory (native): the engine's root for the peer's paths and "viesti"; empty
    // takes the program's working directory.
    explicit ModemWindow(const char* portName, const std::string& workDirectory = {});
    ~ModemWindow() override;

    void setupWindow() override;
    bool canClose() override;
    void paint(DeviceContext& dc, const Rect& invalid) override;

    // The port identifier after set-up (negative: the driver's error).
    int portId() const { return m_portId; }
    const std::string& portName() const { return m_portName; }
    ModemEngine& engine() { return m_engine; }
    const LinkPort& port() const { return m_port; }

protected:
    bool onFocusGained() override;
    bool onFocusLost() override;
    bool onKeyDown(uint32_t virtualKey) override;
    bool onChar(unsigned char ch) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onCommand(int id) override;
    bool onCommNotify(int portId, uint16_t events) override;
    bool onDestroy() override;

private:
    std::string chooseFile(const char* pattern);
    void showMenu(Point at);

    std::string m_portName;
    LinkPort m_port;
    WindowTextSink m_screen;
    ModemEngine m_engine;
    int m_portId = -1;
};

// Opens the modem window on port as an MDI child of frame (top-level when frame is no
// window). A port that does not open, or that another serial window of the program holds,
// closes the window again (the second says so in a message box) and yields kNoWindow.
WindowHandle OpenModemWindow(WindowHandle frame, const char* title, const char* port);

// Fills the shell's modem hooks: the window factory, the timer's push, wake-up and reply
// timeout, and the close of command 802.
void RegisterModemWindow();

}  // namespace taskora
