/*
 * Joins a help document, its layout and a scroller in one window. The constructor reads the
 * document and setupWindow makes the scroller; paint then lays the page out for the client size
 * and draws the lines in view. Scrolling only moves the scroller, and a size change invalidates
 * the window so that the next paint lays the page out again.
 */
#include "shell/help/help_window.h"

#include "core/node.h"
#include "platform/dc.h"

namespace taskora {

namespace {

WindowClass helpClass() {
    WindowClass c;
    c.name = "MyHelp111";
    return c;
}

}  // namespace

HelpWindow::HelpWindow(const char* fileName) : Window(helpClass()) {
    if (!fileName) return;
    m_fileName = fileName;
    m_document = ReadHelpDocument(fileName, &m_source);
}

HelpWindow::~HelpWindow() { freeDocument(); }

// Called for a closing key, when the window is destroyed and again by the destructor, so the
// result is stored back and the pointer to the released list is not kept.
void HelpWindow::freeDocument() { m_document = ReleaseChain(m_document); }

// The scroller needs the window's handle, so it is made here and not in the constructor; the other
// methods check for it.
void HelpWindow::setupWindow() { m_scroller = std::make_unique<Scroller>(hwnd(), 1, kHelpScrollUnit, 1, 100); }

void HelpWindow::paint(DeviceContext& dc, const Rect&) {
    const Rect client = GetClientRect(hwnd());
    const Size size{client.width(), client.height()};
    if (size != m_laidOutFor) {
        HelpMetrics metrics;
        metrics.clientWidth = size.cx;
        metrics.clientHeight = size.cy;
        metrics.startFont = dc.font();
        // Measuring selects fonts into dc, hence the font put back after the layout.
        metrics.extent = [&dc](const Font& font, const std::string& text) {
            dc.SelectFont(font);
            return dc.GetTextExtent(text);
        };
        const Font before = dc.font();
        m_layout = LayOutHelpDocument(m_document, metrics);
        dc.SelectFont(before);
        m_laidOutFor = size;
    }
    if (!m_scroller) return;
    m_scroller->setRange(1, m_layout.scrollRange);
    m_scroller->beginView(dc);
    // The band is in document pixels: position 10 in a client 400 high gives 200 to 600. Lines
    // outside it are skipped before y is narrowed to int.
    const int64_t top = int64_t(m_scroller->yPos()) * kHelpScrollUnit + client.top;
    const int64_t bottom = int64_t(m_scroller->yPos()) * kHelpScrollUnit + client.bottom;
    const Font before = dc.font();
    for (const HelpLine& line : m_layout.lines) {
        if (!LineInBand(line, top, bottom)) continue;
        dc.SelectFont(line.font);
        dc.SetTextColor(line.color);
        dc.TextOut(line.x, static_cast<int>(line.y), line.text);
    }
    dc.SelectFont(before);
}

bool HelpWindow::onKeyDown(uint32_t key) {
    if (!m_scroller) return false;
    const HelpKeyEffect effect =
        HelpKey(key, m_scroller->yPos(), m_scroller->yRange(), GetClientRect(hwnd()).height());
    if (effect.close) {
        freeDocument();
        CloseWindow(hwnd());
        return true;
    }
    m_scroller->scrollTo(m_scroller->xPos(), effect.position);
    return true;
}

bool HelpWindow::onVScroll(int code, int position, WindowHandle) {
    if (m_scroller) m_scroller->vScroll(code, position);
    return true;
}

bool HelpWindow::onSize(uintptr_t, Size) {
    if (m_scroller) m_scroller->setPageSize();
    InvalidateRect(hwnd());
    return false;
}

bool HelpWindow::onDestroy() {
    freeDocument();
    return false;
}

WindowHandle OpenHelpDocument(WindowHandle parent, const char* caption, const char* fileName) {
    auto* window = new HelpWindow(fileName);
    // Where Windows put an MDI child left to the default: the frame's top left, three
    // quarters of its client area.
    int width = CW_USEDEFAULT, height = CW_USEDEFAULT, x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (IsWindow(parent)) {
        const Rect client = GetClientRect(parent);
        // A frame of 1000 by 800 gives 750 by 600; without a valid parent the defaults stay.
        x = y = 0;
        width = client.width() * 3 / 4;
        height = client.height() * 3 / 4;
    }
    if (!window->create(WindowFromHandle(parent), caption ? caption : "", x, y, width, height, SW_SHOWNORMAL,
                        WS_VSCROLL | WS_BORDER)) {
        delete window;
        return kNoWindow;
    }
    return window->hwnd();
}

}  // namespace taskora
