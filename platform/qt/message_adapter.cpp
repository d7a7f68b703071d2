// The one place where Qt events become numbered messages. Input (keys, characters, mouse)
// is posted, so that it waits in the queue as on Windows and DiscardMouseMessages can drop
// it; focus, size, paint and close are sent at once.
#include <QApplication>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleHints>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include <map>

#include "platform/application.h"
#include "platform/qt/internal.h"
#include "platform/system.h"

namespace taskora {
namespace {

const std::map<int, uint32_t>& keyTable() {
    static const std::map<int, uint32_t> table = {
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Clear, VK_CLEAR}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
        {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Select, VK_SELECT}, {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Execute, VK_EXECUTE},
        {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP},
        {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
        {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Minus, VK_OEM_MINUS},
        {Qt::Key_Period, VK_OEM_PERIOD},
    };
    return table;
}

// The keypad's own keys, which Qt marks with the keypad modifier; its arrows, Home, End and
// Enter (NumLock off, or always) are the main keys' codes, as on Windows.
const std::map<int, uint32_t>& keypadTable() {
    static const std::map<int, uint32_t> table = {
        {Qt::Key_0, VK_NUMPAD0}, {Qt::Key_1, VK_NUMPAD1}, {Qt::Key_2, VK_NUMPAD2}, {Qt::Key_3, VK_NUMPAD3},
        {Qt::Key_4, VK_NUMPAD4}, {Qt::Key_5, VK_NUMPAD5}, {Qt::Key_6, VK_NUMPAD6}, {Qt::Key_7, VK_NUMPAD7},
        {Qt::Key_8, VK_NUMPAD8}, {Qt::Key_9, VK_NUMPAD9}, {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},
        {Qt::Key_Minus, VK_SUBTRACT}, {Qt::Key_Slash, VK_DIVIDE},
        // The Finnish keypad's decimal key types a comma, others a point.
        {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Period, VK_DECIMAL},
    };
    return table;
}

int modifierBits(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? kShiftDown : 0) | ((m & Qt::ControlModifier) ? kControlDown : 0) |
           ((m & Qt::AltModifier) ? kAltDown : 0);
}

uintptr_t mouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    uintptr_t w = 0;
    if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
    if (buttons & Qt::RightButton) w |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) w |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) w |= MK_SHIFT;
    if (mods & Qt::ControlModifier) w |= MK_CONTROL;
    return w;
}

uint32_t buttonMessage(Qt::MouseButton b, int kind) {  // kind 0 down, 1 up, 2 double
    static const uint32_t left[3] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    static const uint32_t right[3] = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    static const uint32_t middle[3] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
    if (b == Qt::LeftButton) return left[kind];
    if (b == Qt::RightButton) return right[kind];
    if (b == Qt::MiddleButton) return middle[kind];
    return 0;
}

bool wantsDoubleClicks(WindowHandle w) {
    Window* o = ObjectOf(w);
    return o && (o->windowClass().style & CS_DBLCLKS);
}

void postMouse(WindowHandle w, QMouseEvent* me, int kind) {
    uint32_t msg = buttonMessage(me->button(), kind);
    if (kind == 2 && !wantsDoubleClicks(w)) msg = buttonMessage(me->button(), 0);  // as a second press
    if (!msg) return;
    QPoint p = me->position().toPoint();
    PostInput(w, msg, mouseKeyState(me->buttons() | me->button(), me->modifiers()), MAKELPARAM(p.x(), p.y()),
              modifierBits(me->modifiers()));
}

// A character as WM_CHAR gives it: Latin-1, Ctrl+letter as its control code, Ctrl+Enter LF.
int charOf(QKeyEvent* ke) {
    if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter))
        return (ke->modifiers() & Qt::ControlModifier) ? 10 : 13;
    if (ke->key() == Qt::Key_Escape) return 27;
    if (ke->key() == Qt::Key_Backspace) return 8;
    if (ke->key() == Qt::Key_Tab) return 9;
    if ((ke->modifiers() & Qt::ControlModifier) && ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z)
        return ke->key() - Qt::Key_A + 1;
    QString t = ke->text();
    if (t.isEmpty()) return -1;
    char16_t c = t.at(0).unicode();
    if (c < 32 && c != 8 && c != 9 && c != 10 && c != 13 && c != 27) return c ? c : -1;
    return c <= 0xFF ? c : '?';
}

