// Window objects, their handles and the calls that act on a window by handle.
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTimer>

#include <cstring>
#include <map>
#include <set>

#include "platform/application.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/mdi.h"
#include "platform/qt/internal.h"
#include "platform/qt/screen.h"
#include "platform/resources.h"

namespace taskora {
namespace {

// Gives Win32-style windows on top of Qt widgets. A registry maps numeric handles to Window
// objects, and each created object owns a WindowImpl with its widgets, invalid region and backing
// image. Window::create takes a handle, builds the widgets, sends WM_CREATE, runs setupWindow and
// shows the window. Messages go through Dispatch to Window::handle, which tries the on... methods
// first and then defaultHandle. Calls such as ShowWindow and MoveWindow look their handle up with
// ImplOf and do nothing for a dead one. DestroyWindow takes the children first, forgets the handle
// and leaves deleting widgets and objects to the event loop.
struct Registry {
    std::map<WindowHandle, Window*> windows;
    // Only counts up, so a handle kept after its window has gone finds nothing instead of some
    // later window.
    WindowHandle next = 0x100;
    // Objects whose delete is queued. The queued call and ~Window both erase from it, so an object
    // deleted early by other code is not deleted a second time.
    std::set<Window*> awaitingDelete;
};

// Built on first use, so it is ready whenever the first window asks for a handle.
Registry& registry() {
    static Registry r;
    return r;
}

QImage imageOf(const Bitmap& b) {
    QImage img(b.width(), b.height(), QImage::Format_RGB32);
    // Source rows follow each other without padding, four bytes a pixel: at width 16, row 2 starts
    // at element 32 and 64 bytes are copied. scanLine finds the target row, whatever the stride of
    // the QImage.
    for (int y = 0; y < b.height(); ++y)
        std::memcpy(img.scanLine(y), b.bits() + static_cast<size_t>(y) * b.width(), b.width() * 4);
    return img;
}

// An unknown name or an empty picture ends as the arrow, so the caller gets a usable cursor in
// each case.
QCursor cursorFor(const std::string& name) {
    if (name.empty() || name == IDC_ARROW) return Qt::ArrowCursor;
    if (name == IDC_CROSS) return Qt::CrossCursor;
    if (name == IDC_IBEAM) return Qt::IBeamCursor;
    if (name == IDC_WAIT) return Qt::WaitCursor;
    int hx = 0, hy = 0;
    Bitmap b = LoadCursorPicture(name, &hx, &hy);
    if (b.isEmpty()) return Qt::ArrowCursor;
    // RGB32 has no alpha channel; without this conversion the zero written below would show as
    // black instead of transparent.
    QImage img = imageOf(b).convertToFormat(QImage::Format_ARGB32);
    // White is the cursor's transparent part.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) img.setPixel(x, y, 0);
    return QCursor(QPixmap::fromImage(img), hx, hy);
}

QWidget* parentClient(Window* parent) {
    WindowImpl* impl = ImplOfObject(parent);
    if (impl->host) return impl->host;
    return impl->outer;
}

// The one-pixel black border of a child made with WS_BORDER; the client area inside it.
class BorderFrame : public QFrame {
public:
    explicit BorderFrame(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        QPalette p = palette();
        // A Plain frame is drawn in the palette's WindowText colour, so this is what makes the
        // border black.
        p.setColor(QPalette::WindowText, Qt::black);
        setPalette(p);
    }
    // Sets the client's size at once, shown or not, so the backing image follows.
    void fitClient() {
        // contentsRect leaves out the frame line: in a border of 100 by 30 the client gets 98 by
        // 28, starting at (1, 1).
        for (QObject* child : children())
            if (auto* w = qobject_cast<QWidget*>(child)) w->setGeometry(contentsRect());
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        fitClient();
    }
};

// A child window's host, inside a border when the style asks for one; yields what is
// moved and shown.
QWidget* makeChildHost(WindowImpl* impl, WindowHandle handle, QWidget* parent) {
    // The two widgets differ only with a border: impl->host is the client that is drawn on, and
    // the return value is what becomes impl->outer.
    if (!(impl->style & WS_BORDER)) {
        impl->host = new HostWidget(handle, parent);
        return impl->host;
    }
    auto* border = new BorderFrame(parent);
    impl->host = new HostWidget(handle, border);
    return border;
}

// Needed after a resize by code, because Qt holds back the resize event of a hidden widget until
// it is shown. Other kinds of outer widget are left alone.
void fitBorderedClient(WindowImpl* impl) {
    if (auto* border = dynamic_cast<BorderFrame*>(impl->outer.data())) border->fitClient();
}

// The delete waits for the event loop because DestroyWindow is often reached from one of the
// window's own handlers, as with WM_CLOSE in defaultHandle; deleting at once would pull the object
// away under the running method.
void scheduleDelete(Window* w) {
    registry().awaitingDelete.insert(w);
    QTimer::singleShot(0, qApp, [w] {
        if (registry().awaitingDelete.erase(w)) delete w;
    });
}

}  // namespace

QString toQt(const std::string& latin1) { return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size())); }

