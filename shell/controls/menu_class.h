// The pop-up choice list: a borderless light-grey window centred on the screen that shows a
// ChoiceList, scrolls it with arrows when it is longer than the screen, follows the pointer
// or the keys, and reports at most one choice to the window that asked for it, then closes.
// Headings cannot be chosen; F1 shows the item's additional information from "lisäinfo".
// Taps on a touch screen choose as clicks do.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"
#include "shell/controls/choice_list.h"

namespace taskora {

// The choice, sent to the window that asked: wParam the position from 1, lParam the value
// it gave.
constexpr uint32_t kChoiceMade = WM_USER + 8;

class MenuClass : public Window {
public:
    MenuClass(WindowHandle notify, uint32_t value, ChoiceList list);

    void paint(DeviceContext& dc, const Rect& invalid) override;

    const ChoiceList& list() const { return m_list; }
    const ChoiceNavigation& navigation() const { return m_navigation; }
    // The last layout painted (tests read it).
    const ChoiceLayout& lastLayout() const { return m_layout; }

private:
    friend WindowHandle OpenChoiceList(const std::string&, WindowHandle, uint32_t, ChoiceList);
    bool onKeyDown(uint32_t key) override;
    bool onMouseMove(Point at, MouseKeys keys) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onMouseUp(MouseButton button, Point at, MouseKeys keys) override;
    Size clientSize() const;
    void apply(const ChoiceEffect& effect);
    void moveHighlight(int from, int to);
    void invertRow(DeviceContext& dc, int position);
    void choose();
    void close();
    void showInfo();

    WindowHandle m_notify;
    uint32_t m_value;
    ChoiceList m_list;
    ChoiceNavigation m_navigation;
    ChoiceLayout m_layout;
    WindowHandle m_focusBefore = kNoWindow;
    bool m_done = false;
};

// Opens the list titled title; the choice goes to notify with value. The list's window, or
// kNoWindow when it could not be made.
WindowHandle OpenChoiceList(const std::string& title, WindowHandle notify, uint32_t value, ChoiceList list);

}  // namespace taskora
