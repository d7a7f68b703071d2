// A picture held in memory and stretched onto any device context: the front and back body
// figures ("etuukko.bmp", "takaukko.bmp") that the pain-drawing areas and the print pages
// draw. The platform's bitmaps are device-independent, so loading needs no device context.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "platform/gdi.h"

namespace taskora {

class DeviceContext;

class BitmapPicture {
public:
    // With a path the file is loaded at once; the picture exists whether or not that
    // succeeded (an empty picture draws nothing).
    explicit BitmapPicture(const char* path = nullptr);

    // Loads a bitmap file (a Latin-1 path): 1, or 0 with any earlier picture kept. A missing
    // file is logged with message 1033, a damaged one with message 1025; a file of another
    // kind (an OS/2 header, true colour) is refused without a word.
    int load(const char* path);
    // Stretches the whole picture onto the rectangle with the raster operation; nothing
    // when no picture is loaded.
    void draw(DeviceContext& dc, int x, int y, int width, int height) const;

    bool loaded() const { return !m_bitmap.isEmpty(); }
    // Width and height in pixels as the file's header gave them (0 while nothing is loaded).
    int16_t width() const { return static_cast<int16_t>(m_bitmap.width()); }
    int16_t height() const { return static_cast<int16_t>(m_bitmap.height()); }
    uint32_t rasterOperation() const { return m_rop; }
    void setRasterOperation(uint32_t rop) { m_rop = rop; }
    const Bitmap& bitmap() const { return m_bitmap; }

private:
    Bitmap m_bitmap;
    uint32_t m_rop = SRCCOPY;
};

// The body figures' hooks: a picture loaded from file (empty when it did not load), and
// its release (yields null).
BitmapPicture* LoadPicture(const char* file);
BitmapPicture* ReleasePicture(BitmapPicture* picture);

}  // namespace taskora
