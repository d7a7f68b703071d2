/*
 * Runs an MDI form that edits one record through a row of child controls. setupWindow builds the
 * controls from the layout; their messages arrive in handle, which moves the focus, opens pick
 * menus and sub-lists, and lets catchUp recompute dependent fields. Controls, layout places and
 * remembered texts share the field's index, so these lists must stay parallel. Each way of closing
 * passes through complete exactly once, guarded by m_finished; only a save runs store before it.
 */
#include "forms/query/syotto_window.h"

#include <algorithm>
#include <cstring>

#include "core/error_log.h"
#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/query/query_calculations.h"
#include "forms/query/query_record.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "shell/controls/editor123.h"
#include "shell/controls/menu_class.h"
#include "shell/controls/my_edit_window.h"
#include "shell/controls/nappi_window.h"
#include "shell/dispatcher.h"
#include "shell/help/help_window.h"
#include "shell/shell_hooks.h"

namespace taskora {
namespace {

// Control ids are this base plus the field index, and onControlNotify subtracts it again: id 1003
// is field 3.
constexpr int kFieldIdBase = 1000;
constexpr Color kBoxGrey = RGB(192, 192, 192);
constexpr int kFrameLine = 3;

WindowClass formClass() {
    WindowClass c = ClassNamed("SyottoWindow");
    // Windows sends double-click messages only to classes with this style.
    c.style = CS_DBLCLKS;
    c.icon = "ICON_8";
    c.cursor = IDC_CROSS;
    c.background = RGB(128, 128, 128);
    return c;
}

// A catalogue text, or the Finnish one when the installation's catalogue lacks it.
std::string catalogueText(int number, const char* utf8Fallback) {
    std::string text = MessageFormat(number);
    return text.empty() ? L1(utf8Fallback) : text;
}

// New records of the user-name form are never kept: they only carry what was typed.
bool keepsNoRecords(Node* group) { return std::strcmp(NodeName(group), L1("käyttäjätunnus").c_str()) == 0; }

}  // namespace

// The layout is computed from m_fields, not from the moved-from parameter, so m_fields must stay
// declared before m_layout. Both holds merely post kFormRecordGone when their node goes without a
// replacement: the form then closes from its own message handling, not in the middle of the code
// that is freeing the node. Losing the group matters only while a new record still waits to join
// it.
SyottoWindow::SyottoWindow(const QueryFormRequest& request, std::vector<FormField> fields, int lineHeight)
    : Window(formClass()),
      m_fields(std::move(fields)),
      m_layout(LayOutForm(m_fields, lineHeight)),
      m_title(request.title),
      m_record(HoldKind::kKeep, [this](Node*, Node* replacement) {
          if (!replacement) PostMessage(hwnd(), kFormRecordGone);
      }),
      m_group(HoldKind::kWatch, [this](Node*, Node* replacement) {
          if (!replacement && m_newRecord) PostMessage(hwnd(), kFormRecordGone);
      }),
      m_list(request.list),
      m_disposition(request.disposition) {
    if (const char* file = ValueIn(request.definition, "docfile")) {
        m_hasDocFile = true;
        m_docFile = file;
        const char* caption = ValueIn(request.definition, "doccaption");
        m_docCaption = caption ? caption : "Help";
    }
    if (request.record) {
        // Every named text field needs an Atom here, because StoreFieldTexts skips fields that
        // have none.
        AddMissingAtoms(request.record, m_fields);
        m_record.set(request.record);
    } else {
        // This can be null when memory runs out; OpenSyottoWindow tests record() for that before
        // it creates the window.
        m_newRecord = NewFormRecord(NodeName(request.group), m_fields);
        m_wasNew = true;
        m_group.set(request.group);
    }
    m_textBitmap = LoadBitmap("BITMAP_3");
    m_menuBitmap = LoadBitmap("BITMAP_2");
}

SyottoWindow::~SyottoWindow() {
    // This covers a form deleted before complete ran, such as one whose window could not be
    // created.
    if (m_newRecord) ReleaseChain(m_newRecord);
}

Node* SyottoWindow::record() const { return m_newRecord ? m_newRecord : m_record.get(); }

// Climbs to the outermost window, since an MDI child's direct parent is the client window, not the
// frame.
Window* SyottoWindow::frame() const {
    Window* w = parent();
    while (w && w->parent()) w = w->parent();
    return w;
}

WindowHandle SyottoWindow::fieldControl(size_t index) const {
    return index < m_controls.size() ? m_controls[index] : kNoWindow;
}

WindowHandle SyottoWindow::button(int id) const {
    for (size_t i = 0; i < m_layout.buttons.size() && i < m_buttons.size(); ++i)
        if (m_layout.buttons[i].id == id) return m_buttons[i];
    return kNoWindow;
}

std::string SyottoWindow::fieldText(size_t index) const {
    // Sub-list buttons and controls that were never made fail the cast and read as empty text.
    auto* field = dynamic_cast<MyEditWindow*>(WindowFromHandle(fieldControl(index)));
    return field ? field->text() : std::string();
}

std::string SyottoWindow::fieldTextNamed(const char* latin1Name) const {
    const int index = FieldNamed(m_fields, Intern(latin1Name));
    return index < 0 ? std::string() : fieldText(static_cast<size_t>(index));
}

std::vector<std::string> SyottoWindow::texts() const {
    std::vector<std::string> t;
    for (size_t i = 0; i < m_fields.size(); ++i) t.push_back(fieldText(i));
    return t;
}

void SyottoWindow::setFieldText(size_t index, const std::string& text) {
    // m_seen is left alone, so the next catchUp treats the new text as a change.
    if (auto* field = dynamic_cast<MyEditWindow*>(WindowFromHandle(fieldControl(index)))) field->setText(text);
}

int SyottoWindow::fieldOfControl(WindowHandle control) const {
    // Controls that could not be made are stored as kNoWindow; without this test a null handle
    // would match one of them.
    if (!control) return -1;
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i] == control) return static_cast<int>(i);
    return -1;
}

