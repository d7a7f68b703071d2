/*
 * Builds pen, brush and font values from stock numbers or font arguments. The results are plain
 * values, so each caller gets its own copy to change or keep.
 */
#include "platform/gdi.h"

#include <cmath>
#include <cstdlib>

namespace taskora {

Pen StockPen(StockObject which) {
    switch (which) {
    case WHITE_PEN: return {PS_SOLID, 1, kWhite};
    case NULL_PEN: return {PS_NULL, 1, kBlack};
    // BLACK_PEN lands here, as does a brush constant passed by mistake.
    default: return {PS_SOLID, 1, kBlack};
    }
}

Brush StockBrush(StockObject which) {
    switch (which) {
    case LTGRAY_BRUSH: return {BS_SOLID, kLightGrey};
    case GRAY_BRUSH: return {BS_SOLID, kGrey};
    case DKGRAY_BRUSH: return {BS_SOLID, kDarkGrey};
    case BLACK_BRUSH: return {BS_SOLID, kBlack};
    case NULL_BRUSH: return {BS_NULL, kBlack};
    default: return {BS_SOLID, kWhite};
    }
}

Font CreateFont(int height, int width, int escapement, int orientation, int weight, bool italic,
                bool underline, bool strikeOut, int charSet, int outPrecision, int clipPrecision,
                int quality, int pitchAndFamily, const std::string& face) {
    // The orientation is dropped along with the two precisions, since Font has no field for them.
    Font f;
    f.height = height;
    f.width = width;
    f.escapement = escapement;
    f.weight = weight;
    f.italic = italic;
    f.underline = underline;
    f.strikeOut = strikeOut;
    f.charSet = charSet;
    f.quality = quality;
    f.pitchAndFamily = pitchAndFamily;
    f.face = face.empty() ? "Arial" : face;
    return f;
}

Font ArialFont(int height, int weight) {
    Font f;
    f.height = height;
    // Uses the magnitude because height may be negative: 20 and -20 both give 7.64, rounded to 8.
    // Widening first keeps the lowest int from overflowing.
    f.width = static_cast<int>(std::lround(0.382 * std::llabs(static_cast<long long>(height))));
    f.weight = weight;
    f.face = "Arial";
    return f;
}

Font SystemFont() {
    Font f;
    f.height = 16;
    f.weight = FW_BOLD;
    f.face = "System";
    return f;
}

}  // namespace taskora
