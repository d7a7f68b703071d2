// The caret (drawn by the host widget over the window's image) and the hourglass.
#include <QApplication>
#include <QCursor>

#include "platform/application.h"
#include "platform/caret.h"
#include "platform/cursor.h"
#include "platform/qt/internal.h"

namespace taskora {
namespace {

// Keeps a single caret for the whole program as plain values and leaves the drawing to
// DrawCaretOver, so a change here stores numbers and asks the owner's host widget to repaint. A
// window creates the caret, places it and shows it, and it stays unseen while its hide count is
// above zero. The hourglass is separate: a nesting depth kept in step with Qt's stack of override
// cursors.
struct Caret {
    WindowHandle owner = kNoWindow;
    int width = 1, height = 1, x = 0, y = 0;
    int hideCount = 1;  // a new caret is hidden
};

Caret& caret() {
    static Caret c;
    return c;
}

void refresh() {
    if (WindowImpl* impl = ImplOf(caret().owner))
        if (impl->host) impl->host->update();
}

int g_hourglass = 0;

}  // namespace

void CreateCaret(WindowHandle window, int width, int height) {
    refresh();
    // The refresh above must come first, while the old owner is still recorded, or its window
    // would keep the old caret on display.
    caret() = {window, std::max(1, width), std::max(1, height), 0, 0, 1};
}

void DestroyCaret() {
    refresh();
    caret() = {};
}

void ShowCaret(WindowHandle window) {
    Caret& c = caret();
    if (c.owner == kNoWindow || (window && window != c.owner)) return;
    // Hides add up: two HideCaret calls on a visible caret need two ShowCaret calls, while further
    // shows stop at zero and are not saved up.
    if (c.hideCount > 0) c.hideCount--;
    refresh();
}

void HideCaret(WindowHandle window) {
    Caret& c = caret();
    if (c.owner == kNoWindow || (window && window != c.owner)) return;
    c.hideCount++;
    refresh();
}

void SetCaretPos(int x, int y) {
    refresh();
    caret().x = x;
    caret().y = y;
    refresh();
}

Point GetCaretPos() { return {caret().x, caret().y}; }

CaretState GetCaretState() {
    const Caret& c = caret();
    if (!IsWindow(c.owner)) return {};
    return {c.owner, {c.x, c.y, c.x + c.width, c.y + c.height}, c.hideCount == 0};
}

void DrawCaretOver(WindowHandle window, QPainter& painter) {
    CaretState s = GetCaretState();
    if (s.owner != window || !s.visible) return;
    // This mode inverts the pixels already there and ignores the black passed to fillRect.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(QRect(s.rect.left, s.rect.top, s.rect.width(), s.rect.height()), Qt::black);
}

HourglassCursor::HourglassCursor() {
    ++g_hourglass;
    if (QCoreApplication::instance()) QApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassCursor::~HourglassCursor() {
    --g_hourglass;
    if (QCoreApplication::instance()) QApplication::restoreOverrideCursor();
}

int HourglassDepth() { return g_hourglass; }

}  // namespace taskora
