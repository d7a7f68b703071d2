// What the Qt side of the platform shares between its files: the window record behind a
// handle, the host widget that turns Qt events into numbered messages, and the registry.
#pragma once

#include <QImage>
#include <QPainter>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegion>
#include <QScrollBar>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw_recording.h"
#include "platform/menu.h"
#include "platform/window.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace taskora {

class HostWidget;

struct ScrollBarState {
    int min = 0, max = 0, pos = 0;
    bool shown = false;
};

struct WindowImpl {
    Window* owner = nullptr;
    WindowHandle parent = kNoWindow;
    QPointer<QWidget> outer;      // what is shown, moved and closed
    QPointer<HostWidget> host;    // the client area (null for frames and native controls)
    QPointer<QMdiArea> mdiArea;   // frames: the area that holds the children
    QImage backing;               // the client area's picture
    QRegion invalid;
    bool eraseBackground = false;
    bool destroyed = false;
    bool ncPaintDue = true;
    std::unique_ptr<DrawRecording> recording;
    Menu menuBar;
    ScrollBarState scroll[2];
    QPointer<QScrollBar> bars[2];  // windows made with WS_HSCROLL / WS_VSCROLL
    uint32_t style = 0;
    std::string title;
};

// The platform's own way to a window object's record, which Window keeps private.
struct WindowAccess {
    static WindowImpl* impl(const Window* window) { return window ? window->m_impl.get() : nullptr; }
    static std::unique_ptr<WindowImpl> detach(Window& window) { return std::move(window.m_impl); }
};
// The record of a window object, also while it is being destroyed (ImplOf answers null then).
inline WindowImpl* ImplOfObject(const Window* window) { return WindowAccess::impl(window); }
// The widget that shows the window (a control's native widget), or null.
inline QWidget* OuterWidgetOf(const Window* window) {
    WindowImpl* impl = ImplOfObject(window);
    return impl ? impl->outer.data() : nullptr;
}

QString toQt(const std::string& latin1);
std::string fromQt(const QString& text);
QColor toQColor(Color c);

// The registry of live windows.
WindowImpl* ImplOf(WindowHandle window);
WindowHandle NewHandle(Window* window);
void ForgetHandle(WindowHandle window);
// The main window was destroyed: the message loop ends (at once, or when it is next run).
void MainWindowEnded();
WindowHandle HandleOfWidget(const QWidget* widget);  // the window a widget belongs to
Window* ObjectOf(WindowHandle window);
std::vector<WindowHandle> LiveWindows();

// Input messages carry the shift, control and alt state they came with.
constexpr int kShiftDown = 1, kControlDown = 2, kAltDown = 4;
void PostInput(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, int modifiers);
int CurrentInputModifiers();

// Delivers a message to the window now (the one place handle() is called from).
long Dispatch(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Makes sure the backing image matches the client size, painting new parts with the class
// background.
void EnsureBacking(WindowImpl* impl);
// Sends WM_PAINT when part of the window is invalid.
void PaintIfNeeded(WindowHandle window);
// The accelerator table of the application, or null.
const AcceleratorTable* ApplicationAccelerators();

// The host of a window's client area: every Qt event it gets becomes a message.
class HostWidget : public QWidget {
    Q_OBJECT
public:
    HostWidget(WindowHandle window, QWidget* parent);
    WindowHandle window() const { return m_window; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    WindowHandle m_window;
};

// The frame widget of an MDI frame.
class FrameWidget : public QMainWindow {
    Q_OBJECT
public:
    explicit FrameWidget(WindowHandle window);
    WindowHandle window() const { return m_window; }

private:
    WindowHandle m_window;
};

// Watches the outer widget of a window (frame, MDI child, top-level) for closes, moves and
// activation; part of the one adapter.
void WatchOuterWidget(QWidget* outer, WindowHandle window);

// Gives a window made with scroll-bar styles its bars; returns the widget that holds the
// client and the bars (the client itself when there are none).
QWidget* WrapWithScrollBars(WindowImpl* impl, QWidget* client, uint32_t style);

// The native widget of a control window (push button, edit, scroll bar), or null.
QWidget* MakeControlWidget(Window* window, QWidget* parent, WindowHandle self, const std::string& title);
void ApplyControlText(WindowImpl* impl, const std::string& text);

// The signals of controls and menus, turned into messages by the adapter.
void AdaptScrollBar(QScrollBar* bar, WindowHandle notify, WindowHandle control, bool horizontal, WindowHandle owner, int index);
void AdaptButton(QPushButton* button, WindowHandle self);
void AdaptEdit(QPlainTextEdit* edit, WindowHandle self);
void AdaptLineEdit(QLineEdit* edit, WindowHandle self);
void AdaptComboBox(QComboBox* box, WindowHandle self);
void AdaptMenuAction(QAction* action, WindowHandle owner, uint32_t command);
// WM_COMMAND with the control's id and the notification code to its parent.
void NotifyParent(WindowHandle self, uint16_t code);

// Virtual key of a Qt key, 0 when it has none.
uint32_t VirtualKeyOf(int qtKey);
// The Qt key of a virtual key (for test input).
int QtKeyOf(uint32_t virtualKey);
// Virtual key of a key event: the keypad's keys have their own (VK_NUMPAD0 ... VK_DECIMAL).
uint32_t VirtualKeyOf(const QKeyEvent* keyEvent);
// The Qt key that with the keypad modifier gives a keypad virtual key, 0 for other keys.
int QtKeypadKeyOf(uint32_t virtualKey);
// The next tap is a first one (test support, between tests).
void ForgetLastTap();

// Makes a top-level widget a WS_POPUP window: no frame, kept above the main window.
void MakePopupWidget(QWidget* outer);

// Draws the caret over the window's image when it belongs there.
void DrawCaretOver(WindowHandle window, QPainter& painter);
void FireTimerNow(uintptr_t id);
// A window's timers end with it.
void KillWindowTimers(WindowHandle window);
std::vector<uintptr_t> TimerIds();

// Headless message boxes, dialogs and menus consult the scripted answers of the tests.
struct ScriptHooks;

}  // namespace taskora
