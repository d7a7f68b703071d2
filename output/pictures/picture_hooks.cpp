/*
 * Points the shell's picture hooks at the bitmap window and the BitmapPicture functions.
 */
#include "output/pictures/picture_hooks.h"

#include "output/pictures/bitmap_picture.h"
#include "output/pictures/bitmap_window.h"
#include "shell/shell_hooks.h"

namespace taskora {

void RegisterPictureHooks() {
    ShellHooks().bitmapWindow = &OpenBitmapWindow;
    ShellHooks().loadPicture = &LoadPicture;
    ShellHooks().releasePicture = &ReleasePicture;
    // Drawing is a method, so a lambda adapts it; a null picture draws nothing.
    ShellHooks().drawPicture = [](const BitmapPicture* picture, DeviceContext& dc, int x, int y, int width, int height) {
        if (picture) picture->draw(dc, x, y, width, height);
    };
}

}  // namespace taskora
