// What the output part gives the shell: its built-in functions (the survey and NC entries)
// and the picture hooks (the bitmap window, the body figures); print pages and charts fill
// their hooks here as they come.
#pragma once

namespace taskora {

// Registers every topic's functions and hooks; a second call changes nothing.
void RegisterOutputFunctions();

}  // namespace taskora
