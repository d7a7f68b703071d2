/*
 * Shows a disposition's entries, moves the highlight over them, and hands the chosen one to
 * RunEntry. Each paint lays the entries out afresh and stores count and lastDrawn, which the next
 * key or click relies on. The highlight is an inversion of pixels, so m_highlightOn must tell
 * whether it is on screen at the moment. Opening reads the disposition's data text file at most
 * once per run, and destruction gives up the current record before writing the data back.
 */
#include "shell/dispo_window.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/file_layer.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/trace.h"
#include "core/tree_queries.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/system.h"
#include "shell/current_record.h"
#include "shell/dispatcher.h"
#include "shell/entry_tree.h"
#include "shell/help/help_window.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

// Data text files read in this run: true when the file may be written back (it was read
// whole, or there was none to read), false when reading it failed, so that a partial tree
// never replaces the file.
std::map<std::string, bool>& dataTextFiles() {
    // One map shared by all disposition windows, keyed by the file name exactly as the definition
    // spells it.
    static std::map<std::string, bool> files;
    return files;
}

WindowClass dispoClass() {
    WindowClass c;
    c.name = "DispoWindow";
    // Without this class style Windows sends no double-click messages, and onDoubleClick would not
    // run.
    c.style = CS_DBLCLKS;
    c.icon = "ICON_9";
    c.cursor = IDC_CROSS;
    c.background = kWhite;
    return c;
}

// Windows keeps font heights in 16 bits; a larger size from a definition file could not be
// drawn and would not even convert to a pixel count.
constexpr double kLargestFontPixels = 32767;

// The size is in millimetres, since measure multiplies it by pixels per millimetre. A missing,
// unreadable or out-of-range number leaves size at 0, which falls below 2 and so becomes 5.
double textSizeOf(Atom* disposition) {
    const char* text = ValueIn(disposition, "tekstikoko");
    double size = 0;
    if (text) std::from_chars(text, text + std::strlen(text), size);
    // "nan" and "inf" read as numbers but are no size at all.
    return !std::isfinite(size) || size < 2 ? 5 : size;
}

}  // namespace

bool DataTextFileLoaded(const char* fileName) {
    // Looks only for the key, so a file whose reading failed counts as loaded too.
    return fileName && dataTextFiles().count(fileName) > 0;
}

// Until a file is read again, exportData finds no record of it and refuses to write it.
void ForgetDataTextFiles() { dataTextFiles().clear(); }

DispoWindow::DispoWindow(Node* data, const char* name)
    : Window(dispoClass()),
      m_data(HoldKind::kWatch, [this](Node*, Node* replacement) { onDataGoing(replacement); }),
      m_rootData(data && data == App().DefinitionRoot) {
    m_data.set(data);
    if (name) {
        m_name = name;
        m_hasName = true;
    }
}

// Passing null hands the list still held to the release hook while the holds still exist.
DispoWindow::~DispoWindow() { setGroupList(nullptr); }

Node* DispoWindow::data() const {
    // A window opened on the main tree's head falls back to the present root once its hold is
    // empty, so it survives a replaced tree.
    if (Node* data = m_data.get()) return data;
    return m_rootData ? App().DefinitionRoot : nullptr;
}

// Told in the middle of a release: only a repaint and a posted close, no tree work here.
void DispoWindow::onDataGoing(Node* replacement) {
    // Only data that goes without a replacement, and was not the main tree's head, closes the
    // window.
    if (!replacement && !m_rootData) PostMessage(hwnd(), WM_COMMAND, kCmdCloseDisposition);
    InvalidateRect(hwnd());
}

void DispoWindow::setGroupList(Node* list) {
    // Taken before the holds are changed: both are moved off the old list first, so neither refers
    // to it when the hook releases it.
    Node* former = m_groupList.get();
    m_chosenGroup.set(nullptr);
    m_groupList.set(list);
    if (former && ShellHooks().releaseGroupList) ShellHooks().releaseGroupList(former);
}

Atom* DispoWindow::disposition() const {
    if (!m_hasName) return nullptr;
    return FindDisposition(App().DefinitionRoot, m_name.c_str());
}

