// Windows: a class per window, numbered messages sent (a direct call) or posted (through
// the message loop), and handles that outlive their windows so that a stale one is
// recognised (IsWindow false, WindowFromHandle null).
//
// Window::handle() decodes the standard messages once and calls the typed handlers (onKeyDown,
// onMouseDown, onCommand ...); a class overrides those, and handle() only for its own
// WM_USER messages, passing the rest on to Window::handle().
//
// Windows are made with new and created with create(); once destroyed (DestroyWindow, a
// close that canClose() allows, or the parent going) the platform deletes the object when
// the current message is done, as ObjectWindows did.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/messages.h"
#include "platform/window_handle.h"

namespace taskora {

class DeviceContext;
struct Node;
struct WindowImpl;    // the platform's side of a window
struct WindowAccess;  // how the platform's side reaches it

// Class styles.
constexpr uint32_t CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008;

// Window styles (what create() looks at).
constexpr uint32_t WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_BORDER = 0x00800000,
                   WS_MAXIMIZE = 0x01000000, WS_MINIMIZE = 0x20000000;
// A top-level window without caption, border or system menu (see CreateCentredPopup).
constexpr uint32_t WS_POPUP = 0x80000000;

// Show commands.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6,
              SW_RESTORE = 9;

// Standard cursors for WindowClass::cursor (resource names such as "CURSOR_1" also serve).
inline constexpr const char* IDC_ARROW = "IDC_ARROW";
inline constexpr const char* IDC_CROSS = "IDC_CROSS";
inline constexpr const char* IDC_IBEAM = "IDC_IBEAM";
inline constexpr const char* IDC_WAIT = "IDC_WAIT";

// Stock icons for WindowClass::icon besides "ICON_1" ... "ICON_9".
inline constexpr const char* IDI_APPLICATION = "IDI_APPLICATION";
inline constexpr const char* IDI_HAND = "IDI_HAND";

// Used as "let the platform choose" for a coordinate or size.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

struct WindowClass {
    std::string name = "Window";
    uint32_t style = 0;                 // CS_DBLCLKS for double clicks
    std::string icon;                   // resource name, or empty
    std::string cursor = IDC_ARROW;     // IDC_* or a cursor resource name
    Color background = kWhite;
    bool paintsBackground = true;       // false: a null background brush
    // false: a click does not move the keyboard focus to the window, which then gets it
    // only from SetFocus, as a child window on Windows (a button leaves it in the field).
    bool focusOnClick = true;
};

inline WindowClass ClassNamed(std::string name) {
    WindowClass c;
    c.name = std::move(name);
    return c;
}

// Which button a mouse message is about.
enum class MouseButton { Left, Right, Middle };

// The key state a mouse message carries: the MK_* bits (buttons held, MK_SHIFT, MK_CONTROL).
using MouseKeys = uint32_t;

class Window {
public:
    explicit Window(WindowClass windowClass = {});
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes the window on screen: top-level without a parent, an MDI child when parent is
    // an MDI frame, otherwise a child window inside parent. Position and size are of the
    // outer frame of a top-level window or MDI child and of the client area of a child; a
    // child made with WS_BORDER has a one-pixel black border inside that rectangle and a
    // client area two pixels smaller each way, as on Windows. CW_USEDEFAULT lets the
    // platform choose. Sends WM_CREATE, then setupWindow(), then
    // shows it with showCommand. Returns 1, or 0 when it could not be made (also for an
    // object that was created before).
    int create(Window* parent, const std::string& title, int x = CW_USEDEFAULT, int y = CW_USEDEFAULT,
               int width = CW_USEDEFAULT, int height = CW_USEDEFAULT, int showCommand = SW_SHOWNORMAL,
               uint32_t style = 0, int controlId = 0);

    // The one entry for every message: decodes the standard ones into the typed handlers
    // below; what no handler takes goes to defaultHandle(). Override it only for the class's
    // own WM_USER messages and return Window::handle(message) for the rest.
    virtual long handle(const Message& message);

