// Pictures of the program's resources by name (case-insensitive), and its string table.
#pragma once

#include <string>

#include "platform/bitmap.h"

namespace taskora {

// The bitmap resource ("BITMAP_2"); an empty bitmap when there is none.
Bitmap LoadBitmap(const std::string& name);
// The icon resource ("ICON_1" ... "ICON_9"); empty when there is none.
Bitmap LoadIcon(const std::string& name);
// The cursor resource's picture and hot spot; empty when there is none.
Bitmap LoadCursorPicture(const std::string& name, int* hotX = nullptr, int* hotY = nullptr);

// The string resource of that number (the printing texts 32512 ...); empty when none.
std::string LoadString(int id);

}  // namespace taskora
