// The display as the device contexts see it.
#pragma once

#include <QImage>

namespace taskora {

// GetDeviceCaps of the display.
int DisplayCaps(int index);
// The picture the screen context draws into (the start-up logo), screen-sized.
QImage& ScreenImage();
// Shows what was drawn on the screen context in rect over the desktop (not headless).
void ScreenChanged(const QRect& rect);
// The desktop repaints itself: what the screen context drew goes away.
void InvalidateDesktop();

}  // namespace taskora
