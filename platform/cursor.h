// The mouse cursor: the hourglass shown over a long action, as a scope that puts the
// previous cursor back.
#pragma once

namespace taskora {

class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

// How many hourglass scopes are open (0: the windows' own cursors show).
int HourglassDepth();

}  // namespace taskora
