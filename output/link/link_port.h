// The serial port of a link window: opened by name with the profile's line settings, its
// window's "configured" flag set once the port is configured, read and written through the
// communications driver.
#pragma once

#include "output/link/serial_window_state.h"
#include "platform/window_handle.h"

#include <string>

namespace taskora {

// The byte stream a link engine talks to. The comm driver stands behind it in the program;
// a test may put its own stream there.
class ModemPort {
public:
    virtual ~ModemPort() = default;
    // Queues count bytes for sending; the bytes queued, or a negative value on failure.
    virtual int write(const char* bytes, int count) = 0;
    // Takes up to count bytes that have arrived; 0 when none are waiting (or on failure).
    virtual int read(char* buffer, int count) = 0;
};

// A line held in memory: reads take from incoming, writes collect in written. For a
// station without a modem (tests, fuzzing, replaying a recorded exchange).
class MemoryPort : public ModemPort {
public:
    int write(const char* bytes, int count) override;
    int read(char* buffer, int count) override;

    std::string incoming;
    std::string written;
};

// Receive and transmit queue sizes of a link port.
constexpr int kLinkQueueSize = 2048;
// The longest settings text read from the profile.
constexpr int kPortSettingsSize = 511;

class LinkPort : public ModemPort {
public:
    LinkPort() = default;
    ~LinkPort() override;
    LinkPort(const LinkPort&) = delete;
    LinkPort& operator=(const LinkPort&) = delete;

    // Clears this port's flag and opens portName ("COM1" ... "COM8"). When the profile has
    // its settings ([ports] COM1:=...) and they parse, notifications go to window
    // (threshold 1 received byte) and the settings are applied; the flag is then set (and
    // so ModemLinkUp). Another serial window's flag is never touched. Yields the port
    // identifier, or the driver's negative code when the port did not open. A port that
    // opened but did not configure stays open (configured() is 0) until close().
    int open(const char* portName, WindowHandle window);
    // Closes the port if it is open: notifications off, this port's flag cleared. Closing
    // is always allowed; yields 1.
    int close();

    int id() const { return m_id; }
    int isOpen() const { return m_id >= 0 ? 1 : 0; }
    int configured() const { return m_state.configured() ? 1 : 0; }
    const SerialWindowState& state() const { return m_state; }

    int write(const char* bytes, int count) override;
    // A read that met a line error still hands over the bytes it took (the error is
    // cleared); what they hold is left to the frame check.
    int read(char* buffer, int count) override;

private:
    int configure(const char* portName, WindowHandle window);

    int m_id = -1;
    SerialWindowState m_state;
};

}  // namespace taskora
