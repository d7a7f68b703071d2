/*
 * Paints the current customer's identity code and names, with the layout worked out apart from the
 * drawing. A paint refreshes the caption suffix, reads CurrentRecord, measures in the selected
 * font and draws what LayOutInfo placed. The mouse and key handlers change no data; they
 * invalidate the window so that a new paint reads the record again.
 */
#include "forms/records/info_window.h"

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"
#include "platform/dc.h"

namespace taskora {

namespace {

constexpr int kFontHeight = 16;
constexpr int kNameGap = 5;

WindowClass infoClass() {
    WindowClass c = ClassNamed("InfoWindow");
    c.background = kWhite;
    return c;
}

// Turns a missing item into an empty text, since a std::string must not be built from null.
std::string valueOf(Node* record, const char* utf8Key) {
    const char* value = ValueIn(record, L1(utf8Key).c_str());
    return value ? value : "";
}

}  // namespace

InfoView LayOutInfo(Node* record, int lineHeight, const std::function<int(const std::string&)>& textWidth) {
    InfoView view;
    if (!record) return view;
    const std::string first = valueOf(record, "etunimi");
    view.lines.push_back({valueOf(record, "henkilötunnus"), {0, 0}});
    view.lines.push_back({first, {0, lineHeight}});
    view.lines.push_back({valueOf(record, "sukunimi"), {textWidth(first) + kNameGap, lineHeight}});
    return view;
}

InfoWindow::InfoWindow() : Window(infoClass()) {}

void InfoWindow::paint(DeviceContext& dc, const Rect&) {
    // The identity line follows the record painted, and goes with it.
    UpdateCaptionSuffix();
    Node* record = App().CurrentRecord;
    if (!record) return;
    // Selected before anything is measured: the line height and text widths below are those of the
    // font in dc.
    dc.SelectFont(ArialFont(kFontHeight, FW_BOLD));
    const int lineHeight = dc.GetTextMetrics().tmHeight;
    const InfoView view = LayOutInfo(record, lineHeight, [&dc](const std::string& text) { return dc.GetTextExtent(text).cx; });
    for (const InfoLine& line : view.lines)
        if (!line.text.empty()) dc.TextOut(line.at.x, line.at.y, line.text);
}

bool InfoWindow::onMouseDown(MouseButton button, Point, MouseKeys) {
    if (button == MouseButton::Middle) return false;
    InvalidateRect(hwnd());
    return true;
}

bool InfoWindow::onKeyDown(uint32_t key) {
    if (key != VK_HOME) return false;
    InvalidateRect(hwnd());
    return true;
}

bool InfoWindow::onDestroy() {
    // Cleared only while it still names this window, so closing one window leaves another's handle
    // in place.
    if (App().InfoWindow == hwnd()) App().InfoWindow = kNoWindow;
    return false;
}

WindowHandle OpenInfoWindow(WindowHandle frame) {
    auto* window = new InfoWindow();
    if (!window->create(WindowFromHandle(frame), "Info", 0, 0, 150, 100)) {
        delete window;
        return kNoWindow;
    }
    return window->hwnd();
}

}  // namespace taskora
