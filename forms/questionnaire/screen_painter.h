// Replays a questionnaire screen's drawing steps on a device context (the window, or a
// printer's page): the areas' font, pens and the body figures.
#pragma once

#include <vector>

#include "forms/questionnaire/screen_layout.h"
#include "platform/gdi.h"

namespace taskora {

class DeviceContext;

// The areas' font: Arial of that height, width 0.382 x height, weight 400, proof quality,
// variable pitch, Swiss family.
Font AreaFont(int height);

// Text widths in the areas' font on dc.
AreaTextWidth TextWidthOn(DeviceContext& dc);

void ReplaySteps(DeviceContext& dc, const std::vector<DrawStep>& steps);

}  // namespace taskora
