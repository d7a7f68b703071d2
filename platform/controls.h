// The controls windows and dialogs are made of: push button, edit control, static text,
// group box, combo box, scroll bars, and the borderless pop-up. A control tells its parent
// through WM_COMMAND: the control's id in the low word of wParam, the notification
// (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE) in the high word, the control's handle in lParam.
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"

namespace taskora {

class PushButton : public Window {
public:
    PushButton();
    // Clicks the button as the user would (the parent gets BN_CLICKED).
    void click();
};

class EditControl : public Window {
public:
    explicit EditControl(bool multiLine = true);
    bool multiLine() const { return m_multiLine; }
    // The whole text (Latin-1, lines ended by CR LF in a multi-line control).
    std::string text() const;
    // Cut to the text limit, as everything that comes in is.
    void setText(const std::string& latin1Text);
    // The selection as character offsets; the caret is at end.
    void setSelection(int start, int end);
    void selection(int* start, int* end) const;
    // Replaces the selection (inserts at the caret when nothing is selected).
    void replaceSelection(const std::string& latin1Text);
    bool isModified() const;
    void setModified(bool modified);
    // The edit commands of the frame's Edit menu (CM_EDITUNDO ... CM_EDITCLEAR).
    bool editCommand(uint32_t command);
    // The most characters the control holds (EM_LIMITTEXT), counted as text() counts them
    // (a line break is two): typing stops at it, a paste or drop brings in what still fits,
    // and text set by the program, or held when the limit is set, is cut to it. 0 or less:
    // no limit (as at the start).
    void setTextLimit(int characters);
    int textLimit() const;

private:
    bool m_multiLine;
};

class StaticText : public Window {
public:
    StaticText();
};

class GroupBox : public Window {
public:
    GroupBox();
};

// A drop-down list to choose one line from.
class ComboBox : public Window {
public:
    ComboBox();
    void setItems(const std::vector<std::string>& latin1Items);
    std::vector<std::string> items() const;
    // The chosen position, -1 for none.
    int selection() const;
    void setSelection(int position);
};

// Scroll bars: the bars of a window made with WS_HSCROLL / WS_VSCROLL (SB_HORZ, SB_VERT)
// and scroll-bar controls (SB_CTL on the control's handle). Moving a bar sends WM_HSCROLL /
// WM_VSCROLL to the window (a control: to its parent) with the SB_* code in the low word of
// wParam, the thumb position in the high word and, from a control, its handle in lParam.
int SetScrollRange(WindowHandle window, int bar, int minimum, int maximum, bool redraw = true);
void GetScrollRange(WindowHandle window, int bar, int* minimum, int* maximum);
// Returns the previous position; the position is kept within the range.
int SetScrollPos(WindowHandle window, int bar, int position, bool redraw = true);
int GetScrollPos(WindowHandle window, int bar);
void ShowScrollBar(WindowHandle window, int bar, bool show);

class ScrollBarControl : public Window {
public:
    explicit ScrollBarControl(bool horizontal);
    bool horizontal() const { return m_horizontal; }

private:
    bool m_horizontal;
};

// Creates window as a borderless pop-up (WS_POPUP: no caption, border or system menu; the
// title is its name only) of width x height in the middle of the screen, above the
// program's windows, shown and with the focus. A choice list opened by a click drops the
// click's queued mouse messages itself (DiscardMouseMessages). 1 made, 0 not (as create()).
int CreateCentredPopup(Window& window, const std::string& title, int width, int height);

}  // namespace taskora