bool translateAccelerator(WindowHandle w, QKeyEvent* ke) {
    const AcceleratorTable* table = ApplicationAccelerators();
    if (!table || !IsWindow(MainWindow())) return false;
    uint32_t vk = VirtualKeyOf(ke);
    if (!vk) return false;
    Qt::KeyboardModifiers m = ke->modifiers();
    uint32_t command = table->commandFor(vk, m & Qt::ShiftModifier, m & Qt::ControlModifier, m & Qt::AltModifier);
    if (!command) return false;
    // As a menu entry's: lParam 0 is what tells a command from a control's notification.
    PostMessage(MainWindow(), WM_COMMAND, command, 0);
    return true;
}

void keyDown(WindowHandle w, QKeyEvent* ke) {
    if (translateAccelerator(w, ke)) return;
    uint32_t vk = VirtualKeyOf(ke);
    bool alt = ke->modifiers() & Qt::AltModifier;
    int mods = modifierBits(ke->modifiers());
    if (vk) PostInput(w, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, ke->isAutoRepeat() ? 0x40000001 : 1, mods);
    int c = charOf(ke);
    if (c >= 0 && !alt) PostInput(w, WM_CHAR, static_cast<uintptr_t>(c), 1, mods);
}

// The last tap, so that a second one soon and near it on a window that takes double
// clicks is one, as a second click would be.
struct LastTap {
    WindowHandle window = kNoWindow;
    QPoint at;
    uint32_t when = 0;
};

LastTap& lastTap() {
    static LastTap tap;
    return tap;
}

// A finger acts as the left button: its touch is the press, its moves are moves with the
// button held, and lifting it (or the system taking the touch away) is the release. Only
// the first finger counts.
void postTouch(HostWidget* host, QTouchEvent* te) {
    if (te->points().isEmpty()) return;
    const QEventPoint& finger = te->points().front();
    WindowHandle w = host->window();
    QPoint p = host->mapFromGlobal(finger.globalPosition().toPoint());
    intptr_t at = MAKELPARAM(p.x(), p.y());
    int mods = modifierBits(te->modifiers());
    switch (te->type()) {
    case QEvent::TouchBegin: {
        LastTap& last = lastTap();
        const QStyleHints* hints = QGuiApplication::styleHints();
        uint32_t now = TickCount();
        bool twice = wantsDoubleClicks(w) && last.window == w &&
                     now - last.when <= static_cast<uint32_t>(hints->mouseDoubleClickInterval()) &&
                     (p - last.at).manhattanLength() <= hints->touchDoubleTapDistance();
        last = twice ? LastTap{} : LastTap{w, p, now};
        PostInput(w, twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, at, mods);
        break;
    }
    case QEvent::TouchUpdate:
        if (finger.state() == QEventPoint::State::Updated) PostInput(w, WM_MOUSEMOVE, MK_LBUTTON, at, mods);
        break;
    default:
        PostInput(w, WM_LBUTTONUP, 0, at, mods);
        break;
    }
}

uintptr_t scrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
    }
}

void adaptScrollBarImpl(QScrollBar* bar, WindowHandle notify, WindowHandle control, bool horizontal, WindowHandle owner, int index) {
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [=](int action) {
        uintptr_t code = scrollCodeOf(action);
        int pos = bar->sliderPosition();
        WindowImpl* impl = ImplOf(owner);
        if (impl) {
            QSignalBlocker block(bar);
            bar->setSliderPosition(impl->scroll[index].pos);
        }
        Dispatch(notify, horizontal ? WM_HSCROLL : WM_VSCROLL, code | (static_cast<uintptr_t>(pos & 0xFFFF) << 16),
                 static_cast<intptr_t>(control));
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [=] {
        Dispatch(notify, horizontal ? WM_HSCROLL : WM_VSCROLL,
                 SB_THUMBPOSITION | (static_cast<uintptr_t>(bar->sliderPosition() & 0xFFFF) << 16),
                 static_cast<intptr_t>(control));
    });
}

}  // namespace

