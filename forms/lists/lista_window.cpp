/*
 * Shows a group's records as rows under the columns of a definition and lets the user move,
 * search, sort, open, delete or choose among them. Painting measures the line height and page and
 * stores them with the last row drawn; the key, mouse and scroll bar handlers work from those
 * values. The handlers recount the records where the count matters, let the navigation and search
 * functions change m_scroll, and pass the resulting effect to apply(). Keys, buttons and menu
 * commands meet in the same action methods. Since other windows can free nodes, the definition and
 * the group are watched, and actions that open windows check again after each step.
 */
#include "forms/lists/lista_window.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/text_helpers.h"
#include "core/tree_queries.h"
#include "forms/lists/list_search.h"
#include "forms/lists/list_sort.h"
#include "platform/controls.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/controls/choice_list.h"
#include "shell/controls/edit_field.h"
#include "shell/controls/menu_class.h"
#include "shell/controls/my_edit_window.h"
#include "shell/controls/nappi_window.h"
#include "shell/current_record.h"
#include "shell/dispo_window.h"
#include "shell/help/help_window.h"
#include "shell/shell_hooks.h"

namespace taskora {
namespace {

WindowClass listClass() {
    WindowClass c = ClassNamed("ListaWindow");
    // Windows sends double-click messages only to classes with this style; onDoubleClick depends
    // on it.
    c.style = CS_DBLCLKS;
    c.icon = "ICON_6";
    c.cursor = IDC_CROSS;
    c.background = kLightGrey;
    return c;
}

struct KeyButton {
    int number;
    int x;
    int caption;  // catalogue message
    const char* label;
};

// Keep the rows in the order of the button numbers: setupWindow fills m_buttons in this order, and
// button() finds an entry by number minus kListButtonClose.
constexpr KeyButton kButtons[] = {
    {kListButtonClose, 0, 104, "<ESC>"},   {kListButtonOpen, 60, 105, "<F2>"},  {kListButtonNew, 120, 106, "<Ins>"},
    {kListButtonDelete, 180, 107, "<Del>"}, {kListButtonSearch, 240, 108, "<F5>"}, {kListButtonSort, 300, 109, "<F6>"},
    {kListButtonHelp, 360, 103, "<F1>"},
};
constexpr int kChooserCaption = 110;
constexpr const char* kChooserLabel = "<ESC,RET>";
constexpr int kButtonWidth = 60, kButtonHeight = 30;
constexpr int kBarThickness = 20;

// Column widths dragged by the user, by list name, for the rest of the run.
std::map<std::string, std::vector<int>>& sessionWidths() {
    static std::map<std::string, std::vector<int>> widths;
    return widths;
}

// Yields the first record of the named group under the definition, which is where a definition
// keeps the settings of a sub-block.
Node* firstSubBlock(Node* definition, const char* name) { return AtomsOf(FindMoleIn(Intern(name), definition)); }

// An absent value and an empty one both come back as "". Where the difference matters, as in
// openRecord, ItemIn or ValueIn is asked directly.
std::string valueText(Node* block, const char* name) {
    const char* value = ValueIn(block, name);
    return value ? value : "";
}

// The first other record of the group questioned on the same day (the second picture page).
Node* companionOf(Node* group, Node* record) {
    const char* day = ValueIn(record, L1("kyselypäivä").c_str());
    if (!day) return nullptr;
    // The record itself has the same day, so it has to be passed over by its address.
    for (Node* other = AtomsOf(group); other; other = other->next)
        if (other != record && TextEqual(ValueIn(other, L1("kyselypäivä").c_str()), day)) return other;
    return nullptr;
}

}  // namespace

// Both callbacks lead to onHeldGoing, so the window reacts alike whichever of its two nodes goes.
ListaWindow::ListaWindow(Node* definition, Node* group, bool chooser, WindowHandle owner)
    : Window(listClass()),
      m_definition(HoldKind::kWatch, [this](Node*, Node* replacement) { onHeldGoing(replacement); }),
      m_group(HoldKind::kWatch, [this](Node*, Node* replacement) { onHeldGoing(replacement); }),
      m_chooser(chooser),
      m_owner(owner) {
    m_definition.set(definition);
    m_group.set(group);
    m_columns = ListColumns(definition);
    // Widths kept from an earlier window of this list replace the definition's own, but only when
    // their number still fits: 4 kept widths are ignored for a list that now has 5 columns.
    const auto dragged = sessionWidths().find(listName());
    if (dragged != sessionWidths().end() && dragged->second.size() == m_columns.size())
        for (size_t i = 0; i < m_columns.size(); ++i) m_columns[i].width = dragged->second[i];
}

std::string ListaWindow::listName() const { return valueText(definition(), "listan nimi"); }

// Told in the middle of a release: a repaint, and a posted close when the node is gone.
void ListaWindow::onHeldGoing(Node* replacement) {
    // The definition and the group may both go; m_closing lets only the first of them post the
    // close. The command reaches onCommand once messages are handled again, after the release that
    // is now under way.
    if (!replacement && !m_closing) {
        m_closing = true;
        PostMessage(hwnd(), WM_COMMAND, kCmdCloseList);
    }
    InvalidateRect(hwnd());
}

Node* ListaWindow::records() const { return AtomsOf(group()); }

// Walks from the head on each call, so the cost grows with the index. An index past the end yields
// null, as a negative one does.
Node* ListaWindow::recordAt(int64_t index) const {
    if (index < 0) return nullptr;
    Node* record = records();
    for (int64_t i = 0; record && i < index; ++i) record = record->next;
    return record;
}

Node* ListaWindow::selectedRecord() const { return recordAt(m_scroll.selectedRecord()); }

// Forms and other windows can add or remove records at any time, so the count is taken afresh
// before a decision rests on it rather than kept up to date.
void ListaWindow::refreshCount() {
    int64_t count = 0;
    for (Node* record = records(); record; record = record->next) ++count;
    m_scroll.count = count;
}

// Climbs to the topmost parent, as the direct parent of an MDI child is not the frame itself.
// Yields null for a window without a parent.
Window* ListaWindow::frameWindow() const {
    Window* w = parent();
    while (w && w->parent()) w = w->parent();
    return w;
}

WindowHandle ListaWindow::frameHandle() const {
    Window* frame = frameWindow();
    return frame ? frame->hwnd() : kNoWindow;
}

// The cast gives null when the handle leads to a window of another class; search() and
// quickSearch() then do nothing.
MyEditWindow* ListaWindow::field() const { return dynamic_cast<MyEditWindow*>(WindowFromHandle(m_searchField)); }

WindowHandle ListaWindow::button(int number) const {
    const int index = number - kListButtonClose;
    return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[index] : kNoWindow;
}

// Each child is made with new and kept by its handle; one that could not be placed is deleted at
// once, and its handle stays as it was.
void ListaWindow::setupWindow() {
    for (const KeyButton& b : kButtons) {
        const bool chooserClose = m_chooser && b.number == kListButtonClose;
        auto* nappi = new NappiWindow(b.number, MessageText(chooserClose ? kChooserCaption : b.caption),
                                      chooserClose ? kChooserLabel : b.label);
        if (nappi->place(this, b.x, 0, kButtonWidth, kButtonHeight)) {
            m_buttons.push_back(nappi->hwnd());
        } else {
            delete nappi;
            // The empty place keeps the later buttons at their index for button().
            m_buttons.push_back(kNoWindow);
        }
    }
    const Rect client = GetClientRect(hwnd());
    auto* search = new MyEditWindow(kListSearchField, "");
    if (search->place(this, 10, 33, client.width() - 20, 24)) m_searchField = search->hwnd();
    else delete search;
    // The bars leave the corner between them free. In a client area of 400 by 300 the horizontal
    // one lies at y 280 with width 380, the vertical one at x 380 from y 60 with height 220.
    auto* horizontal = new ScrollBarControl(true);
    if (horizontal->create(this, "", 0, client.height() - kBarThickness, client.width() - kBarThickness, kBarThickness,
                           SW_SHOW, 0, kListHorizontalBar))
        m_horizontalBar = horizontal->hwnd();
    else delete horizontal;
    auto* vertical = new ScrollBarControl(false);
    if (vertical->create(this, "", client.width() - kBarThickness, 60, kBarThickness,
                         std::max(client.height() - kBarThickness - 60, 0), SW_SHOW, 0, kListVerticalBar))
        m_verticalBar = vertical->hwnd();
    else delete vertical;
    // The range matches the percentages that ApplyListScrollBar takes as thumb positions.
    SetScrollRange(m_verticalBar, SB_CTL, 0, 100, false);
    SetScrollRange(m_horizontalBar, SB_CTL, 0, 100, false);
}

// Repeats the geometry of setupWindow, so a change of place or size belongs in both. The IsWindow
// tests pass over children that could not be made, and the lower bound of 0 keeps a very small
// window from giving negative sizes.
void ListaWindow::layOutChildren(Size client) {
    if (IsWindow(m_horizontalBar))
        MoveWindow(m_horizontalBar, 0, client.cy - kBarThickness, std::max(client.cx - kBarThickness, 0), kBarThickness);
    if (IsWindow(m_verticalBar))
        MoveWindow(m_verticalBar, client.cx - kBarThickness, 60, kBarThickness,
                   std::max(client.cy - kBarThickness - 60, 0));
    if (IsWindow(m_searchField)) MoveWindow(m_searchField, 10, 33, std::max(client.cx - 20, 0), 24);
}

bool ListaWindow::onSize(uintptr_t, Size client) {
    layOutChildren(client);
    // Only the thumbs go to 0; m_scroll keeps its top row, and the next paint sets the vertical
    // thumb from the plan again.
    SetScrollPos(m_horizontalBar, SB_CTL, 0);
    SetScrollPos(m_verticalBar, SB_CTL, 0);
    return true;
}

// Measures first, lets PlanListPaint work out lines, texts and the selected row, then draws that
// plan. The sizes are stored in members because apply() and the mouse handlers need the geometry
// of what is on the screen.
void ListaWindow::paint(DeviceContext& dc, const Rect&) {
    const Rect client = GetClientRect(hwnd());
    m_clientWidth = client.width();
    m_clientHeight = client.height();
    m_lineHeight = dc.GetTextExtent("Mg").cy;
    refreshCount();
    ListMetrics metrics;
    metrics.lineHeight = m_lineHeight;
    metrics.clientWidth = m_clientWidth;
    metrics.clientHeight = m_clientHeight;
    // Holds dc by reference, so metrics must not outlive this call.
    metrics.textWidth = [&dc](const std::string& text) { return dc.GetTextExtent(text).cx; };
    const ListPaintPlan plan =
        PlanListPaint(m_columns, recordAt(m_scroll.first), m_scroll.first, m_scroll.count, m_scroll.selected, metrics);
    SetScrollPos(m_verticalBar, SB_CTL, plan.scrollPosition);
    dc.FillRect(client, StockBrush(LTGRAY_BRUSH));
    // Text is drawn on an opaque background by default, so the colour has to match the fill or
    // each text would stand in a box of its own.
    dc.SetBkColor(kLightGrey);
    const Pen dotted = CreatePen(PS_DOT, 1, kListSeparatorColor);
    for (const ListPlanLine& line : plan.lines) {
        dc.SelectPen(line.dotted ? dotted : StockPen(BLACK_PEN));
        dc.MoveTo(line.from.x, line.from.y);
        dc.LineTo(line.to.x, line.to.y);
    }
    dc.SelectPen(StockPen(BLACK_PEN));
    for (const ListPlanText& text : plan.texts) dc.TextOut(text.at.x, text.at.y, text.text);
    // Inverted after everything else is drawn. apply() counts on this: a second inversion of the
    // same row restores its plain look.
    dc.InvertRect(plan.selection);
    // The navigation takes its page size from here, so keys pressed after a resize follow the new
    // height once it has been painted.
    m_scroll.last = plan.lastRow;
}

// Call it after m_scroll has changed, with the selected row from before the change: that row is
// the one still inverted on the screen.
void ListaWindow::apply(ListEffect effect, int64_t oldSelected) {
    switch (effect) {
    case ListEffect::kNone: break;
    case ListEffect::kRepaint: InvalidateRect(hwnd()); break;
    case ListEffect::kMoveSelection: {
        // Before the first paint there is no line height to place a row by, so the whole window is
        // repainted instead.
        auto dc = m_lineHeight > 0 ? GetDC(hwnd()) : nullptr;
        if (!dc) {
            InvalidateRect(hwnd());
            break;
        }
        dc->InvertRect(ListRowRect(oldSelected, m_lineHeight, m_clientWidth));
        dc->InvertRect(ListRowRect(m_scroll.selected, m_lineHeight, m_clientWidth));
        break;
    }
    }
}

bool ListaWindow::onKeyDown(uint32_t key) {
    // F5 leaves the flag alone so that a repeated search goes on behind the last hit; F7 only
    // prints the screen. Any other key makes the next search start at the selected record itself.
    if (key != VK_F5 && key != VK_F7) m_scroll.searchFromCurrent = true;
    switch (key) {
    case VK_RETURN: onEnter(); return true;
    case VK_ESCAPE: runButton(kListButtonClose); return true;
    case VK_SPACE:
    case VK_F2: openSelected(); return true;
    case VK_INSERT: openRecord(nullptr); return true;
    case VK_DELETE: deleteSelected(); return true;
    case VK_F1: help(); return true;
    case VK_F5: search(); return true;
    case VK_F6: showSortMenu(); return true;
    case VK_F7:
        PrintScreenFrom(hwnd());
        return true;
    default: break;
    }
    // Keys without an action of their own go to the navigation, which answers kNone for those it
    // does not know.
    refreshCount();
    const int64_t old = m_scroll.selected;
    apply(ApplyListKey(m_scroll, key), old);
    return true;
}

void ListaWindow::runButton(int number) {
    switch (number) {
    case kListButtonClose:
        // In a chooser this button, and so Escape as well, hands over the selected record instead
        // of merely closing.
        if (m_chooser) choose();
        else CloseWindow(hwnd());
        break;
    case kListButtonOpen: openSelected(); break;
    case kListButtonNew: openRecord(nullptr); break;
    case kListButtonDelete: deleteSelected(); break;
    case kListButtonSearch: search(); break;
    case kListButtonSort: showSortMenu(); break;
    case kListButtonHelp: help(); break;
    default: break;
    }
}

void ListaWindow::onEnter() {
    if (m_chooser) choose();
    else openSelected();
}

// An empty list sends null to the owner. The handle is copied first because the owner's code may
// run during the send, and no member is touched after it.
void ListaWindow::choose() {
    refreshCount();
    Node* record = m_scroll.hasSelectedRecord() ? selectedRecord() : nullptr;
    const WindowHandle self = hwnd();
    SendChosenRecord(m_owner, record);
    CloseWindow(self);
}

// With no record under the selection, as in an empty group, null goes on and openRecord starts a
// new record.
void ListaWindow::openSelected() {
    refreshCount();
    openRecord(m_scroll.hasSelectedRecord() ? selectedRecord() : nullptr);
}

// The record's disposition, then its form, then its pain pictures, as the definition asks;
// no record: a new one. Each step may make another record current and so free details, so
// the record is held and every pointer is looked up again after each step.
void ListaWindow::openRecord(Node* record) {
    Node* def = definition();
    if (!def) return;
    // The definition's texts are copied into strings before the first window opens, since the
    // nodes they come from may be gone by the later steps.
    const std::string disposition = valueText(def, "dispositio");
    const bool hasDisposition = ItemIn(def, "dispositio") != nullptr;
    const char* formTitle = ValueIn(def, "kyselyn otsikko");
    const bool hasForm = formTitle != nullptr;
    const std::string title = formTitle ? formTitle : "";
    const char* page = ValueIn(firstSubBlock(def, "kuva#lista"), "tuloste");
    const bool hasPage = page != nullptr;
    const std::string pageName = page ? page : "";
    HeldNode held;
    held.set(record);
    const WindowHandle self = hwnd();
    const WindowHandle frame = frameHandle();
    // True only for a record that was given and has since been freed; a new record, passed as
    // null, never counts as gone.
    auto gone = [&] { return record && !held.get(); };
    WindowHandle dispositionWindow = kNoWindow;
    // Asks for the item rather than its text, so a disposition with an empty value is opened too.
    if (hasDisposition) {
        if (DispoWindow* opened =
                OpenDisposition(frameWindow(), "Dispositio", group(), record, disposition.c_str(), true))
            dispositionWindow = opened->hwnd();
    }
    // Giving up the current record drops its details, which may hold this list's group.
    if (gone() || !IsWindow(self) || !group()) return;
    // Takes the record from the hold, and the disposition as a handle, since that window may be
    // closed independently of this one.
    if (hasForm) openForm(title, held.get(), dispositionWindow);
    if (gone() || !IsWindow(self)) return;
    if (hasPage && ShellHooks().printPageWindow)
        ShellHooks().printPageWindow(frame, "Kipukuvat", pageName.c_str(), held.get(),
                                     record ? companionOf(group(), record) : nullptr);
}

// Prefers the hook that also learns the group, this window and the disposition; the plain query
// form gets only the definition and the record. With neither hook set nothing opens.
void ListaWindow::openForm(const std::string& title, Node* record, WindowHandle disposition) {
    const ShellHookTable& hooks = ShellHooks();
    if (hooks.listQueryWindow)
        hooks.listQueryWindow(frameHandle(), title.c_str(), definition(), record, group(), hwnd(), disposition);
    else if (hooks.queryWindow)
        hooks.queryWindow(frameHandle(), title.c_str(), definition(), record);
}

// Back from a form or another window: what was added or changed there shows.
bool ListaWindow::onFocusGained() {
    InvalidateRect(hwnd());
    return false;
}

void ListaWindow::deleteSelected() {
    refreshCount();
    if (!m_scroll.hasSelectedRecord()) return;
    Node* record = selectedRecord();
    const WindowHandle self = hwnd();
    // Asked before the questions: a record in use would only be refused after two Yes answers.
    if (FirstKeptUnder(record)) {
        ShowRecordInUse(self);
        return;
    }
    // The message boxes below let other messages run, so the record is held and tested after each
    // answer, together with the window.
    HeldNode held;
    held.set(record);
    MessageBeep(0);
    if (MessageBox(self, L1("Haluatko varmasti tuhota tämän tiedon"), "Hetkinen !", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!held.get() || !IsWindow(self)) return;
    if (MessageBox(self, L1("Oletko ihan varma"), "Mmmmh !", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // While the questions were up, the timer's work may have freed the record or closed the window.
    if (!held.get() || !IsWindow(self)) return;
    // The group is looked up only now, after the questions, because it may have gone while they
    // were up.
    Mole* mole = NodeAs<Mole>(group());
    if (!mole) return;
    // The hold is given up after its last test, so it no longer stands on the record when
    // ReleaseFromList runs.
    held.set(nullptr);
    // A result of 0 is reported as a record in use, which covers a use that began after the test
    // at the top.
    if (ReleaseFromList(&mole->atoms, record) == 0) ShowRecordInUse(self);
    InvalidateRect(self);
}

void ListaWindow::search() {
    MyEditWindow* edit = field();
    if (!edit) return;
    // The first F5 only moves the focus into the field. F5 there arrives through handle() and
    // comes past this point, searches and gives the focus back to the list.
    if (GetFocus() != m_searchField) {
        SetFocus(m_searchField);
        return;
    }
    const std::string text = edit->text();
    if (!text.empty()) {
        refreshCount();
        const int64_t old = m_scroll.selected;
        apply(RunFoldingSearch(m_scroll, records(), SearchFields(definition()), text.c_str()), old);
    }
    SetFocus(hwnd());
}

// Unlike search(), it runs on leaving the field, so there is no focus step before it, and a miss
// leaves the view where it is.
void ListaWindow::quickSearch() {
    MyEditWindow* edit = field();
    if (!edit) return;
    const std::string text = edit->text();
    if (!text.empty()) {
        refreshCount();
        const int64_t old = m_scroll.selected;
        apply(RunQuickSearch(m_scroll, records(), text.c_str()), old);
    }
    SetFocus(hwnd());
}

void ListaWindow::showSortMenu() {
    // Kept in a member because the choice comes back later as kChoiceMade with a position only;
    // the menu items must stay in the same order.
    m_sortChoices = SortChoices(definition());
    if (m_sortChoices.empty()) return;
    ChoiceList list;
    for (const std::string& choice : m_sortChoices) list.items.push_back({choice});
    OpenChoiceList("Menu", hwnd(), 0, std::move(list));
}

void ListaWindow::sortBy(int position) {
    // Positions count from 1: position 1 is m_sortChoices[0], and 0 or a number past the end sorts
    // nothing.
    if (position < 1 || position > static_cast<int>(m_sortChoices.size())) return;
    const std::string name = m_sortChoices[position - 1];
    const char* type = SortTypeFor(definition(), name);
    Mole* mole = NodeAs<Mole>(group());
    if (!type || !mole) return;
    HourglassCursor wait;
    AtomsOf(mole);
    // Relinks the records but leaves m_scroll alone, so the same row stays selected and may now
    // show another record.
    SortRecords(&mole->atoms, Intern(name.c_str()), SortTypeOf(type));
    InvalidateRect(hwnd());
}

void ListaWindow::help() {
    Node* def = definition();
    const char* file = ValueIn(def, "docfile");
    if (!file) return;
    const char* caption = ValueIn(def, "doccaption");
    OpenHelpDocument(frameHandle(), caption ? caption : "Help", file);
}

// TrackPopupMenu wants screen coordinates, while the click comes in client ones. The chosen item
// returns to this window as a command, where onCommand takes it up.
void ListaWindow::showPopupMenu(Point at) {
    const std::unique_ptr<Menu> menu = LoadMenu("LISTA1MENU");
    if (!menu) return;
    const Point screen = ClientToScreen(hwnd(), at);
    TrackPopupMenu(*menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, hwnd());
}

bool ListaWindow::onMouseDown(MouseButton button, Point at, MouseKeys) {
    if (button == MouseButton::Right) {
        showPopupMenu(at);
        return true;
    }
    if (button != MouseButton::Left) return false;
    if (m_lineHeight > 0) {
        // The header borders are tried before the rows. The capture keeps mouse moves coming here
        // even when the pointer leaves the window during the drag.
        const int border = ListHeaderBorderAt(m_columns, at, m_lineHeight);
        if (border >= 0) {
            m_dragColumn = border;
            SetCapture(hwnd());
            return true;
        }
        const int64_t row = ListRowAt(at.y, m_lineHeight, m_scroll.last);
        if (row >= 0 && row != m_scroll.selected) {
            const int64_t old = m_scroll.selected;
            m_scroll.selected = row;
            apply(ListEffect::kMoveSelection, old);
        }
    }
    SetFocus(hwnd());
    return true;
}

bool ListaWindow::onMouseMove(Point at, MouseKeys) {
    if (m_dragColumn < 0 || m_dragColumn >= static_cast<int>(m_columns.size())) return false;
    int left = 0;
    for (int i = 0; i < m_dragColumn; ++i) left += m_columns[i].width;
    // With columns of 80 and 120, dragging the border of column 1 to x 230 gives 230 - 80 = 150,
    // which is then held within the smallest and largest width.
    const int width = std::clamp(at.x - left, kMinColumnPixels, ColumnPixelWidth(kMaxColumnCharacters));
    if (width == m_columns[m_dragColumn].width) return true;
    m_columns[m_dragColumn].width = width;
    // All widths are stored, not only the dragged one, as the constructor accepts a set only when
    // it covers every column.
    std::vector<int>& kept = sessionWidths()[listName()];
    kept.clear();
    for (const ListColumn& c : m_columns) kept.push_back(c.width);
    InvalidateRect(hwnd());
    return true;
}

bool ListaWindow::onMouseUp(MouseButton button, Point, MouseKeys) {
    if (button != MouseButton::Left || m_dragColumn < 0) return false;
    // -1 stands for no drag; onMouseMove ignores moves from here on.
    m_dragColumn = -1;
    ReleaseCapture();
    return true;
}

bool ListaWindow::onDoubleClick(MouseButton button, Point at, MouseKeys) {
    if (button != MouseButton::Left) return false;
    // The header is where column borders are dragged, not a row to act on.
    if (m_lineHeight <= 0 || at.y <= kListHeaderY + m_lineHeight) return true;
    const int64_t row = ListRowAt(at.y, m_lineHeight, m_scroll.last);
    // The clicked row must be selected before onEnter, which acts on the selection and not on the
    // mouse position.
    if (row >= 0 && row != m_scroll.selected) {
        const int64_t old = m_scroll.selected;
        m_scroll.selected = row;
        apply(ListEffect::kMoveSelection, old);
    }
    onEnter();
    return true;
}

bool ListaWindow::onCommand(int id) {
    // Closes without choosing, even in a chooser, because this command is posted when the
    // definition or the group is gone and there is nothing left to hand over.
    if (id == kCmdCloseList) {
        CloseWindow(hwnd());
        return true;
    }
    // Relies on the button numbers running without a gap from kListButtonClose to kListButtonHelp.
    if (id >= kListButtonClose && id <= kListButtonHelp) {
        runButton(id);
        return true;
    }
    return false;
}

bool ListaWindow::onHScroll(int, int, WindowHandle) {
    SetFocus(hwnd());
    return true;
}

bool ListaWindow::onVScroll(int code, int position, WindowHandle) {
    // The count sets both the last possible top row and the scale of the thumb, so it has to be
    // fresh before the notification is applied.
    refreshCount();
    const int64_t old = m_scroll.selected;
    apply(ApplyListScrollBar(m_scroll, code, position), old);
    return true;
}

long ListaWindow::handle(const Message& m) {
    switch (m.message) {
    case kButtonClicked: runButton(static_cast<int>(m.wParam)); return 0;  // also the search field's F5 (15)
    // wParam carries the position in the menu, counted from 1 as sortBy expects.
    case kChoiceMade: sortBy(static_cast<int>(m.wParam)); return 0;
    case kFieldNext:
    case kFieldPrevious: quickSearch(); return 0;
    default: return Window::handle(m);
    }
}

}  // namespace taskora