// Characters beyond Latin-1 become question marks: U+00E4 stays as byte E4, while U+20AC turns
// into '?'. A character that UTF-16 stores as two units gives two of them.
std::string fromQt(const QString& text) {
    QString t = text;
    for (auto& c : t)
        if (c.unicode() > 0xFF) c = QChar('?');
    QByteArray b = t.toLatin1();
    return std::string(b.constData(), b.size());
}

QColor toQColor(Color c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Null for an unknown handle, for a destroyed window, and also while create is still building the
// widgets, since the object gets its WindowImpl only after that. Test this before acting on a
// handle.
WindowImpl* ImplOf(WindowHandle h) {
    auto it = registry().windows.find(h);
    if (it == registry().windows.end()) return nullptr;
    WindowImpl* impl = ImplOfObject(it->second);
    return impl && !impl->destroyed ? impl : nullptr;
}

// Looser than WindowFromHandle: it also finds an object that is registered but has no live
// WindowImpl.
Window* ObjectOf(WindowHandle h) {
    auto it = registry().windows.find(h);
    return it == registry().windows.end() ? nullptr : it->second;
}

WindowHandle NewHandle(Window* w) {
    WindowHandle h = registry().next++;
    registry().windows[h] = w;
    return h;
}

void ForgetHandle(WindowHandle h) { registry().windows.erase(h); }

// Climbs from an inner widget, such as the one with the focus, to the nearest one tagged with a
// live handle. A tag left on a window already destroyed is passed over and the climb goes on.
WindowHandle HandleOfWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property("taskoraWindow");
        if (v.isValid()) {
            WindowHandle h = v.toUInt();
            if (ImplOf(h)) return h;
        }
    }
    return kNoWindow;
}

long Dispatch(WindowHandle h, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Window* w = ObjectOf(h);
    // Events that Qt sends while create is still building the widgets stop here, before the object
    // is ready for them.
    if (!ImplOfObject(w)) return 0;
    return w->handle({h, message, wParam, lParam});
}

Window::Window(WindowClass windowClass) : m_class(std::move(windowClass)) {}

Window::~Window() {
    registry().awaitingDelete.erase(this);
    // The derived part of the object is already gone here, so WM_DESTROY sent from this place
    // reaches only the base class's handlers.
    if (m_handle && ImplOf(m_handle)) DestroyWindow(m_handle);
    // DestroyWindow has just queued this object for deletion; taking it out again keeps the queued
    // call from deleting it twice.
    registry().awaitingDelete.erase(this);
    ForgetHandle(m_handle);
}

Window* Window::parent() const { return m_impl ? ObjectOf(m_impl->parent) : nullptr; }

namespace {

Point pointOf(intptr_t lParam) { return {LOSHORT(lParam), HISHORT(lParam)}; }
MouseKeys keysOf(uintptr_t wParam) { return static_cast<MouseKeys>(wParam); }
WindowHandle controlOf(intptr_t lParam) { return static_cast<WindowHandle>(lParam); }
int scrollCodeOf(uintptr_t wParam) { return LOWORD(wParam); }
int thumbOf(uintptr_t wParam) { return HIWORD(wParam); }

}  // namespace

