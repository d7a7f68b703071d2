// Window handles: small numbers that stay unique for the run, so that a handle kept after
// its window closed is recognised as dead (IsWindow) instead of reaching another window.
// The number is all the core keeps of a window (AppContext); the platform owns the windows.
#pragma once

#include <cstdint>

namespace taskora {

using WindowHandle = uint32_t;  // 0 is no window
constexpr WindowHandle kNoWindow = 0;

}  // namespace taskora
