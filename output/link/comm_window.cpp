/*
 * Runs the serial terminal window by passing window events on to a port and a terminal it owns.
 * Setup opens the port, typed characters and received data go through the terminal, and Home, a
 * left click or the clear command wipe it. Records the terminal recognises leave through
 * takeRecord for the survey points and the map. The port is closed both when the window agrees to
 * close and when it is destroyed.
 */
#include "output/link/comm_window.h"

#include "core/app_context.h"
#include "output/survey/job_file.h"
#include "output/survey/survey_points.h"
#include "platform/serial_port.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

// Live points join the survey points and reach an open map at once.
void takeRecord(const char* record) {
    readJobText(record);
    NotifySurveyMap();
}

}  // namespace

// A null name becomes an empty one, and a longer name is cut to 15 characters. The terminal is
// built from the port and the screen, so the class must declare both before it.
CommWindow::CommWindow(const char* portName)
    : Window(ClassNamed("CommWindow")),
      m_portName(std::string(portName ? portName : "").substr(0, kCommPortNameLength)),
      m_screen(*this),
      m_terminal(m_port, m_screen, &takeRecord) {}

CommWindow::~CommWindow() = default;

void CommWindow::setupWindow() {
    m_terminal.repainted();
    m_portId = m_port.open(m_portName.c_str(), hwnd());
}

bool CommWindow::canClose() {
    // Also a port that opened without its settings: nothing else would let it go.
    m_port.close();
    m_terminal.repainted();
    return true;
}

bool CommWindow::onDestroy() {
    // canClose may have closed the port already; a second close returns at once because the
    // identifier is then -1.
    m_port.close();
    // The shared slot may by now name another window, which must keep it.
    if (App().CommWindow == hwnd()) App().CommWindow = kNoWindow;
    return false;
}

void CommWindow::paint(DeviceContext&, const Rect&) { m_terminal.repainted(); }

bool CommWindow::onFocusGained() {
    m_screen.focusGained(m_terminal.pen());
    return true;
}

bool CommWindow::onFocusLost() {
    m_screen.focusLost();
    return true;
}

bool CommWindow::onKeyDown(uint32_t virtualKey) {
    if (virtualKey != VK_HOME) return false;
    m_terminal.clear();
    return true;
}

bool CommWindow::onChar(unsigned char ch) {
    m_terminal.type(ch);
    return true;
}

bool CommWindow::onMouseDown(MouseButton button, Point, MouseKeys) {
    if (button != MouseButton::Left) return false;
    m_terminal.clear();
    return true;
}

bool CommWindow::onCommand(int id) {
    if (id != kCommClearCommand) return false;
    m_terminal.clear();
    return true;
}

bool CommWindow::onCommNotify(int portId, uint16_t events) {
    if (portId != m_port.id() || !m_port.isOpen()) return false;
    if (events & CN_RECEIVE) m_terminal.receive(m_port.configured() == 1);
    if (events & CN_EVENT) {
        COMSTAT stat;
        const int error = GetCommError(portId, &stat);
        // Reading the mask also clears it, so the driver can report the same events again.
        GetCommEventMask(portId, 0xFFFF);
        m_terminal.showEvent(error, stat.status, stat.cbInQue, stat.cbOutQue);
    }
    return true;
}

WindowHandle OpenCommWindow(WindowHandle frame, const char* port, int* status) {
    auto* window = new CommWindow(port);
    if (!window->create(WindowFromHandle(frame), "Comm")) {
        // Without a window the object has no further use; on success it must outlive this call, as
        // its handle is returned.
        delete window;
        if (status) *status = IE_NOPEN;
        return kNoWindow;
    }
    if (status) *status = window->portId();
    return window->hwnd();
}

void RegisterCommWindow() { ShellHooks().commWindow = &OpenCommWindow; }

}  // namespace taskora