// A handler that returns true ends the message with the answer 0; on false the default handling
// gets it as well.
long Window::handle(const Message& message) { return dispatchStandard(message) ? 0 : defaultHandle(message); }

bool Window::dispatchStandard(const Message& m) {
    using B = MouseButton;
    const uintptr_t w = m.wParam;
    const intptr_t l = m.lParam;
    switch (m.message) {
    case WM_CREATE: return onCreate();
    case WM_DESTROY: return onDestroy();
    case WM_SIZE: return onSize(w, {LOWORD(l), HIWORD(l)});
    case WM_SETFOCUS: return onFocusGained();
    case WM_KILLFOCUS: return onFocusLost();
    case WM_KEYDOWN: return onKeyDown(static_cast<uint32_t>(w));
    case WM_CHAR: return onChar(static_cast<unsigned char>(w));
    case WM_MOUSEMOVE: return onMouseMove(pointOf(l), keysOf(w));
    // The wheel distance is a signed number in the high word, hence the cast: 0xFF88 must arrive
    // as -120, not as 65416. The low word carries the keys.
    case WM_MOUSEWHEEL: return onMouseWheel(static_cast<int16_t>(HIWORD(w)), pointOf(l), keysOf(LOWORD(w)));
    case WM_LBUTTONDOWN: return onMouseDown(B::Left, pointOf(l), keysOf(w));
    case WM_RBUTTONDOWN: return onMouseDown(B::Right, pointOf(l), keysOf(w));
    case WM_MBUTTONDOWN: return onMouseDown(B::Middle, pointOf(l), keysOf(w));
    case WM_LBUTTONUP: return onMouseUp(B::Left, pointOf(l), keysOf(w));
    case WM_RBUTTONUP: return onMouseUp(B::Right, pointOf(l), keysOf(w));
    case WM_MBUTTONUP: return onMouseUp(B::Middle, pointOf(l), keysOf(w));
    case WM_LBUTTONDBLCLK: return onDoubleClick(B::Left, pointOf(l), keysOf(w));
    case WM_RBUTTONDBLCLK: return onDoubleClick(B::Right, pointOf(l), keysOf(w));
    case WM_MBUTTONDBLCLK: return onDoubleClick(B::Middle, pointOf(l), keysOf(w));
    // Menus and accelerators leave lParam 0; a control puts its handle there.
    case WM_COMMAND: return l ? onControlNotify(LOWORD(w), HIWORD(w), controlOf(l)) : onCommand(LOWORD(w));
    case WM_TIMER: return onTimer(w);
    case WM_HSCROLL: return onHScroll(scrollCodeOf(w), thumbOf(w), controlOf(l));
    case WM_VSCROLL: return onVScroll(scrollCodeOf(w), thumbOf(w), controlOf(l));
    case WM_COMMNOTIFY: return onCommNotify(static_cast<int>(w), LOWORD(l));
    default: return false;
    }
}

