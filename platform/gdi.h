// Pens, brushes and fonts as values, with the stock objects and the GDI constants the
// drawing code uses. A device context selects them; nothing needs releasing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/geometry.h"

namespace taskora {

// Pen styles.
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4,
              PS_NULL = 5, PS_INSIDEFRAME = 6;

struct Pen {
    int style = PS_SOLID;
    int width = 1;  // 0 and 1 both mean one pixel
    Color color = kBlack;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// Point types of PolyDraw.
constexpr uint8_t PT_LINETO = 2, PT_MOVETO = 6;

constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1;

struct Brush {
    int style = BS_SOLID;
    Color color = kWhite;
    friend bool operator==(const Brush&, const Brush&) = default;
};

// Stock objects.
enum StockObject {
    WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
    NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
};
Pen StockPen(StockObject which);
Brush StockBrush(StockObject which);
inline Pen CreatePen(int style, int width, Color color) { return {style, width, color}; }
inline Brush CreateSolidBrush(Color color) { return {BS_SOLID, color}; }

// Font weights, qualities and pitches.
constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
              FW_SEMIBOLD = 600, FW_BOLD = 700, FW_EXTRABOLD = 800, FW_HEAVY = 900;
constexpr int DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2;
constexpr int DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
constexpr int FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30;
constexpr int ANSI_CHARSET = 0, DEFAULT_CHARSET = 1;

// A logical font. height > 0 is the character cell height in pixels, < 0 the character
// height without internal leading, 0 a default size; width is the average character width
// (0: the face's own proportions). The platform stretches the face so that the measured
// average width matches a requested width. "Arial" is drawn with a metric twin. Heights
// are limited to 4000 pixels.
struct Font {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = ANSI_CHARSET;
    int quality = DEFAULT_QUALITY;
    int pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    std::string face = "Arial";
    friend bool operator==(const Font&, const Font&) = default;
};

// CreateFont with the arguments the program passes (the precision arguments are accepted
// and have no effect).
Font CreateFont(int height, int width, int escapement, int orientation, int weight, bool italic,
                bool underline, bool strikeOut, int charSet, int outPrecision, int clipPrecision,
                int quality, int pitchAndFamily, const std::string& face);

// The program's own font: Arial of the given height and weight, width 0.382 x height.
Font ArialFont(int height, int weight = FW_NORMAL);

// The system font a device context starts with.
Font SystemFont();

// Raster operations of lines and fills (SetROP2).
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
              R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9,
              R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12, R2_COPYPEN = 13,
              R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;

// Raster operations of block transfers.
constexpr uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                   SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
                   NOTSRCERASE = 0x001100A6, MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021,
                   PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042,
                   WHITENESS = 0x00FF0062;

// Background modes.
constexpr int TRANSPARENT = 1, OPAQUE = 2;

// Text alignment (SetTextAlign): across, and down to the top, the baseline or the bottom.
constexpr uint32_t TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8,
                   TA_BASELINE = 24;

// What a clip is after a clip call.
constexpr int NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;

// Polygon fill modes.
constexpr int ALTERNATE = 1, WINDING = 2;

// Stretch modes (accepted; the platform always interpolates as COLORONCOLOR does).
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3;

// DrawText formats.
constexpr uint32_t DT_TOP = 0x0000, DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_RIGHT = 0x0002,
                   DT_VCENTER = 0x0004, DT_BOTTOM = 0x0008, DT_WORDBREAK = 0x0010,
                   DT_SINGLELINE = 0x0020, DT_EXPANDTABS = 0x0040, DT_NOCLIP = 0x0100,
                   DT_CALCRECT = 0x0400, DT_NOPREFIX = 0x0800;

// Device capabilities (GetDeviceCaps).
constexpr int DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8,
              VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38,
              LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104;
constexpr int DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 0x0001, RC_BANDING = 0x0002, RC_SCALING = 0x0004,
              RC_BITMAP64 = 0x0008, RC_DI_BITMAP = 0x0080, RC_PALETTE = 0x0100,
              RC_STRETCHBLT = 0x0800, RC_STRETCHDIB = 0x2000;

struct TextMetrics {
    int tmHeight = 0;            // ascent + descent
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;   // part of tmHeight above the capitals' accents
    int tmExternalLeading = 0;   // space the font suggests between rows
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
};

}  // namespace taskora
