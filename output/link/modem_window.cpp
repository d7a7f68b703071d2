/*
 * Ties the modem engine to a window, a serial port and the shell. RegisterModemWindow puts the
 * functions here into the shell's hook table, through which the window is opened and later asked,
 * by its handle, to push a file, wake the peer or check for a timeout. Creating the window runs
 * setupWindow, which opens the port and keeps the result in m_portId; OpenModemWindow then reads
 * it to decide whether the window may stay. Keys, mouse clicks, menu commands and port
 * notifications are passed on to the engine.
 */
#include "output/link/modem_window.h"

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/latin1.h"
#include "core/native_path.h"
#include "platform/file_dialog.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/serial_port.h"
#include "platform/system.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

// Gives null for a window of another type as well as for no window, so the hooks below do nothing
// when their handle does not name a modem window.
ModemWindow* modemWindowOf(WindowHandle window) { return dynamic_cast<ModemWindow*>(WindowFromHandle(window)); }

int startSending(WindowHandle window) {
    ModemWindow* w = modemWindowOf(window);
    return w ? w->engine().pushNextMessageFile() : 0;
}

void wakeUp(WindowHandle window) {
    ModemWindow* w = modemWindowOf(window);
    // A file or a listing the user started awaits its reply: a wake-up now would cut it off.
    if (w && !w->engine().inExchange()) w->engine().wakePeer(true);
}

void checkTimeout(WindowHandle window) {
    if (ModemWindow* w = modemWindowOf(window)) w->engine().checkReplyTimeout();
}

void closeModem(WindowHandle window) {
    if (modemWindowOf(window)) CloseWindow(window);
}

}  // namespace

// The engine is given the port and the screen, so both must be declared before it in the class:
// members are built in that order and destroyed in reverse. A null port name becomes an empty one,
// and a long name is cut to 15 characters.
ModemWindow::ModemWindow(const char* portName, const std::string& workDirectory)
    : Window(ClassNamed("ModemWindow")),
      m_portName(std::string(portName ? portName : "").substr(0, kModemPortNameLength)),
      m_screen(*this),
      m_engine(m_port, m_screen, workDirectory) {
    // Only this window's own port counts: the terminal's being configured sends nothing here.
    m_engine.setLinkUp([this] { return m_port.configured() == 1; });
    m_engine.setFileChooser([this](const char* pattern) { return chooseFile(pattern); });
}

ModemWindow::~ModemWindow() = default;

void ModemWindow::setupWindow() {
    m_engine.onPaint();
    m_portId = m_port.open(m_portName.c_str(), hwnd());
    if (m_portId >= 0 && !m_port.configured())
        AppendToLog("Modem window: " + m_portName + " has no usable settings in [ports]; nothing is sent or read\r\n");
}

bool ModemWindow::canClose() {
    m_port.close();
    m_engine.onPaint();
    return true;
}

bool ModemWindow::onDestroy() {
    m_port.close();
    // These fields belong to the whole program, so they are cleared only while they still describe
    // this window; closing one that was never entered there must not reset another's state.
    if (App().ModemWindow == hwnd()) {
        App().ModemWindow = kNoWindow;
        App().ModemSending = 0;
        App().ModemAwake = 0;
    }
    return false;
}

void ModemWindow::paint(DeviceContext&, const Rect&) { m_engine.onPaint(); }

bool ModemWindow::onFocusGained() {
    m_screen.focusGained(m_engine.pen());
    return true;
}

bool ModemWindow::onFocusLost() {
    m_screen.focusLost();
    return true;
}

bool ModemWindow::onKeyDown(uint32_t virtualKey) {
    if (virtualKey != VK_HOME) return false;
    m_engine.command(kModemClear);
    return true;
}

bool ModemWindow::onChar(unsigned char ch) {
    // A key the engine does not take only sounds a beep; the character still counts as handled.
    if (!m_engine.onChar(ch)) MessageBeep(-1);
    return true;
}

bool ModemWindow::onMouseDown(MouseButton button, Point at, MouseKeys) {
    if (button == MouseButton::Left) m_engine.command(kModemClear);
    else if (button == MouseButton::Right) showMenu(at);
    return true;
}

void ModemWindow::showMenu(Point at) {
    const std::unique_ptr<Menu> menu = LoadMenu("MODEMMENU");
    if (!menu) return;
    // The click comes in window coordinates, while the menu is placed in screen coordinates.
    const Point screen = ClientToScreen(hwnd(), at);
    TrackPopupMenu(*menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, hwnd());
}

bool ModemWindow::onCommand(int id) {
    // The command numbers from kModemClear to kModemNothing, both included, are the engine's;
    // others are reported as not handled.
    if (id < kModemClear || id > kModemNothing) return false;
    m_engine.command(id);
    return true;
}

bool ModemWindow::onCommNotify(int portId, uint16_t events) {
    // Turns away a notification for another port, and one that arrives after this port was closed.
    // The two event bits below are tested separately because one notification may carry both.
    if (portId != m_port.id() || !m_port.isOpen()) return false;
    if (events & CN_RECEIVE) m_engine.onCommReceive();
    if (events & CN_EVENT) GetCommError(portId, nullptr);  // clears a line error
    return true;
}

std::string ModemWindow::chooseFile(const char* pattern) {
    FileDialogRequest request;
    request.pattern = pattern ? pattern : "*.*";
    std::string chosen;
    if (OpenFileDialog(hwnd(), request, chosen) != 1) return {};
    return ResolvePath(chosen);
}

WindowHandle OpenModemWindow(WindowHandle frame, const char* title, const char* port) {
    auto* window = new ModemWindow(port);
    if (!window->create(WindowFromHandle(frame), title ? title : "Modeemi")) {
        delete window;
        return kNoWindow;
    }
    const int status = window->portId();
    if (status >= 0) return window->hwnd();
    // Copied before the window is destroyed, because portName returns a reference to a member of
    // the window and the messages below still need the text.
    const std::string name = window->portName();
    DestroyWindow(window->hwnd());
    if (status == IE_OPEN) {
        // The terminal reads that port: two readers would each get part of every reply.
        const std::string text = L1("Portti ") + name + L1(" on jo toisen sarjaikkunan käytössä: modeemi-ikkuna ei avaudu.");
        AppendToLog(text + "\r\n");
        MessageBox(frame, text, "Modeemi", MB_OK | MB_ICONSTOP);
    } else {
        AppendToLog("Modem window: " + name + " did not open (" + std::to_string(status) + ")\r\n");
    }
    return kNoWindow;
}

void RegisterModemWindow() {
    ShellHookTable& hooks = ShellHooks();
    hooks.modemWindow = &OpenModemWindow;
    hooks.modemStartSending = &startSending;
    hooks.modemWakeUp = &wakeUp;
    hooks.modemCheckTimeout = &checkTimeout;
    hooks.closeModemWindow = &closeModem;
}

}  // namespace taskora