int SyottoWindow::fieldWithFocus() const {
    const int focused = fieldOfControl(GetFocus());
    // When the focus is on something other than a field, such as a key button, the last remembered
    // field is meant.
    return focused >= 0 ? focused : m_focus;
}

void SyottoWindow::setupWindow() {
    makeControls();
    for (const FormButtonPlace& b : m_layout.buttons) {
        auto* button = new NappiWindow(b.id, catalogueText(b.captionMessage, b.fallbackCaption), b.keyLabel);
        button->place(this, b.rect.left, b.rect.top, b.rect.width(), b.rect.height());
        m_buttons.push_back(button->hwnd());
    }
    // Taken once the controls hold their starting texts, so opening the form does not count as a
    // change and triggers no calculation.
    m_seen = texts();
    m_focus = NextFocusField(m_fields, -1);
}

void SyottoWindow::makeControls() {
    Node* rec = record();
    const TimeValue today = NowValue();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const FormField& f = m_fields[i];
        const Rect& r = m_layout.fields[i].control;
        const int id = kFieldIdBase + static_cast<int>(i);
        WindowHandle made = kNoWindow;
        if (f.subList) {
            auto* b = new PushButton;
            if (b->create(this, L1("Syöttö"), r.left, r.top, r.width(), r.height(), SW_SHOW, 0, id)) made = b->hwnd();
            else delete b;
        } else {
            const std::string text = InitialFieldText(rec, f, today);
            // A numeric field gets its limits even when it is also marked secret, because that
            // test comes first.
            MyEditWindow* e = f.numeric() ? new MyEditWindow(id, text, f.lower, f.upper)
                              : f.secret  ? new MyEditWindow(id, text, true)
                                          : new MyEditWindow(id, text);
            e->setLabels(f.longText, f.nameText);
            e->setTextSize(f.longTextSize);
            if (e->place(this, r.left, r.top, r.width(), r.height())) made = e->hwnd();
            else delete e;
        }
        // A control that failed is recorded too; leaving it out would shift the index of each
        // later field.
        m_controls.push_back(made);
    }
}

