/*
 * Limits layout numbers before they become integers for the device.
 */
#include "output/print/page_units.h"

#include <algorithm>
#include <cmath>

#include "output/print/chart_layout.h"

namespace taskora {

namespace {

constexpr double kFarthestPixel = 1e9;

}  // namespace

int ToPixel(double value) {
    // NaN would pass through the clamp, and converting it to int is undefined.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::trunc(std::clamp(value, -kFarthestPixel, kFarthestPixel)));
}

Font PageFont(double height, double cap, int weight) {
    // The cap is raised to at least 1 first, because std::clamp needs its lower bound not to
    // exceed the upper. With cap 20, a height of 50 or of infinity both give 20.
    const double top = std::isfinite(cap) ? std::clamp(cap, 1.0, kLargestFontPixels) : kLargestFontPixels;
    const double size = std::isfinite(height) ? std::clamp(height, 1.0, top) : top;
    const int pixels = static_cast<int>(size);
    return CreateFont(pixels, static_cast<int>(size * kChartFontWidthRatio), 0, 0, weight, false, false, false,
                      ANSI_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
}

}  // namespace taskora
