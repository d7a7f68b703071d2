#include "output/pictures/picture_hooks.h"

#include "output/pictures/bitmap_picture.h"
#include "output/pictures/bitmap_window.h"
#include "shell/shell_hooks.h"

namespace taskora {

void RegisterPictureHooks() {
    ShellHooks().bitmapWindow = &OpenBitmapWindow;
    ShellHooks().loadPicture = &LoadPicture;
    ShellHooks().releasePicture = &ReleasePicture;
}

}  // namespace taskora