void SyottoWindow::paint(DeviceContext& dc, const Rect&) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const FieldPlace& p = m_layout.fields[i];
        const Rect& b = p.box;
        dc.FillRect(b, CreateSolidBrush(kBoxGrey));
        dc.TextOut(p.label.x, p.label.y, m_fields[i].label);
        // One continuous path draws the frame: black up the left side and along the top, then
        // white down the right side and back along the bottom, which makes the box look sunken.
        // LineTo continues from the last point, so the pen must change at the top right corner.
        const Pen before = dc.SelectPen(CreatePen(PS_SOLID, kFrameLine, kBlack));
        dc.MoveTo(b.left, b.bottom);
        dc.LineTo(b.left, b.top);
        dc.LineTo(b.right, b.top);
        dc.SelectPen(CreatePen(PS_SOLID, kFrameLine, kWhite));
        dc.LineTo(b.right, b.bottom);
        dc.LineTo(b.left, b.bottom);
        dc.SelectPen(before);
        dc.DrawBitmap(p.textBitmap.x, p.textBitmap.y, m_textBitmap);
        if (p.menuBitmap) dc.DrawBitmap(p.menuBitmapAt.x, p.menuBitmapAt.y, m_menuBitmap);
    }
}

void SyottoWindow::focusField(int index) {
    if (index < 0) return;
    // The index is remembered even when the field has no window to take the focus.
    m_focus = index;
    const WindowHandle control = fieldControl(static_cast<size_t>(index));
    if (IsWindow(control)) SetFocus(control);
}

bool SyottoWindow::onFocusGained() {
    // While the form is closing, the focus must not be sent back into its controls.
    if (!m_finished && m_focus >= 0) focusField(m_focus);
    return true;
}

// Compares the shown texts with m_seen and recalculates for each field that differs. Results are
// written to m_seen as well as to the control, so they do not count as changes themselves: if
// field 0 goes from "2" to "3" and field 2 follows from it, the loop finds field 2 already equal
// and passes on.
void SyottoWindow::catchUp() {
    std::vector<std::string> now = texts();
    for (size_t i = 0; i < m_fields.size() && i < m_seen.size(); ++i) {
        if (now[i] == m_seen[i]) continue;
        m_seen[i] = now[i];
        for (size_t changed : Recalculate(m_fields, now, m_fields[i].name)) {
            setFieldText(changed, now[changed]);
            m_seen[changed] = now[changed];
        }
    }
}

void SyottoWindow::openLongText(int index) {
    if (index < 0 || !m_fields[index].hasText()) return;
    OpenLongTextEditor(frame(), L1("Tekstinsyöttö"), fieldControl(static_cast<size_t>(index)));
}

void SyottoWindow::openPickMenu(int index) {
    if (index < 0 || !m_fields[index].hasMenu()) return;
    // The field index travels with the list and returns as lParam of kChoiceMade, so the pick
    // reaches its field even if the focus has moved.
    OpenChoiceList("Menu", hwnd(), static_cast<uint32_t>(index), m_fields[index].menu);
}

void SyottoWindow::onChoice(int position, int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_fields.size()) return;
    const std::vector<ChoiceItem>& items = m_fields[index].menu.items;
    // Positions count from 1: position 1 is items[0], while 0 and anything beyond the last item
    // are ignored.
    if (position < 1 || static_cast<size_t>(position) > items.size()) return;
    const ChoiceItem& item = items[position - 1];
    if (item.kind == kChoiceHeading) return;
    setFieldText(static_cast<size_t>(index), item.text);
    // setFieldText has left m_seen behind, which is how catchUp finds the pick and updates the
    // calculated fields.
    catchUp();
}

void SyottoWindow::openSubList(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_fields.size()) return;
    const FormField& f = m_fields[index];
    Node* rec = record();
    if (!f.subList || !rec || f.dataName.empty() || !ShellHooks().listWindow) return;
    Node* definition = FindListDefinition(f.nameText.c_str());
    if (!definition) return;
    // The group is made inside the record at once, not at save, and only after the list definition
    // was found. In an unsaved new record it is freed together with that record.
    Mole* group = EnsureMoleIn(rec, f.dataName.c_str());
    if (!group) return;
    Window* top = frame();
    ShellHooks().listWindow(top ? top->hwnd() : kNoWindow, hwnd(), f.label.c_str(), definition, group, false);
}

