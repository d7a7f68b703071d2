/*
 * Keeps one process-wide list of pointers to the windows whose port is configured. Configuring
 * adds a window, clearing or destroying it removes it, and both then set ModemLinkUp from whether
 * the list is empty. The port lookup walks the same list.
 */
#include "output/link/serial_window_state.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "platform/serial_port.h"

namespace taskora {

namespace {

// Never destroyed, so that a window object outliving static destruction still finds it.
std::vector<const SerialWindowState*>& configuredWindows() {
    static auto* windows = new std::vector<const SerialWindowState*>();
    return *windows;
}

void updateLinkFlag() { App().ModemLinkUp = configuredWindows().empty() ? 0 : 1; }

// Port numbers decide first, 0 counting as no number; then device paths are compared. Two empty
// paths do not match, so unmapped names are not taken for one port.
bool samePort(const char* a, const char* b) {
    const int na = CommPortNumber(a), nb = CommPortNumber(b);
    if (na != 0 && na == nb) return true;
    const std::string da = CommDevicePath(a), db = CommDevicePath(b);
    return !da.empty() && da == db;
}

}  // namespace

SerialWindowState::~SerialWindowState() { clear(); }

void SerialWindowState::setConfigured(const char* port) {
    std::snprintf(m_port, sizeof m_port, "%s", port ? port : "");
    // Configuring again with another port replaces the name without a second entry.
    if (!m_configured) configuredWindows().push_back(this);
    m_configured = true;
    updateLinkFlag();
}

void SerialWindowState::clear() {
    auto& windows = configuredWindows();
    // Removing an absent window changes nothing, so clear() may be repeated.
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    m_configured = false;
    m_port[0] = 0;
    updateLinkFlag();
}

int ConfiguredSerialWindows() { return int(configuredWindows().size()); }

const SerialWindowState* SerialWindowOnPort(const char* port, const SerialWindowState* self) {
    if (!port) return nullptr;
    for (const SerialWindowState* w : configuredWindows())
        if (w != self && samePort(w->port(), port)) return w;
    return nullptr;
}

}  // namespace taskora
