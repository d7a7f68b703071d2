// The period of the program's timer, from the setting that gives it in seconds.
#pragma once

#include <cstdint>

namespace taskora {

constexpr uint32_t kDefaultTimerPeriodMs = 1000;
constexpr uint32_t kShortestTimerPeriodMs = 100;
constexpr uint32_t kLongestTimerPeriodMs = 65535;

// Seconds as decimal text ("0.05", "2") times 1000, truncated and held to 100 .. 65,535
// milliseconds. No setting, or one that does not read as a finite number, gives 1,000.
uint32_t TimerPeriodMs(const char* secondsText);

}  // namespace taskora