void SyottoWindow::showPopupMenu(Point at) {
    const std::unique_ptr<Menu> menu = LoadMenu("KYSELY");
    if (!menu) return;
    // TrackPopupMenu expects screen coordinates, while the click came in client coordinates.
    const Point screen = ClientToScreen(hwnd(), at);
    TrackPopupMenu(*menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, hwnd());
}

void SyottoWindow::help() {
    if (!m_hasDocFile) return;
    Window* top = frame();
    OpenHelpDocument(top ? top->hwnd() : kNoWindow, m_docCaption.c_str(), m_docFile.c_str());
}

void SyottoWindow::onKeyCode(uintptr_t code) {
    switch (code) {
    case kFormSave: finish(kFormSaved); break;
    case kFormCancel: finish(kFormCancelled); break;
    case kFormPrint: PrintScreenFrom(hwnd()); break;
    case kFormHelp: help(); break;
    case kFieldCodeUp: openLongText(fieldWithFocus()); break;
    case kFieldCodeDown: openPickMenu(fieldWithFocus()); break;
    default: break;
    }
}

bool SyottoWindow::onKeyDown(uint32_t key) {
    switch (key) {
    case VK_ESCAPE: onKeyCode(kFormCancel); return true;
    case VK_F12: onKeyCode(kFormSave); return true;
    case VK_F1: onKeyCode(kFormHelp); return true;
    case VK_F7: PrintScreenFrom(hwnd()); return true;
    case VK_TAB:
    // Tab and Enter arrive here when the form itself has the focus, so they return to the
    // remembered field and do not advance; moving on is the work of kFieldNext.
    case VK_RETURN: focusField(m_focus >= 0 ? m_focus : NextFocusField(m_fields, -1)); return true;
    default: return false;
    }
}

bool SyottoWindow::onMouseDown(MouseButton button, Point at, MouseKeys) {
    if (button == MouseButton::Left) {
        const int index = FieldUnderPoint(m_layout, at);
        if (index < 0) return true;
        switch (LeftClickInBox(m_layout.fields[index], m_fields[index].hasMenu(), at)) {
        case BoxAction::kPickMenu: openPickMenu(index); break;
        case BoxAction::kLongText: openLongText(index); break;
        case BoxAction::kNone: break;
        }
        return true;
    }
    if (button == MouseButton::Right) {
        // Right clicks have a hit test of their own; a click outside what it accepts brings up the
        // pop-up menu.
        const int index = FieldUnderRightClick(m_layout, at);
        if (index >= 0) openLongText(index);
        else showPopupMenu(at);
        return true;
    }
    return false;
}

// A quick second click counts as an ordinary one, so rapid clicking on a box is not lost.
bool SyottoWindow::onDoubleClick(MouseButton button, Point at, MouseKeys keys) {
    return onMouseDown(button, at, keys);
}

bool SyottoWindow::onCommand(int id) {
    // Menu ids are key codes plus the base; ids that match none of these codes are reported as
    // unhandled.
    switch (id - kFormMenuCommandBase) {
    case kFormSave:
    case kFormCancel:
    case kFormPrint:
    case kFormHelp:
    case static_cast<int>(kFieldCodeUp):
    case static_cast<int>(kFieldCodeDown): onKeyCode(static_cast<uintptr_t>(id - kFormMenuCommandBase)); return true;
    default: return false;
    }
}

bool SyottoWindow::onControlNotify(int id, uint16_t code, WindowHandle) {
    if (code != BN_CLICKED) return false;
    SendMessage(hwnd(), kSubListClicked, static_cast<uintptr_t>(id - kFieldIdBase));
    return true;
}

