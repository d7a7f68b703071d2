#include "platform/bitmap.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace taskora {
namespace {

uint32_t toWord(Color c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
Color fromWord(uint32_t w) { return RGB((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF); }

}  // namespace

Bitmap::Bitmap(int width, int height, Color fill) {
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels) return;
    m_width = width;
    m_height = height;
    m_bits.assign(static_cast<size_t>(width) * height, toWord(fill));
}

Color Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return kBlack;
    return fromWord(m_bits[static_cast<size_t>(y) * m_width + x]);
}

void Bitmap::setPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_bits[static_cast<size_t>(y) * m_width + x] = toWord(color);
}

Bitmap ParseXpm(const char* const* lines, int lineCount) {
    if (!lines || lineCount < 1 || !lines[0]) return {};
    int width = 0, height = 0, colours = 0, perPixel = 0;
    if (std::sscanf(lines[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4) return {};
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || colours <= 0 || perPixel < 1 ||
        perPixel > 4 || lineCount < 1 + colours + height)
        return {};
    std::map<std::string, Color> palette;
    for (int i = 0; i < colours; ++i) {
        const char* line = lines[1 + i];
        if (!line || std::strlen(line) < static_cast<size_t>(perPixel)) return {};
        std::string key(line, perPixel);
        const char* c = std::strstr(line + perPixel, "c ");
        if (!c) return {};
        c += 2;
        while (*c == ' ') ++c;
        unsigned r = 255, g = 255, b = 255;
        if (*c == '#') {
            if (std::sscanf(c + 1, "%2x%2x%2x", &r, &g, &b) != 3) return {};
        }  // "None" and names other than #RRGGBB stay white
        palette[key] = RGB(r, g, b);
    }
    Bitmap out(width, height);
    for (int y = 0; y < height; ++y) {
        const char* row = lines[1 + colours + y];
        if (!row || std::strlen(row) < static_cast<size_t>(width * perPixel)) return {};
        for (int x = 0; x < width; ++x) {
            auto it = palette.find(std::string(row + x * perPixel, perPixel));
            if (it == palette.end()) return {};
            out.setPixel(x, y, it->second);
        }
    }
    return out;
}

}  // namespace taskora
