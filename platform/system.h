// The machine the program runs on: screen metrics, the program's own file, the working
// directory and the clocks. Starting programs: process.h.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace taskora {

// GetSystemMetrics indices.
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3,
              SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXICON = 11,
              SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15,
              SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17;

// Pixels for the metrics above (the offscreen platform: a 1024 x 768 screen).
int GetSystemMetrics(int index);
// Pixels per millimetre of the display; 2.5 when it reports no physical size.
double PixelsPerMillimetre();

// The beep of MessageBeep(type); -1 is the speaker's own sound.
void MessageBeep(int type);

// Absolute path of the running program (its module file name).
std::string ModuleFileName();
// The program's directory, without the trailing slash.
std::string ModuleDirectory();
// The process's working directory.
std::string WorkingDirectory();
// Milliseconds from an arbitrary start, never going back (GetTickCount, TimerCount).
uint32_t TickCount();
// The local wall-clock time now, broken down.
std::tm LocalTime();

}  // namespace taskora
