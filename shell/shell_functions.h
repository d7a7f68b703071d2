// The built-in functions whose work lies in the shell itself: "lopetus", "poista valinta",
// "laajennus", "F1Help" and "ASCII".
#pragma once

namespace taskora {

// Enters them in the table of built-in functions; a second call changes nothing.
void RegisterShellFunctions();

}  // namespace taskora