// Climbs to the topmost ancestor; null when the window has no parent, which onHelp turns into
// kNoWindow.
Window* DispoWindow::frame() const {
    Window* w = parent();
    while (w && w->parent()) w = w->parent();
    return w;
}

void DispoWindow::loadDataTextFile(Atom* disposition) {
    const char* file = ValueIn(disposition, "datatextfile");
    if (!file || dataTextFiles().count(file)) return;
    bool writable = true;
    // An absent file leaves writable true whatever the load yields, so that a later export can
    // create it. An existing file must load with exactly 1.
    if (FileSize(file) >= 0) writable = LoadDefinitionFile(file, 1, 0) == 1;
    else (void)LoadDefinitionFile(file, 1, 0);  // only for the file layer's log of the missing file
    dataTextFiles()[file] = writable;
}

// Every "datatieto" of the disposition is written, in their order, so that one data text
// file can keep an installation's several groups (customers, orders, reserved words); a
// disposition with one key writes that group alone, as it always did.
int DispoWindow::exportData() {
    Atom* disp = disposition();
    const char* file = ValueIn(disp, "datatextfile");
    if (!file || !ValueIn(disp, "datatieto")) return 0;
    const auto loaded = dataTextFiles().find(file);
    // Both a file not read in this run and one that failed to load stop here, before anything is
    // opened for writing.
    if (loaded == dataTextFiles().end() || !loaded->second) return 0;
    std::vector<Mole*> moles;
    Node* cursor = disp ? disp->children : nullptr;
    while (const char* moleName = NextValue("datatieto", &cursor))
        if (Mole* mole = FindMole(Intern(moleName), App().DefinitionRoot)) moles.push_back(mole);
    // Checked before the file is opened in its replacing mode, so names that match no Mole leave
    // the existing file as it was.
    if (moles.empty()) return 0;
    FileHandle* out = OpenFile(file, kModeScrambledReplace, 4096);
    if (!out) return 0;
    for (Mole* mole : moles) WriteNode(out, mole, 0, 0);
    return CloseFileChecked(out);
}

void DispoWindow::releaseCurrentRecord() {
    if (!App().CurrentRecord) return;
    // Comes before the export so that details saved on giving the record up are in the tree when
    // it is written.
    GiveUpCurrentRecord();
    exportData();
}

void DispoWindow::resetSelection() {
    m_scroll.selection = 0;
    m_scroll.top = 0;
    InvalidateRect(hwnd());
}

LayoutMetrics DispoWindow::layoutMetrics(DeviceContext& dc) {
    // Must run first: it selects the entry font in which textWidth later measures.
    measure(dc);
    LayoutMetrics m;
    m.pixelsPerMm = m_pixelsPerMm;
    m.lineHeight = m_lineHeight;
    m.clientBottom = GetClientRect(hwnd()).bottom;
    // Holds dc by reference, so the metrics must not outlive the device context.
    m.textWidth = [&dc](const std::string& text) { return dc.GetTextExtent(text).cx; };
    return m;
}

void DispoWindow::measure(DeviceContext& dc) {
    const int widthMm = dc.GetDeviceCaps(HORZSIZE);
    // A screen 1920 pixels and 480 mm wide gives 4 pixels per mm, and a 5 mm text size then a 20
    // pixel font. A device reporting no width gets 2.5.
    m_pixelsPerMm = widthMm > 0 ? double(dc.GetDeviceCaps(HORZRES)) / widthMm : 2.5;
    const double pixels = std::min(m_textSizeMm * m_pixelsPerMm, kLargestFontPixels);
    dc.SelectFont(ArialFont(static_cast<int>(pixels), FW_BOLD));
    m_lineHeight = dc.GetTextMetrics().tmHeight;
}

