// A window that shows one bitmap file at its natural size, opened by a disposition entry
// with a "bitmapfile" key.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace taskora {

// The raster operation a bitmap window copies with: inverted on a two-colour display, so
// that a figure drawn black on white keeps its look there. A count of 0 or below (what a
// true-colour display may report) counts as many colours.
uint32_t BitmapRasterOperation(int displayColours);

class BitmapWindow : public Window {
public:
    // Loads file (a Latin-1 path; null: an empty window). A missing file leaves the window
    // empty without a word; a damaged one is logged.
    explicit BitmapWindow(const char* file);

    void paint(DeviceContext& dc, const Rect& invalid) override;
    void setupWindow() override;

    bool loaded() const { return !m_bitmap.isEmpty(); }
    const Bitmap& bitmap() const { return m_bitmap; }
    uint32_t rasterOperation() const { return m_rop; }

private:
    Bitmap m_bitmap;
    uint32_t m_rop = SRCCOPY;
};

// Opens the window titled title as an MDI child of frame, at (0, 0) and as large as the
// picture (0 x 0 when nothing loaded). Yields its handle, or kNoWindow.
WindowHandle OpenBitmapWindow(WindowHandle frame, const char* title, const char* file);

}  // namespace taskora
