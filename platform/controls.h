// Child controls: a push button and an edit control. They tell their parent through
// WM_COMMAND: the control's id in the low word of wParam, the notification (BN_CLICKED,
// EN_CHANGE) in the high word, the control's handle in lParam.
#pragma once

#include <string>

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

private:
    bool m_multiLine;
};

}  // namespace taskora
