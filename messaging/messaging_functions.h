// What the messaging part gives the shell: the timer's server step and message pick, the
// questions to the servers, and its built-in functions (backups, floppy moves, requests,
// sending a record, "yhdistele").
#pragma once

namespace taskora {

// Fills the shell's hooks of this part and registers its built-in functions; a second
// call changes nothing.
void RegisterMessagingFunctions();

}  // namespace taskora
