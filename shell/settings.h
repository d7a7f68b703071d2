// The running application's settings: keys of the first `sovellus` block whose "running"
// is "YES" (exactly), read by name or by name number, on demand and never cached.
#pragma once

#include <cstdint>

namespace taskora {

struct Node;
struct Atom;

// The running application block, or null (no Mole "sovellus": message 32074 is logged).
Atom* RunningApplication(bool logMissingMole = true);

// The value of the running block's key of that name (Latin-1), or null. Logs 32074 when
// there is no Mole "sovellus", and message 1059 followed directly by the name when the key
// is missing; a missing running block is silent.
const char* GetSetting(const char* name);
// By name number; logs only 32074.
const char* GetSettingByNumber(uint32_t number);
// The Atom of the numbered key, or null, without logging (for rewriting a setting).
Atom* FindSettingAtom(uint32_t number);

// Whether the name table gives the numbers the code relies on: 2 "teksti", 7 "fontsize"
// and 35-42 the help-document keys. When not, each wrong number is logged and 0 is yielded.
int CheckNameNumbers();

// Whether the timer may run the server step: only when the name numbers were right at
// start-up, so that a wrongly ordered environ cannot make the server act on a directory
// named by the wrong setting. Set by the start-up.
bool ServerStepAllowed();
void SetServerStepAllowed(bool allowed);

}  // namespace taskora
