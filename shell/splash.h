// The start-up logo, drawn straight onto the screen during start-up (and by the installer
// window in its own client area).
#pragma once

#include "platform/geometry.h"

namespace taskora {

class DeviceContext;

// The logo at level 0, 1 or 2 with its 12-cell grid at origin.
void DrawLogo(DeviceContext& dc, int level, Point origin, Size cell);

// The three small logos at (20, 20), the large one centred on the screen and, when text is
// given, the text word-wrapped and centred inside it (Arial 36, weight 900).
void ShowSplash(const char* latin1Text);
// The same onto a given context of a screen of that size (tests).
void DrawSplash(DeviceContext& dc, Size screen, const char* latin1Text);

}  // namespace taskora
