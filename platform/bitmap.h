// A bitmap in memory: 32-bit pixels, row by row from the top. Windows' images, memory
// device contexts, loaded pictures and the test images of a window all use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace taskora {

class Bitmap {
public:
    Bitmap() = default;
    // A bitmap of the size filled with fill. A size below 1, or one beyond kMaxPixels
    // (a header read from a broken file), gives an empty bitmap.
    Bitmap(int width, int height, Color fill = kWhite);
    static constexpr long long kMaxPixels = 64LL * 1024 * 1024;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }

    // The pixel, or black for a point outside.
    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color color);

    // Rows of 0xFFRRGGBB words (the layout the platform draws into).
    uint32_t* bits() { return m_bits.data(); }
    const uint32_t* bits() const { return m_bits.data(); }

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_bits;
};

// Reads an XPM image text (the form the program's pictures are kept in). Colours are
// "#RRGGBB" or "None" (drawn white). Returns an empty bitmap for a text it cannot read.
Bitmap ParseXpm(const char* const* lines, int lineCount);

}  // namespace taskora