// Controls and menus speak through Qt's signals; they become messages here too.

void AdaptScrollBar(QScrollBar* bar, WindowHandle notify, WindowHandle control, bool horizontal, WindowHandle owner, int index) {
    adaptScrollBarImpl(bar, notify, control, horizontal, owner, index);
}

void AdaptButton(QPushButton* button, WindowHandle self) {
    QObject::connect(button, &QPushButton::clicked, button, [self] { NotifyParent(self, BN_CLICKED); });
}

void AdaptEdit(QPlainTextEdit* edit, WindowHandle self) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [self] { NotifyParent(self, EN_CHANGE); });
}

void AdaptLineEdit(QLineEdit* edit, WindowHandle self) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [self] { NotifyParent(self, EN_CHANGE); });
}

void AdaptComboBox(QComboBox* box, WindowHandle self) {
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [self](int) { NotifyParent(self, CBN_SELCHANGE); });
}

void AdaptMenuAction(QAction* action, WindowHandle owner, uint32_t command) {
    QObject::connect(action, &QAction::triggered, action, [owner, command] { PostMessage(owner, WM_COMMAND, command, 0); });
}

void NotifyParent(WindowHandle self, uint16_t code) {
    Window* w = WindowFromHandle(self);
    if (!w) return;
    WindowHandle parent = GetParent(self);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, (static_cast<uintptr_t>(code) << 16) | static_cast<uint16_t>(w->controlId()),
                static_cast<intptr_t>(self));
}

uint32_t VirtualKeyOf(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + (qtKey - Qt::Key_F1);
    auto it = keyTable().find(qtKey);
    return it == keyTable().end() ? 0 : it->second;
}

uint32_t VirtualKeyOf(const QKeyEvent* ke) {
    if (ke->modifiers() & Qt::KeypadModifier) {
        auto it = keypadTable().find(ke->key());
        if (it != keypadTable().end()) return it->second;
    }
    return VirtualKeyOf(ke->key());
}

int QtKeypadKeyOf(uint32_t vk) {
    for (const auto& [qt, v] : keypadTable())
        if (v == vk) return qt;
    return 0;
}

void ForgetLastTap() { lastTap() = {}; }

int QtKeyOf(uint32_t vk) {
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    for (const auto& [qt, v] : keyTable())
        if (v == vk) return qt;
    return 0;
}

HostWidget::HostWidget(WindowHandle window, QWidget* parent) : QWidget(parent), m_window(window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
}

