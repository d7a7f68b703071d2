/*
 * Runs a one-line input field that the program draws itself. Keys, characters and pastes go to an
 * EditField, which holds the text and the caret position and reports the outcome; the window then
 * repaints, beeps, uses the clipboard or sends a message to its parent. Painting works out the
 * layout afresh and places the system caret from it, so an edit needs only an invalidation. The
 * caret is made when the focus comes and given up when it goes, and one flag tells painting
 * whether it is there.
 */
#include "shell/controls/my_edit_window.h"

#include "core/name_table.h"
#include "core/numbers.h"
#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/system.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"

namespace taskora {
namespace {

constexpr int kCaretWidth = 2, kCaretHeight = 16;

WindowClass fieldClass() {
    WindowClass c = ClassNamed("MyEditWindow");
    c.cursor = IDC_IBEAM;
    c.focusOnClick = false;  // only a left click takes the focus
    return c;
}

}  // namespace

bool NumLockSetting() { return FindSettingAtom(Intern("NumLock")) != nullptr; }

MyEditWindow::MyEditWindow(int id, EditField field) : Window(fieldClass()), m_id(id), m_field(std::move(field)) {}

MyEditWindow::MyEditWindow(int id, const std::string& text) : MyEditWindow(id, EditField(text)) {}

MyEditWindow::MyEditWindow(int id, const std::string& text, bool hidden) : MyEditWindow(id, EditField(text, hidden)) {}

MyEditWindow::MyEditWindow(int id, const std::string& text, double minimum, double maximum)
    : MyEditWindow(id, EditField(text, false, minimum, maximum)) {}

int MyEditWindow::place(Window* parent, int x, int y, int width, int height) {
    return create(parent, "", x, y, width, height, SW_SHOW, WS_BORDER, m_id);
}

// Tells the parent nothing, unlike typing and pasting, which go through changed().
void MyEditWindow::setText(const std::string& latin1Text) {
    m_field.setText(latin1Text);
    InvalidateRect(hwnd());
}

double MyEditWindow::number() const { return ParseNumber(text().c_str()); }

void MyEditWindow::setLabels(const std::string& first, const std::string& second) {
    m_firstLabel = first;
    m_secondLabel = second;
}

void MyEditWindow::paint(DeviceContext& dc, const Rect&) {
    // Hides add up, so this one is paired with the ShowCaret at the end of the painting; without
    // the pair the caret would stay hidden.
    if (m_hasCaret) HideCaret(hwnd());
    const Rect client = GetClientRect(hwnd());
    dc.FillRect(client, StockBrush(WHITE_BRUSH));
    dc.SetBkColor(kWhite);
    dc.SetBkMode(OPAQUE);
    dc.SetTextColor(kBlack);
    // Laid out from the shown text, while the value bar below reads the real text. Widths are
    // measured in the dc that draws them, so the caret lands between the drawn characters.
    m_layout = LayOutField(m_field.shownText(), m_field.caret(), client.width(),
                           [&dc](const std::string& s) { return dc.GetTextExtent(s).cx; });
    for (size_t i = 0; i < m_layout.shown.size(); ++i) dc.TextOut(m_layout.x[i], 0, std::string(1, m_layout.shown[i]));
    if (auto bar = ValueBarOf(text(), m_field.minimum(), m_field.maximum(), client.width())) {
        // Destination AND the colour: white turns the bar's colour, black text stays.
        const int rop = dc.SetROP2(R2_MASKPEN);
        const Pen pen = dc.SelectPen(CreatePen(PS_SOLID, 1, bar->color));
        const Brush brush = dc.SelectBrush(CreateSolidBrush(bar->color));
        if (bar->width > 0) dc.Rectangle(0, 0, bar->width, client.bottom);
        // The old brush, pen and mode go back, so nothing drawn later in this dc is masked.
        dc.SelectBrush(brush);
        dc.SelectPen(pen);
        dc.SetROP2(rop);
    }
    if (m_hasCaret) {
        SetCaretPos(m_layout.caretX, 0);
        ShowCaret(hwnd());
    }
}

// SendMessage returns only when the parent has handled the message, so the parent's code runs
// inside the key or mouse handler that led here.
void MyEditWindow::notify(uint32_t message, uintptr_t wParam) { SendMessage(GetParent(hwnd()), message, wParam); }

void MyEditWindow::changed() {
    InvalidateRect(hwnd());
    notify(kFieldChanged, hwnd());
}

void MyEditWindow::run(const FieldAction& action) {
    switch (action.kind) {
    case FieldAction::kNone: break;
    case FieldAction::kRepaint: InvalidateRect(hwnd()); break;
    case FieldAction::kChanged: changed(); break;
    case FieldAction::kNotifySelf: notify(action.message, hwnd()); break;
    case FieldAction::kNotifyCode: notify(action.message, action.code); break;
    case FieldAction::kPrintScreen:
        PrintScreenFrom(hwnd());
        break;
    case FieldAction::kPaste: pasteText(GetClipboardText()); break;
    case FieldAction::kCopy: SetClipboardText(text()); break;
    }
}

// The two results are tested apart: a paste that reports both beeps and still tells the parent of
// the change.
void MyEditWindow::pasteText(const std::string& latin1Text) {
    const PasteResult result = m_field.paste(latin1Text, NumLockSetting());
    if (result.full) MessageBeep(0);
    if (result.inserted) changed();
}

bool MyEditWindow::onKeyDown(uint32_t key) {
    // GetKeyState is negative while a key is held, as its high bit is then set.
    run(m_field.applyKey(key, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0));
    return true;
}

bool MyEditWindow::onChar(unsigned char ch) {
    // The setting is looked up for a comma alone; the && spares the search for other characters.
    switch (m_field.typeChar(ch, ch == ',' && NumLockSetting())) {
    case TypeResult::kInserted: changed(); break;
    case TypeResult::kFull: MessageBeep(0); break;  // the field holds no more
    case TypeResult::kIgnored: break;
    }
    return true;
}

bool MyEditWindow::onMouseDown(MouseButton button, Point, MouseKeys) {
    switch (button) {
    case MouseButton::Left:
        if (GetFocus() != hwnd()) SetFocus(hwnd());
        break;
    case MouseButton::Right: notify(kFieldMouse, hwnd()); break;
    case MouseButton::Middle: pasteText(GetSelectionText()); break;
    }
    return true;
}

// A left click reports on release, after the press has put the focus here, and a right click
// reports on the press, so one click sends one message.
bool MyEditWindow::onMouseUp(MouseButton button, Point, MouseKeys) {
    if (button == MouseButton::Left) notify(kFieldMouse, hwnd());
    return true;
}

bool MyEditWindow::onFocusGained() {
    CreateCaret(hwnd(), kCaretWidth, kCaretHeight);
    // Set before the forced repaint, so that paint() moves the new caret to its place. A caret
    // starts hidden, and the ShowCaret after the repaint brings it into view.
    m_hasCaret = true;
    InvalidateRect(hwnd());
    UpdateWindow(hwnd());
    ShowCaret(hwnd());
    return true;
}

bool MyEditWindow::onFocusLost() {
    if (!m_hasCaret) return true;
    // Cleared first, so a repaint from here on leaves the caret alone.
    m_hasCaret = false;
    HideCaret(hwnd());
    // The field that takes the focus next may have made its caret already.
    if (GetCaretState().owner == hwnd()) DestroyCaret();
    return true;
}

}  // namespace taskora
