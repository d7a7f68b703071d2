/*
 * Reads a number of seconds from text and yields a timer period that is always within the allowed
 * range.
 */
#include "shell/timer_period.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace taskora {

uint32_t TimerPeriodMs(const char* secondsText) {
    if (!secondsText) return kDefaultTimerPeriodMs;
    const char* begin = secondsText;
    while (*begin == ' ') ++begin;
    // from_chars accepts a minus but no plus, so "+2" needs its sign skipped here.
    if (*begin == '+') ++begin;
    const char* end = secondsText + std::strlen(secondsText);
    double seconds = 0;
    // from_chars does not follow the locale, so "0.05" reads the same under any desktop language.
    const auto [rest, error] = std::from_chars(begin, end, seconds);
    if (error != std::errc() || rest == begin || !std::isfinite(seconds)) return kDefaultTimerPeriodMs;
    const double ms = std::trunc(seconds * 1000.0);
    // The limits are compared as doubles, so "-3" (-3000) gives 100 and a huge value never reaches
    // the cast.
    if (ms < kShortestTimerPeriodMs) return kShortestTimerPeriodMs;
    if (ms > kLongestTimerPeriodMs) return kLongestTimerPeriodMs;
    return static_cast<uint32_t>(ms);
}

}  // namespace taskora
