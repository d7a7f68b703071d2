// What the print pages give the shell: the print page window of "tuloste" and
// "ryhmätuloste" entries and the frame's page commands.
#pragma once

namespace taskora {

// Fills the shell's print page hook; a second call changes nothing.
void RegisterPrintPageHooks();

}  // namespace taskora