long Window::defaultHandle(const Message& m) {
    switch (m.message) {
    case WM_PAINT: {
        Rect invalid;
        // Without a device context paint is skipped, so paint can rely on the reference it gets.
        if (auto dc = BeginPaint(m.window, &invalid)) paint(*dc, invalid);
        return 0;
    }
    case WM_CLOSE:
        // canClose is the window's veto. DestroyWindow itself does not ask, so code that must
        // respect unsaved work has to go through WM_CLOSE.
        if (canClose()) DestroyWindow(m.window);
        return 0;
    case WM_SYSCOMMAND:
        // In WM_SYSCOMMAND the low four bits belong to the system and are masked off before
        // comparing: 0xF032 counts as 0xF030.
        switch (m.wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            ShowWindow(m.window, SW_SHOWMAXIMIZED);
            BringWindowToTop(m.window);  // a second start brings the first copy forward
            break;
        case SC_MINIMIZE: ShowWindow(m.window, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(m.window, SW_RESTORE); break;
        // Goes through WM_CLOSE rather than straight to DestroyWindow, so that canClose is asked
        // here too.
        case SC_CLOSE: SendMessage(m.window, WM_CLOSE); break;
        default: break;
        }
        return 0;
    default:
        return 0;
    }
}

int Window::create(Window* parent, const std::string& title, int x, int y, int width, int height,
                   int showCommand, uint32_t style, int controlId) {
    if (m_handle) return 0;  // a window object is created once; a destroyed one is on its way out
    if (!StartPlatform()) return 0;
    if (parent && !ImplOf(parent->hwnd())) return 0;
    // The handle comes first because the widgets are built with it. It resolves to the object at
    // once, but ImplOf answers null until m_impl is set further down.
    m_handle = NewHandle(this);
    m_controlId = controlId;
    auto impl = std::make_unique<WindowImpl>();
    impl->owner = this;
    impl->style = style;
    impl->parent = parent ? parent->hwnd() : kNoWindow;
    impl->title = title;
    auto* frame = dynamic_cast<MdiFrame*>(this);
    auto* parentFrame = dynamic_cast<MdiFrame*>(parent);
    WindowImpl* parentImpl = ImplOfObject(parent);
    bool isChild = false;
    // The order of these cases counts. A frame is recognised before its parent is looked at, and
    // whatever is created in a frame becomes an MDI subwindow before MakeControlWidget is asked.
    // Only what is left over becomes a plain child or a window of its own.
    if (frame) {
        auto* fw = new FrameWidget(m_handle);
        auto* area = new QMdiArea(fw);
        area->setBackground(QBrush(toQColor(m_class.background)));
        fw->setCentralWidget(area);
        impl->outer = fw;
        impl->mdiArea = area;
    } else if (parentFrame) {
        auto* host = new HostWidget(m_handle, nullptr);
        QMdiSubWindow* sub = parentImpl->mdiArea->addSubWindow(WrapWithScrollBars(impl.get(), host, style));
        // Qt would otherwise delete the subwindow as soon as it closes; here DestroyWindow decides
        // when the widget goes.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        impl->outer = sub;
        impl->host = host;
    } else if (QWidget* control = MakeControlWidget(this, parent ? parentClient(parent) : nullptr, m_handle, title)) {
        // A control gets no host in this case, so calls that need one, such as InvalidateRect,
        // SetCapture and SetWindowCursor, have no effect on it.
        impl->outer = control;
        isChild = parent != nullptr;
    } else if (parent && (parentImpl->host || parentImpl->outer)) {
        QWidget* inside = parentImpl->host ? static_cast<QWidget*>(parentImpl->host) : parentImpl->outer.data();
        impl->outer = makeChildHost(impl.get(), m_handle, inside);
        isChild = true;
    } else {
        auto* host = new HostWidget(m_handle, nullptr);
        impl->outer = WrapWithScrollBars(impl.get(), host, style);
        impl->host = host;
        if (style & WS_POPUP) MakePopupWidget(impl->outer);
    }
    QWidget* outer = impl->outer;
    // HandleOfWidget reads this tag to get from a Qt widget back to the handle.
    outer->setProperty("taskoraWindow", m_handle);
    if (impl->host) {
        impl->host->setProperty("taskoraWindow", m_handle);
        impl->host->setCursor(cursorFor(m_class.cursor));
        if (!m_class.focusOnClick) impl->host->setFocusPolicy(Qt::NoFocus);
    }
    outer->setWindowTitle(toQt(title));
    if (m_class.icon == IDI_HAND) {
        outer->setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical));
    } else if (m_class.icon == IDI_APPLICATION) {
        outer->setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_DesktopIcon));
    } else if (!m_class.icon.empty()) {
        Bitmap icon = LoadIcon(m_class.icon);
        if (!icon.isEmpty()) outer->setWindowIcon(QIcon(QPixmap::fromImage(imageOf(icon))));
    }
    // The position is set only when both coordinates are given; one CW_USEDEFAULT leaves the
    // placing to Qt.
    if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) outer->move(x, y);
    // Without a size a child gets 100 by 30 and other windows 400 by 300. A negative size becomes
    // 0.
    int w = width == CW_USEDEFAULT ? (isChild ? 100 : 400) : std::max(width, 0);
    int h = height == CW_USEDEFAULT ? (isChild ? 30 : 300) : std::max(height, 0);
    outer->resize(w, h);
    fitBorderedClient(impl.get());
    // From here on the window is live for ImplOf. It has to come before InvalidateRect and
    // WM_CREATE, which would otherwise find no window.
    m_impl = std::move(impl);
    if (!isChild) WatchOuterWidget(outer, m_handle);
    // No backing image yet: a child's client has no size of its own until it is laid out
    // at its show, and whatever draws first (a paint, GetDC, a move or the show) makes it.
    InvalidateRect(m_handle, nullptr, true);
    Dispatch(m_handle, WM_CREATE, 0, 0);
    // The handler may have destroyed the window, so it is looked up again before setupWindow puts
    // children into it; the same holds after setupWindow.
    if (!ImplOf(m_handle)) return 0;
    setupWindow();
    if (!ImplOf(m_handle)) return 0;
    ShowWindow(m_handle, showCommand);
    return 1;
}

