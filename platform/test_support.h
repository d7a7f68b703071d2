// What tests use to act as the user and to look at what the program showed. Everything
// goes through the same paths as real input: keys and clicks become Qt events that the
// platform's adapter turns into messages.
//
// Call StartTestPlatform() inside a test (never at static initialisation), and Reset()
// between tests so that scripts and records of one test do not leak into the next. A window
// that closed is deleted by the next RunUntilIdle: keep its handle, not the object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/draw_recording.h"
#include "platform/geometry.h"
#include "platform/menu.h"
#include "platform/window_handle.h"

namespace taskora::test {

// Starts the platform headless (offscreen, 1024 x 768) if it is not running yet.
void StartTestPlatform();
// Forgets scripted answers and what was shown, and stops every recording.
void Reset();

// Delivers everything waiting: posted messages, paints, deferred deletions.
void RunUntilIdle();
// Runs the loop until done() is true or rounds of waiting (about 10 ms each) pass;
// returns done(). For what needs real time to arrive: timer ticks, serial bytes.
bool RunUntil(const std::function<bool()>& done, int rounds = 3000);

// Input, delivered and handled before the call returns. Keys: a virtual key (VK_*), with
// shift / control / alt held; a key press gives WM_KEYDOWN then WM_CHAR when it types one.
// The keypad's keys (VK_NUMPAD0 ... VK_DIVIDE) come as the keypad's, VK_DECIMAL typing the
// comma of the Finnish keypad.
enum Modifier : unsigned { kNone = 0, kShift = 1, kControl = 2, kAlt = 4 };
void SendKey(WindowHandle window, uint32_t virtualKey, unsigned modifiers = kNone);
// Types Latin-1 characters (WM_CHAR for each).
void SendChars(WindowHandle window, const std::string& latin1Text);
enum class Button { Left, Right, Middle };
void Click(WindowHandle window, Point at, Button button = Button::Left, unsigned modifiers = kNone);
// A click taken apart, for a user who presses, moves with the button held and lets go
// somewhere else: moves after MouseDown carry the held button, MouseUp lets it go.
void MouseDown(WindowHandle window, Point at, Button button = Button::Left);
void MouseMove(WindowHandle window, Point at);
void MouseUp(WindowHandle window, Point at, Button button = Button::Left);
void DoubleClick(WindowHandle window, Point at, unsigned modifiers = kNone);
// A finger's tap on a touch screen, as the window system delivers it: the window gets the
// WM_LBUTTONDOWN and WM_LBUTTONUP a click gives; a second tap at once on a window that
// takes double clicks brings WM_LBUTTONDBLCLK in place of the second press, as a second
// click would.
void Tap(WindowHandle window, Point at);
// Turns the mouse wheel by notches (positive: away from the user).
void Wheel(WindowHandle window, Point at, int notches);
// Posts WM_COMMAND with the command and runs until idle.
void SendCommand(WindowHandle window, uint32_t command);

// Message boxes: the next boxes answer in this order; whileOpen runs while the box is up
// (the loop is running there, as for a user who reads the box).
void ScriptMessageBox(int answer, std::function<void()> whileOpen = {});
struct ShownMessageBox {
    std::string text;
    std::string caption;
    uint32_t style = 0;
    int answer = 0;
};
const std::vector<ShownMessageBox>& ShownMessageBoxes();

// File dialogs: the next dialog chooses path (empty: cancel).
void ScriptFileDialog(const std::string& nativePath);
struct ShownFileDialog {
    std::string caption;
    std::string pattern;
    std::string directory;
};
const std::vector<ShownFileDialog>& ShownFileDialogs();

// Pop-up menus: the next tracked pop-up chooses this command (0: dismissed).
void ScriptMenuChoice(uint32_t command);
struct ShownMenu {
    Menu menu;
    Point at;  // screen point
    WindowHandle owner = 0;
};
const std::vector<ShownMenu>& ShownMenus();

// List choices (ChooseFromList): the next list picks this position (-1: cancel).
void ScriptListChoice(int position);
// Text questions (AskText): the next question is answered with text; ScriptTextCancel
// cancels it. Both kinds of question are recorded in ShownLists (a text question with its
// proposal as the one item).
void ScriptText(const std::string& latin1Text);
void ScriptTextCancel();
struct ShownList {
    std::string caption;
    std::string label;
    std::vector<std::string> items;
};
const std::vector<ShownList>& ShownLists();

// Modal dialogs (DialogWindow::runModal): the next dialogs run these in this order once they
// are shown, with the dialog's handle, to act in them as a user would (click its buttons,
// choose in its combo box ...). A dialog still open afterwards is answered by its default
// button, as one that no script reaches.
void ScriptDialog(std::function<void(WindowHandle dialog)> whileOpen);
struct ShownDialog {
    std::string caption;
};
const std::vector<ShownDialog>& ShownDialogs();

// Beeps (MessageBeep) since the last Reset.
int BeepCount();

// Runs a timer's procedure now, as its next tick would.
void FireTimer(uintptr_t timerId);
// The ids of the timers that exist.
std::vector<uintptr_t> ActiveTimers();

// The window's client image as it stands (painting what is due first).
Bitmap WindowImage(WindowHandle window);
// The screen context's picture.
Bitmap ScreenImage();

// Starts recording what every device context of the window draws (clearing an earlier
// recording); the recording lives until Reset or the window goes.
DrawRecording& StartRecording(WindowHandle window);
// The window's recording, or null when none was started.
DrawRecording* Recording(WindowHandle window);

}  // namespace taskora::test
