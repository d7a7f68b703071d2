/*
 * Holds one process-wide fault state, shared by the calls that arm and clear it and by the poll
 * that the file layer makes before a system call; only polls of a chosen kind move the countdown.
 */
#include "core/file_layer_fault.h"

namespace taskora {

namespace {
struct Fault {
    int countdown = 0;  // 0: disarmed
    unsigned kinds = 0;
    bool sticky = false;
    bool fired = false;
};
Fault& fault() {
    static Fault state;
    return state;
}
}  // namespace

void SetFileFault(int countdown, unsigned kinds, bool sticky) {
    fault() = Fault{countdown > 0 ? countdown : 0, kinds, sticky, false};
}

void ClearFileFault() { fault() = Fault{}; }

int FileFaultFires(FileFaultKind kind) {
    Fault& f = fault();
    if (f.countdown == 0 || !(f.kinds & kind)) return 0;
    if (f.fired) return f.sticky ? 1 : 0;
    // With countdown 3, two matching calls pass and the third fires.
    if (--f.countdown > 0) return 0;
    f.countdown = 1;  // stays armed so that a sticky fault keeps failing
    f.fired = true;
    return 1;
}

}  // namespace taskora
