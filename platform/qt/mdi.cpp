// The MDI frame on QMdiArea.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/mdi.h"
#include "platform/qt/internal.h"

namespace taskora {
namespace {

// Returns null when the frame has no record or no area; the callers then do nothing or return an
// empty result.
QMdiArea* areaOf(const MdiFrame* frame) {
    WindowImpl* impl = ImplOfObject(frame);
    return impl ? impl->mdiArea.data() : nullptr;
}

}  // namespace

MdiFrame::MdiFrame(WindowClass windowClass) : Window(std::move(windowClass)) {}

// Handles only WM_COMMAND and leaves other messages to Window. The command is the low word of
// wParam, and the frame's own commands are tried before the active child's.
long MdiFrame::defaultHandle(const Message& m) {
    if (m.message != WM_COMMAND) return Window::defaultHandle(m);
    switch (LOWORD(m.wParam)) {
    case CM_TILECHILDREN: tileChildren(); return 0;
    case CM_CASCADECHILDREN: cascadeChildren(); return 0;
    case CM_ARRANGEICONS: arrangeIcons(); return 0;
    case CM_CLOSECHILDREN: closeChildren(); return 0;
    case CM_EXIT: SendMessage(hwnd(), WM_CLOSE); return 0;
    default:
        // What the frame does not answer belongs to the active child.
        if (WindowHandle child = activeChild()) return SendMessage(child, WM_COMMAND, m.wParam, m.lParam);
        // With no active child the command ends here and does not reach Window::defaultHandle.
        return 0;
    }
}

void MdiFrame::tileChildren() {
    if (QMdiArea* a = areaOf(this)) a->tileSubWindows();
}

void MdiFrame::cascadeChildren() {
    if (QMdiArea* a = areaOf(this)) a->cascadeSubWindows();
}

void MdiFrame::arrangeIcons() {
    // Minimised children line up along the bottom of the client area.
    QMdiArea* a = areaOf(this);
    if (!a) return;
    // x is the left edge of the next free place. Three minimised children 160 wide land at 0, 160
    // and 320, each with its bottom on the viewport's lower edge.
    int x = 0;
    for (QMdiSubWindow* sub : a->subWindowList()) {
        if (!sub->isMinimized()) continue;
        QSize s = sub->size();
        sub->move(x, a->viewport()->height() - s.height());
        x += s.width();
    }
}

bool MdiFrame::closeChildren() {
    std::vector<WindowHandle> all = children();
    // Each child is asked before the first is destroyed, so one refusal leaves them all open.
    // Handles are looked up again at each step, and one that no longer has a window is skipped.
    for (WindowHandle h : all) {
        Window* w = WindowFromHandle(h);
        if (w && !w->canClose()) return false;
    }
    for (WindowHandle h : all) DestroyWindow(h);
    return true;
}

WindowHandle MdiFrame::activeChild() const {
    QMdiArea* a = areaOf(this);
    if (!a) return kNoWindow;
    QMdiSubWindow* sub = a->activeSubWindow();
    // Qt reports no active subwindow while the frame itself is inactive; the current one still
    // tells which child was last in use, so commands keep their target.
    if (!sub) sub = a->currentSubWindow();
    return sub ? HandleOfWidget(sub) : kNoWindow;
}

std::vector<WindowHandle> MdiFrame::children() const {
    std::vector<WindowHandle> out;
    QMdiArea* a = areaOf(this);
    if (!a) return out;
    // Gives a separate list of handles in creation order, so closeChildren can destroy windows
    // while walking it. Subwindows without a handle are left out.
    for (QMdiSubWindow* sub : a->subWindowList(QMdiArea::CreationOrder))
        if (WindowHandle h = HandleOfWidget(sub)) out.push_back(h);
    return out;
}

}  // namespace taskora
