// What the output part gives the shell: its built-in functions (the survey and NC entries),
// the picture hooks (the bitmap window, the body figures), the screen print and the windows
// of the output part; print pages and charts fill their hooks here as they come.
#pragma once

namespace taskora {

// Registers every topic's functions and hooks; a second call changes nothing.
void RegisterOutputFunctions();

}  // namespace taskora