long SyottoWindow::handle(const Message& m) {
    switch (m.message) {
    case kFieldKey: onKeyCode(m.wParam); return 0;  // also kButtonClicked
    case kSubListClicked: openSubList(static_cast<int>(m.wParam)); return 0;
    case kChoiceMade: onChoice(static_cast<int>(m.wParam), static_cast<int>(m.lParam)); return 0;
    case kFieldChanged: catchUp(); return 0;
    case kFieldMouse: {
        const int index = fieldOfControl(static_cast<WindowHandle>(m.wParam));
        // A click moves the focus without kFieldNext, so the remembered field is updated here.
        if (index >= 0) m_focus = index;
        catchUp();
        return 0;
    }
    case kFieldNext:
    case kFieldPrevious: {
        // Calculated fields are brought up to date before the focus moves on.
        catchUp();
        const int from = fieldOfControl(static_cast<WindowHandle>(m.wParam));
        focusField(m.message == kFieldNext ? NextFocusField(m_fields, from) : PreviousFocusField(m_fields, from));
        return 0;
    }
    case kFormRecordGone: onRecordGone(); return 0;
    default: return Window::handle(m);
    }
}

void SyottoWindow::logRecordGone() {
    AppendToLog("Query form \"" + m_title + "\" closed: its record was freed elsewhere; nothing was stored\r\n");
}

// Stores the texts first and then lets a new record join its group. Where it cannot or must not
// join, m_newRecord stays set and complete frees it after the listener has seen it.
void SyottoWindow::store() {
    Node* rec = record();
    if (!rec) {
        logRecordGone();
        return;
    }
    if (StoreFieldTexts(rec, m_fields, texts()) > 0) AppendToLog("Query form: memory ran out, some fields were not stored\r\n");
    if (!m_newRecord) return;
    Mole* group = NodeAs<Mole>(m_group.get());
    if (!group) {
        logRecordGone();
        return;
    }
    if (keepsNoRecords(group)) return;
    AtomsOf(group);  // the members are loaded before the new one goes last
    AppendToList(&group->atoms, m_newRecord);
    // The group owns the record from here; clearing the pointer keeps complete and the destructor
    // from freeing a node that is in the tree.
    m_newRecord = nullptr;
    if (IsWindow(m_list)) InvalidateRect(m_list);
}

// The order matters. m_finished goes up first, so a close started by the listener or by the
// disposition window does not run these steps again. The listener comes before the release because
// it may read the new record.
void SyottoWindow::complete() {
    m_finished = true;
    if (m_closing) m_closing(*this, m_closeMode);
    if (m_newRecord) m_newRecord = static_cast<Atom*>(ReleaseChain(m_newRecord));
    m_record.set(nullptr);
    m_group.set(nullptr);
    if (IsWindow(m_disposition)) CloseWindow(m_disposition);
}

void SyottoWindow::finish(int mode) {
    if (m_finished) return;
    // Pending edits are worked through first, so a save stores calculated fields that match what
    // was typed.
    catchUp();
    m_closeMode = mode;
    if (mode == kFormSaved) store();
    complete();
    // This leads to onDestroy, which finds m_finished set and leaves the close mode as it is.
    DestroyWindow(hwnd());
}

bool SyottoWindow::canClose() {
    if (m_finished) return true;
    const int answer = MessageBox(hwnd(), catalogueText(32080, "Jos haluat todella lopettaa,\n  niin valitse YES"),
                                  catalogueText(32079, "Hetkinen"), MB_YESNO | MB_ICONQUESTION);
    // The box handles messages while it is open, so the form may have finished meanwhile, for
    // instance because its record was freed. The close then goes ahead whatever the answer;
    // otherwise anything but Yes keeps the form open.
    if (answer != IDYES || m_finished) return m_finished;
    m_closeMode = kFormCancelled;
    complete();
    return true;
}

void SyottoWindow::onRecordGone() {
    // The message was posted, so it can arrive after the form has already finished.
    if (m_finished) return;
    logRecordGone();
    m_closeMode = kFormCancelled;
    complete();
    DestroyWindow(hwnd());
}

bool SyottoWindow::onDestroy() {
    // Reached when the window is destroyed without finish or canClose, for example along with its
    // parent; it counts as a cancel.
    if (!m_finished) {
        m_closeMode = kFormCancelled;
        complete();
    }
    return false;
}

}  // namespace taskora
