// Whether a serial window (the instrument terminal, the modem window) has its port
// configured. Each window keeps its own flag and reads and closes its port by that flag
// alone, so one window opening or closing its port never switches another's reception
// off. AppContext ModemLinkUp stays for the readers that only ask whether some serial
// window is configured: it is kept equal to "any flag is set" by every change here.
#pragma once

namespace taskora {

class SerialWindowState {
public:
    SerialWindowState() = default;
    ~SerialWindowState();  // clears the flag
    SerialWindowState(const SerialWindowState&) = delete;
    SerialWindowState& operator=(const SerialWindowState&) = delete;

    // The window configured port ("COM1" ... "COM8"): its flag is set.
    void setConfigured(const char* port);
    // Its port is closed or was not configured: its flag is cleared.
    void clear();
    bool configured() const { return m_configured; }
    // The port it configured ("" when the flag is clear).
    const char* port() const { return m_configured ? m_port : ""; }

private:
    bool m_configured = false;
    char m_port[16] = {};
};

// Serial windows whose flag is set now.
int ConfiguredSerialWindows();

// The other configured serial window on port, or null: the same COMn name, or another name
// mapped to the same device file. Lets a window refuse a port that another one reads.
const SerialWindowState* SerialWindowOnPort(const char* port, const SerialWindowState* self);

}  // namespace taskora