void DispoWindow::paint(DeviceContext& dc, const Rect&) {
    const Rect client = GetClientRect(hwnd());
    dc.SelectPen(StockPen(WHITE_PEN));
    dc.FillRect(client, StockBrush(WHITE_BRUSH));
    Atom* disp = disposition();
    // Also leaves the entry font selected in dc for the TextOut calls below.
    const LayoutMetrics metrics = layoutMetrics(dc);
    m_layout = LayOutEntries(EntryViews(disp, data()), m_scroll.top, m_scroll.selection, metrics);
    dc.SelectPen(StockPen(BLACK_PEN));
    for (const LayoutText& t : m_layout.texts) {
        dc.SetTextColor(t.color);
        dc.TextOut(t.at.x, t.at.y, t.text);
    }
    for (const LayoutLine& line : m_layout.lines) {
        dc.MoveTo(line.from.x, line.from.y);
        dc.LineTo(line.to.x, line.to.y);
    }
    if (m_layout.highlighted) dc.InvertRect(m_layout.highlight);
    // Records what is really on screen: a selected entry that is scrolled out or has no teksti
    // leaves this false.
    m_highlightOn = m_layout.highlighted;
    m_scroll.count = m_layout.count;
    m_scroll.lastDrawn = m_layout.lastDrawn;
}

// Lays everything out again with index as the selection, just to get its rectangle. Calling it
// twice for the same entry restores the pixels; an entry not drawn or without teksti changes
// nothing.
void DispoWindow::invertEntry(DeviceContext& dc, int64_t index) {
    const LayoutMetrics metrics = layoutMetrics(dc);
    const DispoLayout l = LayOutEntries(EntryViews(disposition(), data()), m_scroll.top, index, metrics);
    if (l.highlighted) dc.InvertRect(l.highlight);
}

void DispoWindow::moveHighlight(int64_t from, int64_t to) {
    auto dc = GetDC(hwnd());
    if (!dc) return;
    // Inverting an old entry that is not highlighted would switch its highlight on instead of
    // removing it.
    if (m_highlightOn) invertEntry(*dc, from);
    invertEntry(*dc, to);
    // Set even if the new entry has no rectangle; inverting that entry later then does nothing
    // either.
    m_highlightOn = true;
}

void DispoWindow::showHighlight(bool on) {
    // Inverting again when the state already matches would undo it.
    if (on == m_highlightOn) return;
    auto dc = GetDC(hwnd());
    if (!dc) return;
    invertEntry(*dc, m_scroll.selection);
    m_highlightOn = on;
}

// Both buttons select; only the left double click runs.
bool DispoWindow::onMouseDown(MouseButton button, Point at, MouseKeys) {
    if (button == MouseButton::Middle) return false;
    // The 10 mm is the margin at which LayOutEntries starts its first row; the two must stay equal
    // or clicks would select the wrong entry.
    const int64_t index = EntryAtPointer(m_scroll, at.y, static_cast<int>(10 * m_pixelsPerMm), m_lineHeight);
    if (index == m_scroll.selection) return true;
    const int64_t old = m_scroll.selection;
    m_scroll.selection = index;
    moveHighlight(old, index);
    return true;
}

bool DispoWindow::onDoubleClick(MouseButton button, Point, MouseKeys) {
    if (button != MouseButton::Left) return false;
    // The first press of the pair has already selected the entry under the pointer, so the
    // position is not needed.
    RunEntry(*this, m_scroll.selection);
    return true;
}

void DispoWindow::onEscape() {
    const char* escape = ValueIn(disposition(), "escape");
    // Only the exact value "none" keeps the window open; a missing key or another value closes it.
    if (!escape || std::strcmp(escape, "none") != 0) {
        CloseWindow(hwnd());
        return;
    }
    m_scroll.selection = 0;
    m_scroll.top = 0;
    releaseCurrentRecord();
    InvalidateRect(hwnd());
    InvalidateInfoWindow();
}

void DispoWindow::onHelp() {
    Atom* disp = disposition();
    const char* file = ValueIn(disp, "docfile");
    if (!file) return;
    const char* caption = ValueIn(disp, "doccaption");
    OpenHelpDocument(frame() ? frame()->hwnd() : kNoWindow, caption ? caption : "Help", file);
}