int SetWindowCursor(WindowHandle h, const std::string& cursorName) {
    WindowImpl* impl = ImplOf(h);
    if (!impl || !impl->host) return 0;
    impl->host->setCursor(cursorFor(cursorName));
    return 1;
}

bool IsWindow(WindowHandle h) { return ImplOf(h) != nullptr; }

Window* WindowFromHandle(WindowHandle h) { return ImplOf(h) ? ObjectOf(h) : nullptr; }

long SendMessage(WindowHandle h, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!ImplOf(h)) return 0;
    return Dispatch(h, message, wParam, lParam);
}

// Only the pointer travels, in lParam, and the handler has run by the time this returns, so the
// record must stay valid just that long unless the receiver keeps it.
long SendChosenRecord(WindowHandle owner, Node* record) {
    return SendMessage(owner, kChosenRecord, 0, reinterpret_cast<intptr_t>(record));
}

Node* ChosenRecordOf(const Message& m) {
    return m.message == kChosenRecord ? reinterpret_cast<Node*>(m.lParam) : nullptr;
}

int DestroyWindow(WindowHandle h) {
    WindowImpl* impl = ImplOf(h);
    if (!impl) return 0;
    // Asked while the window still counts as one: MainWindow() answers only for live windows.
    const bool wasMain = h == MainWindow();
    // Collected first, because each DestroyWindow erases entries from the map this loop walks
    // through.
    std::vector<WindowHandle> children;
    for (const auto& [child, w] : registry().windows)
        if (WindowImpl* i = ImplOfObject(w); i && !i->destroyed && i->parent == h) children.push_back(child);
    // Children that go with their parent hand the activation on to nobody.
    static int destroyingChildren = 0;
    // A counter and not a flag, since the calls nest: when a grandchild is done, the child around
    // it still counts as going with its parent.
    ++destroyingChildren;
    for (WindowHandle c : children) DestroyWindow(c);
    --destroyingChildren;
    Dispatch(h, WM_DESTROY, 0, 0);
    // The WM_DESTROY handler may itself have destroyed the window. That inner call then did the
    // whole job, and the old impl pointer is no longer valid.
    impl = ImplOf(h);
    if (!impl) return 1;
    // Set before the clean-up, so that calls made from here on see a dead window and a second
    // DestroyWindow returns 0.
    impl->destroyed = true;
    KillWindowTimers(h);
    Window* w = ObjectOf(h);
    // Takes the WindowImpl away from the object; it is freed when this function returns. Code that
    // keeps a WindowImpl pointer across a message must therefore look it up again.
    std::unique_ptr<WindowImpl> gone = WindowAccess::detach(*w);
    ForgetHandle(h);
    if (gone->outer) {
        gone->outer->setProperty("taskoraWindow", QVariant());
        // As the MDI client did: the child that was active before the one that goes becomes
        // active again, not whichever the focus chain reaches first.
        QMdiArea* area = nullptr;
        QMdiSubWindow* next = nullptr;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(gone->outer.data())) {
            area = sub->mdiArea();
            if (area && area->activeSubWindow() == sub && destroyingChildren == 0) {
                // The list runs from the oldest activation to the newest, so it is read from the
                // back. With A, B and C activated in that order and C going, B is chosen, or A if
                // B is hidden or minimized.
                const QList<QMdiSubWindow*> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
                for (auto it = history.rbegin(); it != history.rend() && !next; ++it)
                    if (*it != sub && (*it)->isVisible() && !(*it)->isMinimized()) next = *it;
            }
            // The successor is picked before this, as removing the subwindow changes the area's
            // own list and active window.
            if (area) area->removeSubWindow(sub);
        }
        gone->outer->hide();
        // Not deleted at once, because this may run inside an event of that very widget.
        gone->outer->deleteLater();
        if (next) area->setActiveSubWindow(next);
    }
    if (wasMain) MainWindowEnded();
    scheduleDelete(w);
    return 1;
}

