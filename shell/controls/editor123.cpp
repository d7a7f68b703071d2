/*
 * Opens a window in which a field's text is edited in a larger control, with the field's label
 * above it. The text is copied out of the field in setupWindow() and goes back only through OK;
 * both buttons close the window. The field and the control are kept as handles and looked up at
 * each use, because the field may be gone before the editor is.
 */
#include "shell/controls/editor123.h"

#include <algorithm>
#include <cmath>

#include "platform/controls.h"
#include "platform/dc.h"
#include "shell/controls/edit_field.h"
#include "shell/controls/my_edit_window.h"

namespace taskora {
namespace {

constexpr int kEditId = 101;
constexpr int kMargin = 10, kEditTop = 60, kLabelLeft = 150, kLabelHeight = 60;
// The platform draws fonts up to this height.
constexpr double kLargestFontPixels = 4000;

}  // namespace

int EditorLabelHeight(double textSizeMm, double pixelsPerMm) {
    // Also keeps NaN away from the clamp, whose upper bound in turn keeps the conversion to int in
    // range. 5 mm at 2.5 pixels per mm gives 12.
    if (!std::isfinite(textSizeMm) || textSizeMm <= 0) textSizeMm = 5;
    return static_cast<int>(std::clamp(textSizeMm * pixelsPerMm, 1.0, kLargestFontPixels));
}

std::string EditorLabel(const std::string& first, const std::string& second) {
    if (!first.empty()) return first;
    if (!second.empty()) return second;
    return "Tuntematon teksti";
}

Editor123::Editor123(WindowHandle field) : Window(ClassNamed("Editor123")), m_field(field) {}

// The cast also yields null when the handle leads to another kind of window, so callers must test
// the result.
MyEditWindow* Editor123::linkedField() const { return dynamic_cast<MyEditWindow*>(WindowFromHandle(m_field)); }

void Editor123::setupWindow() {
    m_ok = makeControl(new PushButton, "OK", {10, 10, 70, 50}, kEditorOk);
    m_cancel = makeControl(new PushButton, "CANCEL", {80, 10, 140, 50}, kEditorCancel);
    const Rect client = GetClientRect(hwnd());
    auto* edit = new EditControl(true);
    m_edit = makeControl(edit, "", {kMargin, kEditTop, client.width() - kMargin, client.height() - kMargin}, kEditId);
    // On failure makeControl() has already deleted the control, so edit must not be used beyond
    // this point.
    if (m_edit == kNoWindow) return;
    const MyEditWindow* field = linkedField();
    const std::string text = field ? field->text() : std::string();
    // The limit grows with the text, so a field value of 3000 characters can be edited whole,
    // though typing in the field stops at 1023.
    edit->setTextLimit(std::max<int>(static_cast<int>(kFieldTextLimit), static_cast<int>(text.size())));
    edit->setText(text);
    SetFocus(m_edit);
}

// Takes over the new control: if its window cannot be made, the object is deleted here and the
// caller's pointer is dead.
WindowHandle Editor123::makeControl(Window* control, const std::string& text, const Rect& place, int id) {
    if (control->create(this, text, place.left, place.top, place.width(), place.height(), SW_SHOW, 0, id))
        return control->hwnd();
    delete control;
    return kNoWindow;
}

EditControl* Editor123::editControl() const { return dynamic_cast<EditControl*>(WindowFromHandle(m_edit)); }

bool Editor123::onSize(uintptr_t, Size client) {
    // Keeps the margins setupWindow() gave: a client of 400 by 300 leaves the control 380 by 230.
    // The test covers a size message that comes while there is no control.
    if (IsWindow(m_edit)) MoveWindow(m_edit, kMargin, kEditTop, client.cx - 2 * kMargin, client.cy - kEditTop - kMargin);
    return true;
}

bool Editor123::onFocusGained() {
    if (IsWindow(m_edit)) SetFocus(m_edit);
    return true;
}

void Editor123::paint(DeviceContext& dc, const Rect&) {
    const Rect client = GetClientRect(hwnd());
    // The label stands right of the buttons, which end at 140, and above the text; a client
    // without room there gets none.
    if (client.height() <= kLabelHeight || client.width() <= kLabelLeft) return;
    const MyEditWindow* field = linkedField();
    const int vertSize = dc.GetDeviceCaps(VERTSIZE);
    const double pixelsPerMm = vertSize > 0 ? double(dc.GetDeviceCaps(VERTRES)) / vertSize : 2.5;
    dc.SelectFont(ArialFont(EditorLabelHeight(field ? field->textSize() : 5, pixelsPerMm), FW_NORMAL));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    Rect box{kLabelLeft, 0, client.right, kLabelHeight};
    dc.DrawText(field ? EditorLabel(field->firstLabel(), field->secondLabel()) : EditorLabel({}, {}), box,
                DT_WORDBREAK | DT_CENTER);
}

void Editor123::copyBack() {
    MyEditWindow* field = linkedField();
    const EditControl* edit = editControl();
    if (field && edit) field->setText(edit->text());
}

bool Editor123::onControlNotify(int id, uint16_t code, WindowHandle) {
    if (code != BN_CLICKED || (id != kEditorOk && id != kEditorCancel)) return false;
    // The text is read from the child control, so it must be copied before the window closes.
    if (id == kEditorOk) copyBack();
    CloseWindow(hwnd());
    return true;
}

WindowHandle OpenLongTextEditor(Window* frame, const std::string& title, WindowHandle field) {
    if (!dynamic_cast<MyEditWindow*>(WindowFromHandle(field))) return kNoWindow;
    auto* editor = new Editor123(field);
    // Until create() succeeds the object belongs to this function, which deletes it on failure.
    if (!editor->create(frame, title)) {
        delete editor;
        return kNoWindow;
    }
    return editor->hwnd();
}

}  // namespace taskora
