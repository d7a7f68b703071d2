// The display as the device contexts see it.
#pragma once

#include <QImage>

namespace taskora {

// GetDeviceCaps of the display.
int DisplayCaps(int index);
// The picture the screen context draws into (the start-up logo), screen-sized.
QImage& ScreenImage();

}  // namespace taskora
