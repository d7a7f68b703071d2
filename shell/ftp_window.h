// The status window of the "ftp" start mode: green, six frames and the running text.
#pragma once

#include "platform/window.h"

namespace taskora {

class FtpWindow : public Window {
public:
    FtpWindow();
    void paint(DeviceContext& dc, const Rect& invalid) override;
};

// Opens it maximised, with an empty title, as an MDI child of frame.
FtpWindow* OpenFtpWindow(Window* frame);

}  // namespace taskora
