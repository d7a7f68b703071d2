/*
 * Opens, configures and closes a serial line through the communications driver, and offers the
 * same byte stream from memory. A line is open once it has an identifier; the configured flag
 * follows separately, when every step of configure has succeeded. Driver reads and writes refuse
 * to run without an identifier, and closing drops both identifier and flag.
 */
#include "output/link/link_port.h"

#include "output/link/serial_settings.h"
#include "platform/profile.h"
#include "platform/serial_port.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace taskora {

LinkPort::~LinkPort() { close(); }

int LinkPort::open(const char* portName, WindowHandle window) {
    // Gives up a line still held, whose identifier would otherwise be overwritten and lost.
    close();
    m_state.clear();
    if (!portName) return IE_BADID;
    int id = OpenComm(portName, kLinkQueueSize, kLinkQueueSize);
    if (id < 0) return id;
    m_id = id;
    if (configure(portName, window) == 1) m_state.setConfigured(portName);
    return m_id;
}

int LinkPort::configure(const char* portName, WindowHandle window) {
    char settings[kPortSettingsSize + 1] = {0};
    std::string key = std::string(portName) + ":";
    if (GetProfileString("ports", key.c_str(), "", settings, sizeof settings) <= 0) return 0;
    DCB dcb;
    if (GetCommState(m_id, &dcb) != 0) return 0;
    if (parsePortSettings(m_id, settings, &dcb) != 0) return 0;
    // Notifications are on before the settings are applied, so a refusal by SetCommState has to
    // switch them off again.
    if (!EnableCommNotification(m_id, window, 1, 0)) return 0;
    if (SetCommState(&dcb) != 0) {
        EnableCommNotification(m_id, kNoWindow, 1, 0);
        return 0;
    }
    return 1;
}

int LinkPort::close() {
    if (m_id < 0) return 1;
    EnableCommNotification(m_id, kNoWindow, 1, 0);
    m_state.clear();
    CloseComm(m_id);
    m_id = -1;
    return 1;
}

int LinkPort::write(const char* bytes, int count) {
    if (m_id < 0 || !bytes || count < 0) return -1;
    return WriteComm(m_id, bytes, count);
}

int LinkPort::read(char* buffer, int count) {
    if (m_id < 0 || !buffer || count <= 0) return 0;
    int got = ReadComm(m_id, buffer, count);
    if (got >= 0) return got;
    GetCommError(m_id, nullptr);
    // The driver returns a negated byte count after a line error: -12 for a 250-byte buffer means
    // 12 bytes were stored. A count larger than the buffer is treated as nothing read.
    return -got <= count ? -got : 0;
}

int MemoryPort::write(const char* bytes, int count) {
    if (!bytes || count < 0) return -1;
    written.append(bytes, size_t(count));
    return count;
}

int MemoryPort::read(char* buffer, int count) {
    if (!buffer || count <= 0) return 0;
    size_t taken = std::min(incoming.size(), size_t(count));
    std::memcpy(buffer, incoming.data(), taken);
    incoming.erase(0, taken);
    return int(taken);
}

}  // namespace taskora