bool HostWidget::event(QEvent* e) {
    WindowHandle w = m_window;
    if (e->isInputEvent() && !isEnabled()) return QWidget::event(e);  // a disabled window takes no input
    switch (e->type()) {
    case QEvent::KeyPress:
        keyDown(w, static_cast<QKeyEvent*>(e));
        return true;
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (uint32_t vk = VirtualKeyOf(ke))
            PostInput(w, (ke->modifiers() & Qt::AltModifier) ? WM_SYSKEYUP : WM_KEYUP, vk, 0xC0000001,
                      modifierBits(ke->modifiers()));
        return true;
    }
    case QEvent::MouseButtonPress:
        postMouse(w, static_cast<QMouseEvent*>(e), 0);
        return true;
    case QEvent::MouseButtonRelease:
        postMouse(w, static_cast<QMouseEvent*>(e), 1);
        return true;
    case QEvent::MouseButtonDblClick:
        postMouse(w, static_cast<QMouseEvent*>(e), 2);
        return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        postTouch(this, static_cast<QTouchEvent*>(e));
        e->accept();
        return true;
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint p = me->position().toPoint();
        Dispatch(w, WM_SETCURSOR, w, MAKELPARAM(1, WM_MOUSEMOVE));  // a window may set its own cursor
        PostInput(w, WM_MOUSEMOVE, mouseKeyState(me->buttons(), me->modifiers()), MAKELPARAM(p.x(), p.y()),
                  modifierBits(me->modifiers()));
        return true;
    }
    case QEvent::Wheel: {
        // The wheel came after these windows were written: it turns into the line steps of
        // the vertical bar, for windows that have one; the others get WM_MOUSEWHEEL.
        WindowImpl* impl = ImplOf(w);
        if (!impl) return true;
        auto* we = static_cast<QWheelEvent*>(e);
        if (!impl->bars[1]) {
            const int delta = std::clamp(we->angleDelta().y(), -32768, 32767);
            const QPoint p = we->position().toPoint();
            if (delta != 0)
                PostInput(w, WM_MOUSEWHEEL,
                          (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) |
                              mouseKeyState(we->buttons(), we->modifiers()),
                          MAKELPARAM(p.x(), p.y()), modifierBits(we->modifiers()));
            return true;
        }
        int steps = we->angleDelta().y() / 40;
        for (int i = 0; i < std::abs(steps) && IsWindow(w); ++i)
            PostInput(w, WM_VSCROLL, steps > 0 ? SB_LINEUP : SB_LINEDOWN, 0, 0);
        return true;
    }
    case QEvent::FocusIn:
        Dispatch(w, WM_SETFOCUS, 0, 0);
        return true;
    case QEvent::FocusOut:
        Dispatch(w, WM_KILLFOCUS, 0, 0);
        return true;
    default:
        return QWidget::event(e);
    }
}

void HostWidget::paintEvent(QPaintEvent*) {
    WindowImpl* impl = ImplOf(m_window);
    if (!impl) return;
    if (impl->ncPaintDue) {
        impl->ncPaintDue = false;
        Dispatch(m_window, WM_NCPAINT, 1, 0);
        impl = ImplOf(m_window);
        if (!impl) return;
    }
    PaintIfNeeded(m_window);
    impl = ImplOf(m_window);
    if (!impl) return;
    QPainter painter(this);
    painter.drawImage(0, 0, impl->backing);
    DrawCaretOver(m_window, painter);
}

void HostWidget::resizeEvent(QResizeEvent* e) {
    WindowImpl* impl = ImplOf(m_window);
    if (!impl) return;
    EnsureBacking(impl);
    InvalidateRect(m_window, nullptr, true);
    impl->ncPaintDue = true;
    uintptr_t kind = SIZE_RESTORED;
    if (impl->outer && impl->outer->isMaximized()) kind = SIZE_MAXIMIZED;
    if (impl->outer && impl->outer->isMinimized()) kind = SIZE_MINIMIZED;
    Dispatch(m_window, WM_SIZE, kind, MAKELPARAM(e->size().width(), e->size().height()));
}

FrameWidget::FrameWidget(WindowHandle window) : m_window(window) {}

namespace {

class OuterWatcher : public QObject {
public:
    OuterWatcher(QObject* parent, WindowHandle window) : QObject(parent), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Close:
            // Our own close decides: WM_CLOSE asks canClose() and destroys the window.
            e->ignore();
            if (IsWindow(m_window)) Dispatch(m_window, WM_CLOSE, 0, 0);
            return true;
        case QEvent::WindowStateChange: {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isMinimized()) Dispatch(m_window, WM_SIZE, SIZE_MINIMIZED, 0);
            return false;
        }
        case QEvent::Move:
            Dispatch(m_window, WM_MOVE, 0, 0);
            return false;
        default:
            return false;
        }
    }

private:
    WindowHandle m_window;
};

}  // namespace

void WatchOuterWidget(QWidget* outer, WindowHandle window) {
    outer->installEventFilter(new OuterWatcher(outer, window));
}

int GetKeyState(uint32_t vk) {
    // The state that came with the input message being handled, as Windows keeps it.
    int m = CurrentInputModifiers();
    bool down = false;
    if (vk == VK_SHIFT) down = m & kShiftDown;
    else if (vk == VK_CONTROL) down = m & kControlDown;
    else if (vk == VK_MENU) down = m & kAltDown;
    return down ? -128 : 0;
}

}  // namespace taskora
