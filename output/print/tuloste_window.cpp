/*
 * Shows one print page for a pair of data records and lets the user print it or follow its links.
 * Painting, printing and hit testing all pass the same records and page name to the page
 * functions, so they work on the same content. The keyboard's print and set-up keys go through
 * onCommand, as the menu's commands do.
 */
#include "output/print/tuloste_window.h"

#include <memory>

#include "core/app_context.h"
#include "core/latin1.h"
#include "output/print/page_links.h"
#include "output/print/page_render.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

WindowClass tulosteClass() {
    WindowClass c;
    c.name = "TulosteWindow";
    c.style = CS_DBLCLKS;
    c.icon = "ICON_9";
    c.cursor = IDC_CROSS;
    c.background = kWhite;
    return c;
}

}  // namespace

std::string PrintPageTitle() { return L1("Klinikan potilastuloste"); }

// The main tree's head is not held but only remembered as a flag; firstRecord then reads it afresh
// from App(), so a replaced tree is followed without a notice. Other records are watched. A null
// page name becomes an empty one.
TulosteWindow::TulosteWindow(Node* first, Node* second, const char* page)
    : Window(tulosteClass()),
      m_first(HoldKind::kWatch, [this](Node*, Node* replacement) { onFirstGoing(replacement); }),
      m_second(HoldKind::kWatch, [this](Node*, Node*) { InvalidateRect(hwnd()); }),
      m_rootData(first && first == App().DefinitionRoot) {
    if (!m_rootData) m_first.set(first);
    m_second.set(second);
    m_page = std::string(page ? page : "").substr(0, kPageNameLength);
}

Node* TulosteWindow::firstRecord() const { return m_rootData ? App().DefinitionRoot : m_first.get(); }

// Told in the middle of a release: only a repaint or a posted close here.
void TulosteWindow::onFirstGoing(Node* replacement) {
    if (!replacement) PostMessage(hwnd(), WM_COMMAND, kCmdExitPage);
    else InvalidateRect(hwnd());
}

void TulosteWindow::paint(DeviceContext& dc, const Rect&) {
    renderPage(hwnd(), dc, firstRecord(), secondRecord(), m_page.c_str());
}

int TulosteWindow::printPage() {
    Printout printout;
    printout.title = PrintPageTitle();
    // The page number is ignored because pageCount keeps its default of 1.
    printout.printPage = [this](DeviceContext& dc, int) {
        renderPage(hwnd(), dc, firstRecord(), secondRecord(), m_page.c_str());
    };
    return m_printer.print(hwnd(), printout);
}

void TulosteWindow::openLinksAt(Point at) {
    std::vector<PageLink> links;
    // The links are gathered first, and the device context goes out of scope before the loop opens
    // anything.
    if (auto dc = GetDC(hwnd())) links = hitTestPage(hwnd(), *dc, firstRecord(), secondRecord(), m_page.c_str(), at);
    for (const PageLink& link : links) OpenPageLink(hwnd(), link);
}

void TulosteWindow::showMenu(Point at) {
    const std::unique_ptr<Menu> menu = LoadMenu("IDIAMIN");
    if (!menu) return;
    // The click is in client coordinates, while the pop-up menu is placed in screen coordinates.
    const Point screen = ClientToScreen(hwnd(), at);
    TrackPopupMenu(*menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, hwnd());
}

bool TulosteWindow::onKeyDown(uint32_t key) {
    switch (key) {
    case VK_BACK:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE: CloseWindow(hwnd()); return true;
    case VK_PRIOR: return onCommand(kCmdPrinterSetup);
    case VK_SNAPSHOT: return onCommand(kCmdPrintPage);
    case VK_F7:
        PrintScreenFrom(hwnd());
        return true;
    default: return false;
    }
}

bool TulosteWindow::onMouseDown(MouseButton button, Point at, MouseKeys) {
    if (button == MouseButton::Left) openLinksAt(at);
    else if (button == MouseButton::Right) showMenu(at);
    return true;
}

bool TulosteWindow::onCommand(int id) {
    switch (id) {
    case kCmdPrintPage: printPage(); return true;
    case kCmdPrinterSetup: m_printer.setup(hwnd()); return true;
    case kCmdExitPage: CloseWindow(hwnd()); return true;
    case kCmdToFloppy:
    case kCmdFromFloppy: return true;
    default: return false;
    }
}

WindowHandle OpenTulosteWindow(WindowHandle frame, const char* caption, const char* page, Node* first,
                               Node* second, int show) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    auto* window = new TulosteWindow(first, second, page);
    // The window leaves an eighth of the screen free on each side: on a screen 1920 wide it starts
    // at 240 and is 1440 wide.
    if (!window->create(WindowFromHandle(frame), caption ? caption : "", screenWidth / 8, screenHeight / 8,
                        screenWidth * 6 / 8, screenHeight * 6 / 8, show ? SW_SHOWNORMAL : SW_SHOWMINIMIZED)) {
        // A window that was not created has no handle to return, so the object is deleted here.
        delete window;
        return kNoWindow;
    }
    return window->hwnd();
}

}  // namespace taskora
