// What the data-entry part gives the shell: the make-current rule's detail files, the
// group summaries and their choice list, the calendar window, and its built-in functions.
#pragma once

namespace taskora {

// Fills the shell's hooks of this part and registers its built-in functions; a second
// call changes nothing.
void RegisterFormsFunctions();

}  // namespace taskora
