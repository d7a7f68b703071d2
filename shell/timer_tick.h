// The program's periodic work, run from its window-less timer: the server step or the
// transmit poll while the link is active, and the modem's sending or wake-up call. A tick
// that arrives while another still runs (a message box of the first is open) only beeps.
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

namespace taskora {

// The timer's procedure (window, message, timer id and time are not read).
void TIMERPROC(WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time);

// The transmit poll: of the request directory's files named as the message writers name
// them, the one addressed to user that goes first is locked with "FTP\n" and handed to
// RunBatchTransfer. When no transfer starts the lock is removed again, so the request is
// offered on the next poll. Yields 1 when a transfer was started.
int TransmitPoll(const char* user, const char* directory);

}  // namespace taskora
