// The Info window: the small window in the frame's corner that shows the current customer
// (identity code, first and last name) and keeps the identity line that list and form
// titles carry. It never keeps a record of its own: each paint reads CurrentRecord, which a
// freed record leaves null or re-pointed (shell/current_record.h), so the window cannot
// paint a record that is gone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace taskora {

struct Node;

// What the window shows of a record: the identity code on the first line, the first name
// on the second and the last name 5 pixels after it.
struct InfoLine {
    std::string text;  // Latin-1
    Point at;
};
struct InfoView {
    std::vector<InfoLine> lines;
};
// The view of record (null: nothing) in a font whose texts measure as textWidth says and
// whose lines are lineHeight apart; an item without a value shows as an empty text.
InfoView LayOutInfo(Node* record, int lineHeight, const std::function<int(const std::string&)>& textWidth);

class InfoWindow : public Window {
public:
    InfoWindow();

    void paint(DeviceContext& dc, const Rect& invalid) override;

private:
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onKeyDown(uint32_t key) override;
    bool onDestroy() override;
};

// Opens the window titled "Info" at (0, 0), 150 by 100, as an MDI child of frame. Its handle,
// or kNoWindow.
WindowHandle OpenInfoWindow(WindowHandle frame);

}  // namespace taskora
