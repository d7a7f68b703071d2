// Scroll bars on QScrollBar. The bar never moves by itself: a user's action is reported
// and the thumb goes back where the program put it, until the program moves it.
#include <QGridLayout>
#include <QScrollBar>

#include "platform/qt/internal.h"
#include "platform/controls.h"

namespace taskora {
namespace {

// Finds the widget and the state slot for a window's bar. A null result does not mean failure:
// position and range live in impl->scroll, so callers test impl for the window and the returned
// bar only before touching the widget. For an unknown window index is not written, which is why
// callers start it at 0.
QScrollBar* barOf(WindowHandle window, int which, WindowImpl** implOut, int* index) {
    WindowImpl* impl = ImplOf(window);
    *implOut = impl;
    if (!impl) return nullptr;
    if (which == SB_CTL) {
        *index = 0;
        return qobject_cast<QScrollBar*>(impl->outer.data());
    }
    *index = which == SB_HORZ ? 0 : 1;
    return impl->bars[*index];
}

}  // namespace

QWidget* WrapWithScrollBars(WindowImpl* impl, QWidget* client, uint32_t style) {
    if (!(style & (WS_HSCROLL | WS_VSCROLL))) return client;
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(client, 0, 0);
    client->setParent(box);
    WindowHandle h = HandleOfWidget(client);
    // When the widget has no registered handle, the host widget is asked for its own; the cast
    // requires client to be a HostWidget in that case.
    if (!h) h = static_cast<HostWidget*>(client)->window();
    if (style & WS_VSCROLL) {
        auto* v = new QScrollBar(Qt::Vertical, box);
        // With an empty range there is nothing to scroll until the program calls SetScrollRange.
        v->setRange(0, 0);
        grid->addWidget(v, 0, 1);
        impl->bars[1] = v;
        AdaptScrollBar(v, h, kNoWindow, false, h, 1);
    }
    if (style & WS_HSCROLL) {
        auto* hb = new QScrollBar(Qt::Horizontal, box);
        hb->setRange(0, 0);
        grid->addWidget(hb, 1, 0);
        impl->bars[0] = hb;
        AdaptScrollBar(hb, h, kNoWindow, true, h, 0);
    }
    return box;
}

int SetScrollRange(WindowHandle window, int which, int minimum, int maximum, bool) {
    WindowImpl* impl;
    int i = 0;
    QScrollBar* bar = barOf(window, which, &impl, &i);
    if (!impl) return 0;
    ScrollBarState& s = impl->scroll[i];
    // Limits given the wrong way round are swapped, since std::clamp needs the lower one first.
    s.min = std::min(minimum, maximum);
    s.max = std::max(minimum, maximum);
    // A position outside the new range moves to the nearest end: 80 becomes 50 when the range
    // shrinks to 0..50.
    s.pos = std::clamp(s.pos, s.min, s.max);
    if (bar) {
        // The change comes from the program, so the bar must not signal it as if it had been moved
        // by the user. It still redraws, as that does not depend on signals.
        QSignalBlocker block(bar);
        bar->setRange(s.min, s.max);
        bar->setSliderPosition(s.pos);
    }
    return 1;
}

void GetScrollRange(WindowHandle window, int which, int* minimum, int* maximum) {
    WindowImpl* impl;
    int i = 0;
    barOf(window, which, &impl, &i);
    if (minimum) *minimum = impl ? impl->scroll[i].min : 0;
    if (maximum) *maximum = impl ? impl->scroll[i].max : 0;
}

int SetScrollPos(WindowHandle window, int which, int position, bool) {
    WindowImpl* impl;
    int i = 0;
    QScrollBar* bar = barOf(window, which, &impl, &i);
    if (!impl) return 0;
    ScrollBarState& s = impl->scroll[i];
    int previous = s.pos;
    // The stored position is clamped too, so a later GetScrollPos can differ from the value passed
    // in.
    s.pos = std::clamp(position, s.min, s.max);
    if (bar) {
        QSignalBlocker block(bar);
        bar->setSliderPosition(s.pos);
    }
    return previous;
}

int GetScrollPos(WindowHandle window, int which) {
    WindowImpl* impl;
    int i = 0;
    barOf(window, which, &impl, &i);
    return impl ? impl->scroll[i].pos : 0;
}

void ShowScrollBar(WindowHandle window, int which, bool show) {
    WindowImpl* impl;
    int i = 0;
    if (QScrollBar* bar = barOf(window, which, &impl, &i)) bar->setVisible(show);
}

ScrollBarControl::ScrollBarControl(bool horizontal) : Window(ClassNamed("ScrollBar")), m_horizontal(horizontal) {}

// Called by the controls' creation to replace the host with a real bar.
QWidget* MakeScrollBarWidget(ScrollBarControl* control, QWidget* parent, WindowHandle self, WindowHandle notify) {
    auto* bar = new QScrollBar(control->horizontal() ? Qt::Horizontal : Qt::Vertical, parent);
    bar->setRange(0, 0);
    // A control keeps its state in slot 0 whether horizontal or vertical, matching the index barOf
    // gives for SB_CTL.
    AdaptScrollBar(bar, notify, self, control->horizontal(), self, 0);
    return bar;
}

}  // namespace taskora
