// The loader the in-memory pictures and the bitmap window share: a device-independent
// bitmap file read through the file layer and checked by the platform's reader before its
// rows are read, so a damaged file is refused without reading past it.
#pragma once

#include "platform/bitmap.h"

namespace taskora {

enum class BitmapLoad {
    kLoaded,
    kMissing,     // no such file, or it cannot be opened
    kNotLoaded,   // not a picture of this program's kinds (another header, true colour)
    kDamaged,     // cut short, impossible sizes or bit counts, a compression it cannot undo
};

// Reads the file (a Latin-1 path as definition files write it) into picture; picture is
// left as it was unless the result is kLoaded. A damaged file is logged (message 1025).
BitmapLoad LoadBitmapFile(const char* path, Bitmap& picture);

}  // namespace taskora
