/*
 * Builds a top-level window from a dialog template and, for a modal one, waits for its answer. The
 * window is sized from dialog units and centred over its owner, and its controls are made from the
 * template's items. Button clicks and Escape both end in onCommand, where IDOK and IDCANCEL lead
 * to endDialog. That stores the result through a pointer to a local of runModal, then destroys the
 * window.
 */
#include "platform/dialog.h"

#include <functional>

#include "core/native_path.h"
#include "platform/message_box.h"
#include "platform/resource_table.h"

namespace taskora {

// The wait of a modal dialog over owner (qt/modal_loop.cpp): returns once dialog is gone;
// answerUnattended stands in for a user where there is none.
void RunModalLoop(WindowHandle dialog, WindowHandle owner, const std::function<void()>& answerUnattended);

const DialogTemplate* FindDialogTemplate(const std::string& name) {
    for (const auto& d : ProgramResources().dialogs)
        if (SameNameIgnoringCase(d.name, name)) return &d;
    return nullptr;
}

Point DialogUnitsToPixels(int x, int y) {
    // The dialog base units of the system font: 7 pixels across, 15 down.
    constexpr int kBaseX = 7, kBaseY = 15;
    // Multiplying before dividing keeps the fraction until the end: 50 x 14 units give 350 / 4 =
    // 87 and 210 / 8 = 26 pixels, rounded down.
    return {x * kBaseX / 4, y * kBaseY / 8};
}

DialogWindow::DialogWindow(const DialogTemplate& t)
    : Window([&] {
          WindowClass c = ClassNamed("Dialog");
          c.background = kLightGrey;
          return c;
      }()),
      m_template(t) {}

int DialogWindow::open(WindowHandle owner) {
    Point size = DialogUnitsToPixels(m_template.width, m_template.height);
    Rect at = owner ? GetWindowRect(owner) : Rect{0, 0, 0, 0};
    // A dialog larger than its owner starts at the owner's corner instead of left of or above it;
    // without an owner this gives 0, 0.
    int x = at.left + std::max(0, (at.width() - size.x) / 2);
    int y = at.top + std::max(0, (at.height() - size.y) / 2);
    return create(nullptr, m_template.caption, x, y, size.x, size.y, SW_SHOWNORMAL);
}

int DialogWindow::runModal(WindowHandle owner) {
    // IDCANCEL stands unless endDialog overwrites it.
    int result = 2;
    m_modalResult = &result;
    if (!open(owner)) {
        if (!hwnd()) delete this;  // never made, so the platform does not delete it
        return -1;
    }
    // Without a default button the unattended answer is cancel; with several, the last one counts.
    int defaultId = 2;
    for (const DialogItem& d : m_template.items)
        if (d.kind == DialogItem::DefaultButton) defaultId = d.id;
    WindowHandle self = hwnd();
    // Captures the handle, not this, so a dialog already gone is looked up as null and left alone.
    RunModalLoop(self, owner, [self, defaultId] {
        if (auto* d = dynamic_cast<DialogWindow*>(WindowFromHandle(self))) d->onCommand(defaultId);
    });
    return result;  // the object may be gone by now
}

void DialogWindow::endDialog(int result) {
    if (!IsWindow(hwnd())) return;
    // Must come before DestroyWindow, after which the object may no longer exist.
    if (m_modalResult) *m_modalResult = result;
    DestroyWindow(hwnd());
}

void DialogWindow::setupWindow() {
    for (const DialogItem& d : m_template.items) {
        Window* control = nullptr;
        switch (d.kind) {
        case DialogItem::Button:
        case DialogItem::DefaultButton: control = new PushButton; break;
        case DialogItem::ComboBox: control = new ComboBox; break;
        case DialogItem::GroupBox: control = new GroupBox; break;
        default: control = new StaticText; break;
        }
        Point p = DialogUnitsToPixels(d.x, d.y);
        Point s = DialogUnitsToPixels(d.width, d.height);
        // A control that cannot be created is dropped and the dialog goes on without it, so item()
        // returns null for its id.
        if (!control->create(this, d.text, p.x, p.y, s.x, s.y, SW_SHOW, 0, d.id)) {
            delete control;
            continue;
        }
        m_items.push_back({d.id, control});
        if (d.kind == DialogItem::DefaultButton) SetFocus(control->hwnd());
    }
}

Window* DialogWindow::item(int id) const {
    for (const auto& [itemId, w] : m_items)
        if (itemId == id && IsWindow(w->hwnd())) return w;
    return nullptr;
}

void DialogWindow::setItemText(int id, const std::string& text) {
    if (Window* w = item(id)) SetWindowText(w->hwnd(), text);
}

std::string DialogWindow::itemText(int id) const {
    Window* w = item(id);
    return w ? GetWindowText(w->hwnd()) : std::string();
}

bool DialogWindow::onControlNotify(int id, uint16_t code, WindowHandle) {
    if (code == BN_CLICKED) onCommand(id);
    return true;
}

bool DialogWindow::onKeyDown(uint32_t virtualKey) {
    if (virtualKey == VK_ESCAPE) onCommand(IDCANCEL);
    return true;
}

bool DialogWindow::onCommand(int id) {
    if (id == IDOK || id == IDCANCEL) endDialog(id);
    return true;
}

}  // namespace taskora
