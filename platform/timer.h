// Timers. A window-less timer calls its procedure from the message loop, also while a
// modal box waits, so a procedure that opens a box can be entered again by the next tick;
// the program guards against that itself. At most 32 timers exist at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/window_handle.h"

namespace taskora {

// The TIMERPROC signature: window (0), WM_TIMER, timer id, tick count.
using TimerProc = std::function<void(WindowHandle, uint32_t, uintptr_t, uint32_t)>;

// Starts a periodic timer of elapseMs milliseconds (at least 1). With a procedure it is
// called on every tick; without one WM_TIMER is posted to window with the id. Returns the
// timer id (window-less timers get a fresh one), or 0 when no timer could be made.
uintptr_t SetTimer(WindowHandle window, uintptr_t id, uint32_t elapseMs, TimerProc proc = {});
// Stops the timer; 1 done, 0 no such timer.
int KillTimer(WindowHandle window, uintptr_t id);

}  // namespace taskora
