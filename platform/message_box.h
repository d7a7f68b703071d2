// Modal message boxes with the Windows styles and button codes, and the beep.
// Headless runs answer with the default button and write the box to the error log; tests
// script the answers (test_support.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_handle.h"

namespace taskora {

constexpr uint32_t MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_ABORTRETRYIGNORE = 0x0002,
                   MB_YESNOCANCEL = 0x0003, MB_YESNO = 0x0004, MB_RETRYCANCEL = 0x0005;
constexpr uint32_t MB_ICONHAND = 0x0010, MB_ICONSTOP = 0x0010, MB_ICONERROR = 0x0010,
                   MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
                   MB_ICONASTERISK = 0x0040, MB_ICONINFORMATION = 0x0040;
constexpr uint32_t MB_DEFBUTTON1 = 0x0000, MB_DEFBUTTON2 = 0x0100, MB_DEFBUTTON3 = 0x0200;
constexpr uint32_t MB_APPLMODAL = 0x0000, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;
constexpr uint32_t MB_TYPEMASK = 0x000F, MB_ICONMASK = 0x00F0, MB_DEFMASK = 0x0F00;

constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// Shows the box (Latin-1 texts) and waits for the answer; the message loop keeps running
// meanwhile, so timers tick and posted messages arrive. Returns an ID* code.
int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t style);

// The button a style makes the default (what Enter and a headless run answer).
int DefaultButton(uint32_t style);

}  // namespace taskora
