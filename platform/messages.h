// Window messages, virtual keys and system commands, with the numbers the program's
// windows have always used, and the Message record a window's handle() receives.
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

namespace taskora {

struct Message {
    WindowHandle window = kNoWindow;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Window messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_SETTEXT = 0x000C;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
constexpr uint32_t WM_COMMNOTIFY = 0x0044;
constexpr uint32_t WM_NCPAINT = 0x0085;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;
constexpr uint32_t WM_MOUSEFIRST = 0x0200;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSELAST = 0x0209;
// The wheel, for a window without a vertical scroll bar: wParam's high word is the turn in
// 120ths of a notch (positive: away from the user), its low word the MK_* keys; lParam the
// pointer in client coordinates. Not a mouse message of the range above, so it is never
// discarded with them.
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_MDIACTIVATE = 0x0222;
constexpr uint32_t WM_USER = 0x0400;

// The program's private message whose lParam is a record of the data tree: a list window
// in choosing mode reports the chosen row to its owner. It is only ever sent
// (SendChosenRecord): a server step could free the record before a posted one arrived.
constexpr uint32_t kChosenRecord = WM_USER + 6;

// WM_SYSCOMMAND codes.
constexpr uintptr_t SC_SIZE = 0xF000;
constexpr uintptr_t SC_MOVE = 0xF010;
constexpr uintptr_t SC_MINIMIZE = 0xF020;
constexpr uintptr_t SC_MAXIMIZE = 0xF030;
constexpr uintptr_t SC_CLOSE = 0xF060;
constexpr uintptr_t SC_RESTORE = 0xF120;

// WM_SIZE kinds (wParam).
constexpr uintptr_t SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;

// Key state bits in wParam of the mouse messages.
constexpr uintptr_t MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004,
                    MK_CONTROL = 0x0008, MK_MBUTTON = 0x0010;

// Scroll-bar notification codes (low word of wParam in WM_HSCROLL / WM_VSCROLL).
constexpr uintptr_t SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3,
                    SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7,
                    SB_ENDSCROLL = 8;
constexpr uintptr_t SB_LINELEFT = 0, SB_LINERIGHT = 1, SB_PAGELEFT = 2, SB_PAGERIGHT = 3,
                    SB_LEFT = 6, SB_RIGHT = 7;
// Which bar a scroll-bar call means.
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2;

// Push-button notification (high part of WM_COMMAND's lParam).
constexpr uint16_t BN_CLICKED = 0;
// Edit-control notification.
constexpr uint16_t EN_CHANGE = 0x0300;
// Combo-box notification: the chosen item changed.
constexpr uint16_t CBN_SELCHANGE = 1;

// Virtual keys.
constexpr uint32_t VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03;
constexpr uint32_t VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13;
constexpr uint32_t VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
constexpr uint32_t VK_SELECT = 0x29, VK_PRINT = 0x2A, VK_EXECUTE = 0x2B, VK_SNAPSHOT = 0x2C;
constexpr uint32_t VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr uint32_t VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C,
                   VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F;
// The keypad's digits (NumLock on; off, they are the arrows, Home, End ... keys).
constexpr uint32_t VK_NUMPAD1 = 0x61, VK_NUMPAD2 = 0x62, VK_NUMPAD3 = 0x63, VK_NUMPAD4 = 0x64,
                   VK_NUMPAD5 = 0x65, VK_NUMPAD6 = 0x66, VK_NUMPAD7 = 0x67, VK_NUMPAD8 = 0x68,
                   VK_NUMPAD9 = 0x69;
constexpr uint32_t VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74,
                   VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79,
                   VK_F11 = 0x7A, VK_F12 = 0x7B;
constexpr uint32_t VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
// The main keyboard's punctuation, told apart from the keypad's VK_ADD, VK_SUBTRACT, VK_DECIMAL.
constexpr uint32_t VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE;

// The application frame's standard commands (ObjectWindows numbering).
constexpr uint32_t CM_EXIT = 24310;
constexpr uint32_t CM_EDITUNDO = 24321, CM_EDITCUT = 24322, CM_EDITCOPY = 24323,
                   CM_EDITPASTE = 24324, CM_EDITDELETE = 24325, CM_EDITCLEAR = 24326;
constexpr uint32_t CM_FILENEW = 24331, CM_FILEOPEN = 24332, CM_FILESAVE = 24333,
                   CM_FILESAVEAS = 24334, CM_FILEPRINT = 24335;
constexpr uint32_t CM_EDITFIND = 24351, CM_EDITREPLACE = 24352, CM_EDITFINDNEXT = 24353;
constexpr uint32_t CM_TILECHILDREN = 24361, CM_CASCADECHILDREN = 24362,
                   CM_ARRANGEICONS = 24363, CM_CLOSECHILDREN = 24364;

// Packing helpers for wParam / lParam.
constexpr uint16_t LOWORD(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HIWORD(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
constexpr int16_t LOSHORT(intptr_t v) { return static_cast<int16_t>(v & 0xFFFF); }
constexpr int16_t HISHORT(intptr_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }
constexpr intptr_t MAKELPARAM(int low, int high) {
    return static_cast<intptr_t>(static_cast<uint32_t>((static_cast<uint16_t>(low)) |
                                                       (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16)));
}

}  // namespace taskora
