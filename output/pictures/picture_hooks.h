// What the pictures give the shell: the bitmap window of "bitmapfile" entries and the body
// figures start-up loads.
#pragma once

namespace taskora {

// Fills the shell's picture hooks; a second call changes nothing.
void RegisterPictureHooks();

}  // namespace taskora
