// The long-text editor: an MDI child that edits one input field's text in a multi-line
// edit control below its OK (102) and CANCEL (103) buttons, with the field's label drawn
// beside them. OK copies the text back into the field and closes; CANCEL only closes. The
// edit control holds at most what a field takes (1,023 characters, a line break counting
// two), or the field's whole text when that is already longer, so nothing is cut.
#pragma once

#include <string>

#include "platform/window.h"

namespace taskora {

class EditControl;
class MyEditWindow;

constexpr int kEditorOk = 102, kEditorCancel = 103;

// The label's font height in pixels: the field's text size in millimetres on a screen of
// that many pixels per millimetre (a size that is no size is 5 mm).
int EditorLabelHeight(double textSizeMm, double pixelsPerMm);
// The label: the field's first label, else its second, else "Tuntematon teksti".
std::string EditorLabel(const std::string& first, const std::string& second);

class Editor123 : public Window {
public:
    explicit Editor123(WindowHandle field);

    void setupWindow() override;
    void paint(DeviceContext& dc, const Rect& invalid) override;

    // The edit control; null when it could not be made or is gone.
    EditControl* editControl() const;
    // The OK or CANCEL button (kNoWindow for another id).
    WindowHandle button(int id) const { return id == kEditorOk ? m_ok : id == kEditorCancel ? m_cancel : kNoWindow; }
    WindowHandle field() const { return m_field; }

private:
    bool onSize(uintptr_t kind, Size client) override;
    bool onControlNotify(int id, uint16_t code, WindowHandle control) override;
    bool onFocusGained() override;
    // Creates control as this window's child; its handle, kNoWindow (and control deleted)
    // when it could not be made.
    WindowHandle makeControl(Window* control, const std::string& text, const Rect& place, int id);
    MyEditWindow* linkedField() const;
    void copyBack();

    WindowHandle m_field;
    WindowHandle m_ok = kNoWindow;
    WindowHandle m_cancel = kNoWindow;
    WindowHandle m_edit = kNoWindow;
};

// Opens the editor titled title as an MDI child of frame on the field. Its window, or
// kNoWindow when the field is gone or the window could not be made.
WindowHandle OpenLongTextEditor(Window* frame, const std::string& title, WindowHandle field);

}  // namespace taskora