    // Called after the window exists, before it is shown (ObjectWindows' SetupWindow).
    virtual void setupWindow() {}
    // Asked before a close; false keeps the window.
    virtual bool canClose() { return true; }
    // Draws the client area; invalid is the part that needs it. The background has been
    // painted with the class brush.
    virtual void paint(DeviceContext& dc, const Rect& invalid) {}

    WindowHandle hwnd() const { return m_handle; }
    Window* parent() const;
    const WindowClass& windowClass() const { return m_class; }
    int controlId() const { return m_controlId; }

protected:
    // The typed handlers. Each answers true when it handled the message and false for
    // "not handled: do the default" (defaultHandle); those here all answer false.
    virtual bool onCreate() { return false; }                                  // WM_CREATE
    virtual bool onDestroy() { return false; }                                 // WM_DESTROY
    // kind: SIZE_RESTORED, SIZE_MINIMIZED or SIZE_MAXIMIZED; client: the new client size.
    virtual bool onSize(uintptr_t kind, Size client) { return false; }         // WM_SIZE
    virtual bool onFocusGained() { return false; }                             // WM_SETFOCUS
    virtual bool onFocusLost() { return false; }                               // WM_KILLFOCUS
    virtual bool onKeyDown(uint32_t virtualKey) { return false; }              // WM_KEYDOWN
    // A Latin-1 character code, unsigned so that the letters above 127 never pass for
    // control characters.
    virtual bool onChar(unsigned char ch) { return false; }                    // WM_CHAR
    // Points are in client coordinates; they may lie outside while the window holds the capture.
    virtual bool onMouseDown(MouseButton button, Point at, MouseKeys keys) { return false; }
    virtual bool onMouseUp(MouseButton button, Point at, MouseKeys keys) { return false; }
    // Only for classes with CS_DBLCLKS; the others get a second onMouseDown.
    virtual bool onDoubleClick(MouseButton button, Point at, MouseKeys keys) { return false; }
    virtual bool onMouseMove(Point at, MouseKeys keys) { return false; }       // WM_MOUSEMOVE
    // WM_MOUSEWHEEL: the turn in 120ths of a notch (positive: away from the user) with the
    // pointer in client coordinates. A window with a vertical scroll bar gets line steps
    // of the bar instead.
    virtual bool onMouseWheel(int delta, Point at, MouseKeys keys) { return false; }
    // WM_COMMAND from a menu entry or an accelerator: the command's id.
    virtual bool onCommand(int id) { return false; }
    // WM_COMMAND from a child control: its id, the notification (BN_CLICKED, EN_CHANGE,
    // CBN_SELCHANGE) and its handle.
    virtual bool onControlNotify(int id, uint16_t code, WindowHandle control) { return false; }
    virtual bool onTimer(uintptr_t timerId) { return false; }                  // WM_TIMER
    // WM_HSCROLL / WM_VSCROLL: the SB_* code, the thumb position (SB_THUMBPOSITION and
    // SB_THUMBTRACK) and the scroll-bar control that sent it (0: the window's own bar).
    virtual bool onHScroll(int code, int position, WindowHandle control) { return false; }
    virtual bool onVScroll(int code, int position, WindowHandle control) { return false; }
    // WM_COMMNOTIFY from a serial port: its identifier and the CN_* events.
    virtual bool onCommNotify(int portId, uint16_t events) { return false; }

    // What an unhandled message does, as DefWindowProc did: WM_PAINT calls paint() on the
    // paint context, WM_CLOSE asks canClose() and destroys, WM_SYSCOMMAND minimises,
    // maximises, restores and closes; others return 0.
    virtual long defaultHandle(const Message& message);

private:
    friend struct WindowAccess;
    // The one switch from message numbers to the typed handlers; false: no handler took it.
    bool dispatchStandard(const Message& message);

