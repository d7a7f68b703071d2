// The application: the platform started once per process, a main window and the message
// loop. "--headless" (or no display) runs on the offscreen platform with a fixed screen of
// 1024 x 768 pixels at 96 pixels per inch; message boxes then answer with their default
// button and are written to the error log.
#pragma once

#include <string>

#include "platform/window_handle.h"

namespace taskora {

class AcceleratorTable;

// Starts the platform (idempotent). argv is scanned for "--headless"; the rest is left for
// the program. The first start also applies the profile's settings (drive A:, the
// Scrambler's keys; see ApplyProfileSettings). Returns 1, or 0 when no display and no
// offscreen platform can be had.
int StartPlatform(int argc, char** argv);
// The same without a command line: headless when asked or when there is no display.
int StartPlatform(bool headless = false);
bool PlatformStarted();
bool IsHeadless();

// The window whose closing ends the loop (0: none).
void SetMainWindow(WindowHandle window);
WindowHandle MainWindow();

// The table that turns keys into WM_COMMAND for the main window; null removes it.
void SetAccelerators(const AcceleratorTable* table);

// Runs the message loop until QuitMessageLoop or the main window is destroyed; returns the
// exit code given to QuitMessageLoop (0 when the main window went, also when it went
// before the loop was started).
int RunMessageLoop();
void QuitMessageLoop(int exitCode = 0);

// Delivers everything that waits (posted messages, paints, timer ticks that are due) and
// returns; a modal wait loop calls it.
void ProcessPendingMessages();

}  // namespace taskora