// Unlike the Win32 call of this name, which minimizes, this asks the window to close, and canClose
// can refuse.
void CloseWindow(WindowHandle h) {
    if (ImplOf(h)) SendMessage(h, WM_CLOSE);
}

// The result tells whether the window was visible before, not whether the call worked: showing a
// hidden window gives 0.
int ShowWindow(WindowHandle h, int cmd) {
    WindowImpl* impl = ImplOf(h);
    if (!impl || !impl->outer) return 0;
    QWidget* o = impl->outer;
    bool wasVisible = o->isVisible();
    switch (cmd) {
    case SW_HIDE: o->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: o->showMinimized(); break;
    case SW_SHOWMAXIMIZED: o->showMaximized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: o->showNormal(); break;
    default: o->show(); break;
    }
    if (cmd != SW_HIDE && impl->host) {
        EnsureBacking(impl);
    }
    // Only a window that was hidden is activated; showing a visible one again does not take the
    // activation from another.
    if (cmd != SW_HIDE && !wasVisible) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(o)) {
            if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
        } else if (o->isWindow()) {
            o->activateWindow();
            QApplication::setActiveWindow(o);
        }
    }
    return wasVisible ? 1 : 0;
}

bool IsIconic(WindowHandle h) {
    WindowImpl* impl = ImplOf(h);
    return impl && impl->outer && impl->outer->isMinimized();
}

bool IsZoomed(WindowHandle h) {
    WindowImpl* impl = ImplOf(h);
    return impl && impl->outer && impl->outer->isMaximized();
}

bool IsWindowVisible(WindowHandle h) {
    WindowImpl* impl = ImplOf(h);
    return impl && impl->outer && impl->outer->isVisible();
}

int MoveWindow(WindowHandle h, int x, int y, int width, int height, bool repaint) {
    WindowImpl* impl = ImplOf(h);
    if (!impl || !impl->outer) return 0;
    impl->outer->move(x, y);
    impl->outer->resize(std::max(width, 0), std::max(height, 0));
    // A hidden border gets no resize event yet, so its client is fitted here, before EnsureBacking
    // reads the client's size.
    fitBorderedClient(impl);
    if (impl->host) EnsureBacking(impl);
    if (repaint) InvalidateRect(h, nullptr, true);
    return 1;
}

Rect GetClientRect(WindowHandle h) {
    WindowImpl* impl = ImplOf(h);
    if (!impl) return {};
    // The client is the host if there is one, the MDI area for a frame, and the widget itself for
    // a control.
    QWidget* client = impl->host ? static_cast<QWidget*>(impl->host) : impl->mdiArea ? static_cast<QWidget*>(impl->mdiArea) : impl->outer.data();
    if (!client) return {};
    return {0, 0, client->width(), client->height()};
}