    WindowClass m_class;
    WindowHandle m_handle = kNoWindow;
    int m_controlId = 0;
    std::unique_ptr<WindowImpl> m_impl;
};

// 1 while the handle names a window that exists.
bool IsWindow(WindowHandle window);
// The window object, or null for 0 or a window that is gone.
Window* WindowFromHandle(WindowHandle window);

// Calls the window's handle() at once; 0 when the handle is not a window.
long SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Queues the message for the message loop; 1 queued, 0 when the handle is not a window.
// Messages posted to a window are delivered in the order they were posted. A kChosenRecord
// with a record in lParam is never queued (an assert in debug builds, 0 otherwise).
int PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

// Hands a record of the data tree to owner as kChosenRecord, at once. There is no posting
// form: a server step could free the record before a posted message arrived.
long SendChosenRecord(WindowHandle owner, Node* record);
// The record a kChosenRecord message carries; null for none or for another message.
Node* ChosenRecordOf(const Message& message);
// Drops the mouse messages that wait in the queue for window (0: for every window), so
// that a click that opened or raised a window does not also act inside it.
void DiscardMouseMessages(WindowHandle window = kNoWindow);

// Destroys the window and its children (WM_DESTROY to each); the object is deleted after
// the current message. 1 done, 0 not a window.
int DestroyWindow(WindowHandle window);
// Asks the window to close (WM_CLOSE), as the user's close button does.
void CloseWindow(WindowHandle window);

// Shows, hides, minimises or maximises by an SW_* command; 1 done, 0 not a window. The
// queries answer false for a window that is gone.
int ShowWindow(WindowHandle window, int showCommand);
bool IsIconic(WindowHandle window);
bool IsZoomed(WindowHandle window);
bool IsWindowVisible(WindowHandle window);
// Moves and sizes the outer rectangle (as create() takes it); WM_SIZE follows when the client
// size changes. 1 done, 0 not a window.
int MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint = true);
// The client area (0, 0, width, height).
Rect GetClientRect(WindowHandle window);
// The outer rectangle in its parent's coordinates (screen for a top-level window).
Rect GetWindowRect(WindowHandle window);
Point ClientToScreen(WindowHandle window, Point p);
Point ScreenToClient(WindowHandle window, Point p);

void SetWindowText(WindowHandle window, const std::string& text);
std::string GetWindowText(WindowHandle window);
std::string GetClassName(WindowHandle window);
WindowHandle GetParent(WindowHandle window);

// Marks the rectangle (null: the whole client area) for repainting; erase paints the class
// background first. The WM_PAINT comes from the message loop or UpdateWindow. Window 0 is
// the desktop: what the screen context drew on it goes away.
void InvalidateRect(WindowHandle window, const Rect* rect = nullptr, bool erase = true);
void ValidateRect(WindowHandle window, const Rect* rect = nullptr);
// Sends WM_PAINT now when part of the window needs painting.
void UpdateWindow(WindowHandle window);
// Moves the client area's image by (dx, dy) and invalidates the uncovered strip; clip
// (null: everything) limits the part that moves.
void ScrollWindow(WindowHandle window, int dx, int dy, const Rect* clip = nullptr);

WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();
WindowHandle GetActiveWindow();
void BringWindowToTop(WindowHandle window);
void EnableWindow(WindowHandle window, bool enable);

// The top-level window of this program with that class name and title (an empty text
// matches any), or 0.
WindowHandle FindWindow(const std::string& className, const std::string& title);

// Mouse messages go to window while it holds the capture, wherever the pointer is (a
// window that got a button press holds it until the release anyway).
WindowHandle SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle GetCapture();
// The pointer's position on the screen.
Point GetCursorPos();

// The key state as GetKeyState reports it: negative while the key is down.
int GetKeyState(uint32_t virtualKey);

}  // namespace taskora
