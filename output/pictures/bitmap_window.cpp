/*
 * Shows one bitmap unscaled in its own window. The constructor loads the file, so OpenBitmapWindow
 * knows the size before it creates the window; setupWindow then picks the raster operation from
 * the display's colour count.
 */
#include "output/pictures/bitmap_window.h"

#include "output/pictures/bitmap_file.h"
#include "platform/dc.h"

namespace taskora {

namespace {

WindowClass bitmapClass() {
    WindowClass c;
    c.name = "BitmapWindow";
    c.icon = "ICON_1";
    return c;
}

}  // namespace

uint32_t BitmapRasterOperation(int displayColours) {
    // A count of 2 gives NOTSRCCOPY; 16 and -1 both give SRCCOPY.
    return displayColours > 0 && displayColours <= 2 ? NOTSRCCOPY : SRCCOPY;
}

BitmapWindow::BitmapWindow(const char* file) : Window(bitmapClass()) {
    if (file) (void)LoadBitmapFile(file, m_bitmap);
}

void BitmapWindow::setupWindow() {
    if (auto dc = GetDC(hwnd())) m_rop = BitmapRasterOperation(dc->GetDeviceCaps(NUMCOLORS));
}

void BitmapWindow::paint(DeviceContext& dc, const Rect&) {
    if (!loaded() || IsIconic(hwnd())) return;
    dc.DrawBitmap(0, 0, m_bitmap, m_rop);
}

WindowHandle OpenBitmapWindow(WindowHandle frame, const char* title, const char* file) {
    auto* window = new BitmapWindow(file);
    if (!window->create(WindowFromHandle(frame), title ? title : "", 0, 0, window->bitmap().width(),
                        window->bitmap().height())) {
        // No window was made, so the object is deleted here.
        delete window;
        return kNoWindow;
    }
    return window->hwnd();
}

}  // namespace taskora