Rect GetWindowRect(WindowHandle h) {
    WindowImpl* impl = ImplOf(h);
    if (!impl || !impl->outer) return {};
    QRect g = impl->outer->isWindow() ? impl->outer->frameGeometry() : impl->outer->geometry();
    // Right and bottom lie just past the last pixel, whereas QRect::right() is the last pixel
    // itself: left 10 and width 100 give 110, not 109.
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

static QWidget* clientWidget(WindowImpl* impl) {
    if (impl->host) return impl->host;
    if (impl->mdiArea) return impl->mdiArea;
    return impl->outer;
}

Point ClientToScreen(WindowHandle h, Point p) {
    WindowImpl* impl = ImplOf(h);
    if (!impl || !clientWidget(impl)) return p;
    QPoint g = clientWidget(impl)->mapToGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

Point ScreenToClient(WindowHandle h, Point p) {
    WindowImpl* impl = ImplOf(h);
    if (!impl || !clientWidget(impl)) return p;
    QPoint l = clientWidget(impl)->mapFromGlobal(QPoint(p.x, p.y));
    return {l.x(), l.y()};
}

void SetWindowText(WindowHandle h, const std::string& text) {
    WindowImpl* impl = ImplOf(h);
    if (!impl) return;
    impl->title = text;
    if (impl->outer) impl->outer->setWindowTitle(toQt(text));
    ApplyControlText(impl, text);
    // Sent after the title is stored, so a handler that calls GetWindowText sees the new text. The
    // pointer in lParam is good only during the call.
    Dispatch(h, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(text.c_str()));
}

std::string GetWindowText(WindowHandle h) {
    WindowImpl* impl = ImplOf(h);
    return impl ? impl->title : std::string();
}

std::string GetClassName(WindowHandle h) {
    Window* w = WindowFromHandle(h);
    return w ? w->windowClass().name : std::string();
}

WindowHandle GetParent(WindowHandle h) {
    WindowImpl* impl = ImplOf(h);
    return impl && ImplOf(impl->parent) ? impl->parent : kNoWindow;
}

void EnsureBacking(WindowImpl* impl) {
    if (!impl || !impl->host) return;
    // An image of no width or height is null in Qt and cannot be painted on, so an empty client
    // still gets one pixel.
    QSize size = impl->host->size().expandedTo(QSize(1, 1));
    if (impl->backing.size() == size) return;
    QImage fresh(size, QImage::Format_RGB32);
    const WindowClass& cls = impl->owner->windowClass();
    fresh.fill(toQColor(cls.paintsBackground ? cls.background : kWhite));
    // The old picture is kept at the top left and only new space shows the background: from 100 to
    // 120 wide, the first 100 columns stay and 20 are filled.
    if (!impl->backing.isNull()) {
        QPainter p(&fresh);
        p.drawImage(0, 0, impl->backing);
    }
    impl->backing = fresh;
}

void InvalidateRect(WindowHandle h, const Rect* rect, bool erase) {
    if (h == kNoWindow) {
        InvalidateDesktop();
        return;
    }
    WindowImpl* impl = ImplOf(h);
    if (!impl || !impl->host) return;
    QRect r = rect ? QRect(rect->left, rect->top, rect->width(), rect->height()) : impl->host->rect();
    impl->invalid += r;
    // Stays set once asked for: a later call with erase false does not take back an earlier
    // request.
    impl->eraseBackground = impl->eraseBackground || erase;
    impl->host->update(r);
}

void ValidateRect(WindowHandle h, const Rect* rect) {
    WindowImpl* impl = ImplOf(h);
    if (!impl) return;
    if (!rect) impl->invalid = QRegion();
    else impl->invalid -= QRect(rect->left, rect->top, rect->width(), rect->height());
}

void PaintIfNeeded(WindowHandle h) {
    WindowImpl* impl = ImplOf(h);
    if (!impl || impl->invalid.isEmpty()) return;
    Dispatch(h, WM_PAINT, 0, 0);
    // Looked up again because the handler may have destroyed the window and freed the WindowImpl.
    if ((impl = ImplOf(h))) impl->invalid = QRegion();  // a handler that did not paint is not asked again
}

void UpdateWindow(WindowHandle h) { PaintIfNeeded(h); }

void ScrollWindow(WindowHandle h, int dx, int dy, const Rect* clip) {
    WindowImpl* impl = ImplOf(h);
    if (!impl || !impl->host || (dx == 0 && dy == 0)) return;
    Rect area = clip ? *clip : GetClientRect(h);
    if (auto dc = GetDC(h)) dc->ScrollDC(dx, dy, &area);
    // The strip the move uncovered needs painting.
    QRegion uncovered(QRect(area.left, area.top, area.width(), area.height()));
    // What the shifted area no longer covers is the gap. For 100 by 50 at the origin with dy -10,
    // the picture lands on rows -10 to 39, which leaves rows 40 to 49. A slanting move can leave
    // more than one rectangle.
    uncovered -= QRect(area.left + dx, area.top + dy, area.width(), area.height());
    for (const QRect& r : uncovered) {
        Rect strip{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        InvalidateRect(h, &strip, true);
    }
}

WindowHandle SetFocus(WindowHandle h) {
    WindowHandle previous = GetFocus();
    WindowImpl* impl = ImplOf(h);
    if (!impl) return previous;
    QWidget* target = impl->host ? static_cast<QWidget*>(impl->host) : impl->outer.data();
    if (!target) return previous;
    // Qt gives the keyboard only to a widget in the active window, so the top-level window is
    // activated before the target takes the focus.
    if (QWidget* top = target->window()) {
        top->activateWindow();
        QApplication::setActiveWindow(top);
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(impl->outer.data()))
        if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
    target->setFocus(Qt::OtherFocusReason);
    return previous;
}

WindowHandle GetFocus() { return HandleOfWidget(QApplication::focusWidget()); }

WindowHandle GetActiveWindow() { return HandleOfWidget(QApplication::activeWindow()); }

void BringWindowToTop(WindowHandle h) {
    WindowImpl* impl = ImplOf(h);
    if (!impl || !impl->outer) return;
    impl->outer->raise();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(impl->outer.data())) {
        if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
    } else if (impl->outer->isWindow()) {
        impl->outer->activateWindow();
    }
}

void EnableWindow(WindowHandle h, bool enable) {
    WindowImpl* impl = ImplOf(h);
    if (impl && impl->outer) impl->outer->setEnabled(enable);
}

// An empty class name or title matches any. Only windows without a parent count, and since handles
// rise and the map is sorted, the oldest match wins.
WindowHandle FindWindow(const std::string& className, const std::string& title) {
    for (const auto& [h, w] : registry().windows) {
        WindowImpl* impl = ImplOfObject(w);
        if (!impl || impl->destroyed || impl->parent != kNoWindow) continue;
        if (!className.empty() && w->windowClass().name != className) continue;
        if (!title.empty() && impl->title != title) continue;
        return h;
    }
    return kNoWindow;
}

namespace {
// May still name a window that has since been destroyed; GetCapture checks it before answering.
WindowHandle g_capture = kNoWindow;
}

WindowHandle SetCapture(WindowHandle h) {
    WindowHandle previous = GetCapture();
    if (previous && previous != h) ReleaseCapture();
    WindowImpl* impl = ImplOf(h);
    if (!impl || !impl->host) return previous;
    // Qt lets only visible widgets grab the mouse. For a hidden one the capture is just noted, and
    // GetCapture reports it all the same.
    if (impl->host->isVisible()) impl->host->grabMouse();
    g_capture = h;
    return previous;
}

void ReleaseCapture() {
    if (WindowImpl* impl = ImplOf(g_capture))
        if (impl->host) impl->host->releaseMouse();
    g_capture = kNoWindow;
}

WindowHandle GetCapture() { return IsWindow(g_capture) ? g_capture : kNoWindow; }

Point GetCursorPos() {
    QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

// A copy in order of creation, so a caller may destroy windows while going through it, though a
// handle further on can be dead by then.
std::vector<WindowHandle> LiveWindows() {
    std::vector<WindowHandle> out;
    for (const auto& [h, w] : registry().windows)
        if (WindowImpl* impl = ImplOfObject(w); impl && !impl->destroyed) out.push_back(h);
    return out;
}

}  // namespace taskora
