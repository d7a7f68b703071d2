// The program's coloured two-line push button: its colour comes from its id, a press
// inverts it and the inversion follows the pointer while the button is held; the parent
// hears WM_USER+6 with the id only when the click ends on the button. A tap on a touch
// screen is a click.
#pragma once

#include <string>

#include "platform/window.h"

namespace taskora {

// What a button sends its parent when clicked (wParam: its id, lParam 0).
constexpr uint32_t kButtonClicked = WM_USER + 6;
// The longest line a button shows.
constexpr size_t kButtonLineLength = 20;

// The colour of a button by its id (the key buttons of lists and query forms); light grey
// for an id no form uses.
Color ButtonColour(int id);

// The press of a button as plain state: down, moves and up say whether the inversion
// flips and whether the click counts.
class ButtonPress {
public:
    // A button goes down: true when the button is to be inverted.
    bool down();
    // The pointer moves while held: true when the inversion flips (it left or came back).
    bool move(bool inside);
    // The button comes up: true when the click ends on the button (the inversion is then
    // removed and the parent told).
    bool up();
    bool pressed() const { return m_pressed; }
    bool captured() const { return m_captured; }

private:
    bool m_pressed = false;
    bool m_captured = false;
};

class NappiWindow : public Window {
public:
    // Lines beyond 20 characters are cut to 20.
    NappiWindow(int id, const std::string& firstLine, const std::string& secondLine);

    // Makes the button a child of parent with its id. 1 made.
    int place(Window* parent, int x, int y, int width, int height);

    int id() const { return m_id; }
    const std::string& firstLine() const { return m_first; }
    const std::string& secondLine() const { return m_second; }
    const ButtonPress& press() const { return m_press; }

    void paint(DeviceContext& dc, const Rect& invalid) override;

private:
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onMouseMove(Point at, MouseKeys keys) override;
    bool onMouseUp(MouseButton button, Point at, MouseKeys keys) override;
    void invert();

    int m_id;
    std::string m_first;
    std::string m_second;
    ButtonPress m_press;
};

}  // namespace taskora
