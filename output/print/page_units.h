// Page units and device pixels: the conversions every drawing of a page and a chart makes,
// and the font they draw with. A layout can ask for any number; these keep the result a
// pixel position or a font height the device can take.
#pragma once

#include "platform/gdi.h"

namespace taskora {

// Windows kept font heights in 16 bits.
inline constexpr double kLargestFontPixels = 32767;

// A device coordinate: truncated toward zero, held within a billion pixels either way; not
// a number gives 0.
int ToPixel(double value);

// The font of page and chart text: Arial of height pixels (truncated; held within 1 and
// cap, and within kLargestFontPixels), width 0.382 x height, proof quality, variable pitch,
// Swiss family. A height that is no finite number takes cap.
Font PageFont(double height, double cap = kLargestFontPixels, int weight = FW_NORMAL);

}  // namespace taskora