void DispoWindow::onChosenGroup(int position) {
    if (!ShellHooks().groupAt) return;
    Node* group = ShellHooks().groupAt(m_groupList.get(), position);
    if (!group) return;
    // Stored before the summary runs, so chosenGroup() already answers with this group during the
    // hook.
    m_chosenGroup.set(group);
    HourglassCursor wait;
    if (ShellHooks().runGroupSummary) ShellHooks().runGroupSummary(group);
}

bool DispoWindow::onKeyDown(uint32_t key) {
    switch (key) {
    case VK_RETURN:
    case VK_SPACE: RunEntry(*this, m_scroll.selection); return true;
    case VK_ESCAPE: onEscape(); return true;
    case VK_F1: onHelp(); return true;
    case VK_F7:
        PrintScreenFrom(hwnd());
        return true;
    case VK_INSERT:
    case VK_DELETE: return true;
    default: break;
    }
    // Kept because ApplyScrollKey overwrites the selection, and moveHighlight needs the old entry
    // to remove its highlight.
    const int64_t old = m_scroll.selection;
    switch (ApplyScrollKey(m_scroll, key)) {
    case ScrollEffect::kMoveHighlight: moveHighlight(old, m_scroll.selection); break;
    case ScrollEffect::kRepaint: InvalidateRect(hwnd()); break;
    case ScrollEffect::kNone: break;
    }
    return true;
}

bool DispoWindow::onFocusGained() {
    InvalidateRect(hwnd());
    // Paints at once, so that m_highlightOn is up to date when the message below decides whether
    // to invert.
    UpdateWindow(hwnd());
    SendMessage(hwnd(), kSetSelection, 0, static_cast<intptr_t>(m_scroll.selection));
    return true;
}

bool DispoWindow::onFocusLost() {
    showHighlight(false);
    return true;
}

bool DispoWindow::onCommand(int id) {
    if (id == kCmdCloseDisposition) CloseWindow(hwnd());
    return true;
}

bool DispoWindow::onDestroy() {
    // Lets the final export happen once even if this is called again. Unlike releaseCurrentRecord,
    // it exports also when no record is current.
    if (!m_exported) {
        m_exported = true;
        GiveUpCurrentRecord();
        exportData();
    }
    return false;
}

long DispoWindow::handle(const Message& m) {
    switch (m.message) {
    case kChosenRecord: MakeRecordCurrent(ChosenRecordOf(m)); return 0;
    case kSetSelection: {
        const int64_t to = static_cast<int64_t>(m.lParam);
        // The same entry is still handled when its highlight is off, for instance after the focus
        // was lost.
        if (to != m_scroll.selection || !m_highlightOn) {
            const int64_t old = m_scroll.selection;
            // Negative indices become 0. There is no upper limit here: an index beyond the last
            // entry matches no row, so nothing is inverted for it.
            m_scroll.selection = to < 0 ? 0 : to;
            moveHighlight(old, m_scroll.selection);
        }
        return 0;
    }
    case kChosenGroup: onChosenGroup(static_cast<int>(m.wParam)); return 0;
    default: return Window::handle(m);
    }
}

DispoWindow* OpenDisposition(Window* parent, const std::string& title, Node* data, Node* record,
                             const char* name, bool normalSize) {
    TraceSection trace("dispo");
    auto* window = new DispoWindow(data, name);
    if (record) MakeRecordCurrent(record);
    else GiveUpCurrentRecord();
    // MapWindowHandle stays: an open map keeps its live points and refits; only the window
    // that opens or closes a map changes it.
    InvalidateInfoWindow();
    // Done before create so that the first paint already has the text size and the file's data.
    if (Atom* disp = window->disposition()) {
        window->m_textSizeMm = textSizeOf(disp);
        window->loadDataTextFile(disp);
    }
    // Placed by the full-screen client size, the height giving the left edge too.
    const int fullWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    const int fullHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    // A 1920 by 1000 client area gives left 250, width 768 and height 950.
    const int left = fullHeight / 4;
    if (!window->create(parent, title, left, 10, static_cast<int>(fullWidth / 2.5), fullHeight - 50,
                        normalSize ? SW_SHOWNORMAL : SW_SHOWMINIMIZED)) {
        delete window;
        return nullptr;
    }
    return window;
}

}  // namespace taskora
