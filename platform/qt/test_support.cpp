// The test support: input as Qt events through the adapter, scripted answers, images and
// recordings.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QThread>
#include <QTouchEvent>
#include <QWheelEvent>

#include "platform/application.h"
#include "platform/qt/internal.h"
#include "platform/qt/scripts.h"
#include "platform/qt/screen.h"
#include "platform/test_support.h"

namespace taskora {

// The single state of the process: the Script functions below fill its queues, and the Shown
// functions return references into it.
ScriptState& Scripts() {
    static ScriptState s;
    return s;
}

namespace test {
namespace {

Qt::KeyboardModifiers qtModifiers(unsigned m) {
    Qt::KeyboardModifiers q;
    if (m & kShift) q |= Qt::ShiftModifier;
    if (m & kControl) q |= Qt::ControlModifier;
    if (m & kAlt) q |= Qt::AltModifier;
    return q;
}

// Picks the widget that input goes to: the host if there is one, otherwise the outer widget. Null
// means that the window no longer exists or has no widget.
QWidget* inputWidget(WindowHandle w) {
    WindowImpl* impl = ImplOf(w);
    if (!impl) return nullptr;
    if (impl->host) return impl->host;
    return impl->outer;
}

QString textOfKey(uint32_t vk, unsigned modifiers) {
    // Control and Alt combinations carry no text, so they arrive as keys only.
    if (modifiers & (kControl | kAlt)) return {};
    // Virtual key codes of letters are the capitals; adding 32 gives the small letter, 65 ('A')
    // becoming 97 ('a').
    if (vk >= 'A' && vk <= 'Z') return QString(QChar((modifiers & kShift) ? vk : vk + 32));
    if (vk >= '0' && vk <= '9') return QString(QChar(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return QString(QChar('0' + (vk - VK_NUMPAD0)));
    switch (vk) {
    case VK_SPACE: return " ";
    case VK_ADD:
    case VK_OEM_PLUS: return "+";
    case VK_SUBTRACT:
    case VK_OEM_MINUS: return "-";
    case VK_MULTIPLY: return "*";
    case VK_DIVIDE: return "/";
    // The decimal key of the keypad types a comma, as on keyboards for languages with a decimal
    // comma.
    case VK_DECIMAL:
    case VK_OEM_COMMA: return ",";
    case VK_OEM_PERIOD: return ".";
    default: return {};
    }
}

const QPointingDevice* touchScreen() {
    // Static because touch events hold a pointer to their device, which has to outlive them.
    static const QPointingDevice device("taskora test touch screen", 1, QInputDevice::DeviceType::TouchScreen,
                                        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    return &device;
}

void sendTouch(WindowHandle w, QEvent::Type type, QEventPoint::State state, Point at) {
    QWidget* target = inputWidget(w);
    if (!target) return;
    QPointF local(at.x, at.y);
    QTouchEvent e(type, touchScreen(), Qt::NoModifier, {QEventPoint(1, state, local, target->mapToGlobal(local))});
    QApplication::sendEvent(target, &e);
}

Qt::MouseButton qtButton(Button b) {
    switch (b) {
    case Button::Right: return Qt::RightButton;
    case Button::Middle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
    }
}

// The buttons a test holds down between MouseDown and MouseUp.
Qt::MouseButtons& heldButtons() {
    static Qt::MouseButtons held;
    return held;
}

void sendMouse(WindowHandle w, QEvent::Type type, Point at, Qt::MouseButton b, unsigned modifiers) {
    QWidget* target = inputWidget(w);
    if (!target) return;
    QPointF local(at.x, at.y);
    QPointF global = target->mapToGlobal(local);
    // Qt reports the buttons as they are after the event: a press includes its own button, a
    // release no longer does.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    QMouseEvent e(type, local, global, b, held, qtModifiers(modifiers));
    QApplication::sendEvent(target, &e);
}

}  // namespace

void StartTestPlatform() { StartPlatform(true); }

void Reset() {
    // Replacing the whole state also drops answers that the last test queued and never used, which
    // would otherwise turn up in the next one.
    Scripts() = ScriptState{};
    ForgetLastTap();
    heldButtons() = Qt::NoButton;
    SetMainWindow(MainWindow());  // a main window that went in the test before ends no later loop
    // Recordings are destroyed here, so a reference obtained from StartRecording must not be used
    // after Reset.
    for (WindowHandle h : LiveWindows())
        if (WindowImpl* impl = ImplOf(h)) impl->recording.reset();
}

void RunUntilIdle() { ProcessPendingMessages(); }

// Each round handles the pending messages, tests the condition and sleeps 10 ms, so 100 rounds
// wait at least about a second. A last pass after the loop catches what arrived during the final
// sleep; with 0 rounds it is the only one.
bool RunUntil(const std::function<bool()>& done, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        ProcessPendingMessages();
        if (done()) return true;
        QThread::msleep(10);
    }
    ProcessPendingMessages();
    return done();
}

void SendKey(WindowHandle w, uint32_t vk, unsigned modifiers) {
    QWidget* target = inputWidget(w);
    Qt::KeyboardModifiers held = qtModifiers(modifiers);
    // The keypad is tried first because its keys need the extra modifier to be told apart from the
    // same keys on the main block.
    int key = QtKeypadKeyOf(vk);
    if (key) held |= Qt::KeypadModifier;
    else key = QtKeyOf(vk);
    // A key without a Qt equivalent is dropped silently, and the test sees no effect.
    if (!target || !key) return;
    QString text = textOfKey(vk, modifiers);
    QKeyEvent press(QEvent::KeyPress, key, held, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, held, text);
    // The press may have closed the window, so the widget is looked up again and the release is
    // skipped if it has gone.
    if (QWidget* still = inputWidget(w)) QApplication::sendEvent(still, &release);
    RunUntilIdle();
}

void SendChars(WindowHandle w, const std::string& latin1Text) {
    // Characters go straight into the queue: they need no key of their own.
    for (unsigned char c : latin1Text) PostInput(w, WM_CHAR, c, 1, 0);
    RunUntilIdle();
}

// Press and release go out before any queued message is handled, and heldButtons is left alone.
// For a drag use MouseDown, MouseMove and MouseUp.
void Click(WindowHandle w, Point at, Button button, unsigned modifiers) {
    Qt::MouseButton b = qtButton(button);
    sendMouse(w, QEvent::MouseButtonPress, at, b, modifiers);
    sendMouse(w, QEvent::MouseButtonRelease, at, b, modifiers);
    RunUntilIdle();
}

void MouseDown(WindowHandle w, Point at, Button button) {
    // Remembered so that the moves that follow report the button as held, which makes them a drag.
    heldButtons() |= qtButton(button);
    sendMouse(w, QEvent::MouseButtonPress, at, qtButton(button), kNone);
    RunUntilIdle();
}

void MouseMove(WindowHandle w, Point at) {
    QWidget* target = inputWidget(w);
    if (!target) return;
    QPointF local(at.x, at.y);
    // A move is caused by no button, hence NoButton, but it lists those still held.
    QMouseEvent e(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, heldButtons(), Qt::NoModifier);
    QApplication::sendEvent(target, &e);
    RunUntilIdle();
}

void MouseUp(WindowHandle w, Point at, Button button) {
    // Only this button is taken out, so another one that is still down stays held for later moves.
    heldButtons() &= ~Qt::MouseButtons(qtButton(button));
    sendMouse(w, QEvent::MouseButtonRelease, at, qtButton(button), kNone);
    RunUntilIdle();
}

void DoubleClick(WindowHandle w, Point at, unsigned modifiers) {
    // As the window system delivers it: press, release, double click, release.
    sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, modifiers);
    sendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, modifiers);
    sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, modifiers);
    RunUntilIdle();
}

void Tap(WindowHandle w, Point at) {
    sendTouch(w, QEvent::TouchBegin, QEventPoint::State::Pressed, at);
    sendTouch(w, QEvent::TouchEnd, QEventPoint::State::Released, at);
    RunUntilIdle();
}

void Wheel(WindowHandle w, Point at, int notches) {
    QWidget* target = inputWidget(w);
    if (!target) return;
    QPointF local(at.x, at.y);
    // Qt counts 120 units for a notch: 2 notches give 240, and a negative number turns the wheel
    // the other way.
    QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    RunUntilIdle();
}

void SendCommand(WindowHandle w, uint32_t command) {
    // Posted and not sent, so the command goes through the message loop before this returns.
    PostMessage(w, WM_COMMAND, command, 0);
    RunUntilIdle();
}

void ScriptMessageBox(int answer, std::function<void()> whileOpen) {
    // Answers queue up in the order they were scripted. The function given with one belongs to
    // that box alone.
    Scripts().boxes.push_back({answer, std::move(whileOpen)});
}

const std::vector<ShownMessageBox>& ShownMessageBoxes() { return Scripts().shownBoxes; }

void ScriptFileDialog(const std::string& path) { Scripts().fileDialogs.push_back(path); }

const std::vector<ShownFileDialog>& ShownFileDialogs() { return Scripts().shownFileDialogs; }

void ScriptMenuChoice(uint32_t command) { Scripts().menuChoices.push_back(command); }

const std::vector<ShownMenu>& ShownMenus() { return Scripts().shownMenus; }

void ScriptListChoice(int position) { Scripts().listChoices.push_back(position); }

const std::vector<ShownList>& ShownLists() { return Scripts().shownLists; }

void ScriptText(const std::string& text) { Scripts().texts.push_back(text); }

// An empty optional marks the cancel, which keeps it distinct from an empty text that was
// confirmed.
void ScriptTextCancel() { Scripts().texts.push_back(std::nullopt); }

void ScriptDialog(std::function<void(WindowHandle)> whileOpen) { Scripts().dialogs.push_back(std::move(whileOpen)); }

const std::vector<ShownDialog>& ShownDialogs() { return Scripts().shownDialogs; }

int BeepCount() { return Scripts().beeps; }

void FireTimer(uintptr_t id) { FireTimerNow(id); }

std::vector<uintptr_t> ActiveTimers() { return TimerIds(); }

Bitmap WindowImage(WindowHandle w) {
    // Painting comes first so that the copy includes changes still waiting to be drawn.
    PaintIfNeeded(w);
    WindowImpl* impl = ImplOf(w);
    if (!impl || impl->backing.isNull()) return {};
    const QImage& img = impl->backing;
    Bitmap out(img.width(), img.height());
    // Copied row by row, with four bytes for a pixel, into a bitmap whose rows follow each other
    // without gaps.
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(out.bits() + static_cast<size_t>(y) * img.width(), img.constScanLine(y), img.width() * 4);
    return out;
}

Bitmap ScreenImage() {
    // The qualifier is needed: inside this namespace the plain name would mean this function and
    // call itself for ever. The result is a copy, so later drawing does not alter it.
    const QImage& img = taskora::ScreenImage();
    Bitmap out(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(out.bits() + static_cast<size_t>(y) * img.width(), img.constScanLine(y), img.width() * 4);
    return out;
}

DrawRecording& StartRecording(WindowHandle w) {
    // Stands in when the window does not exist, so the caller still gets a valid reference. It is
    // emptied each time and belongs to no window, so Recording still answers null.
    static DrawRecording nowhere;
    WindowImpl* impl = ImplOf(w);
    if (!impl) {
        nowhere.clear();
        return nowhere;
    }
    // Starting again destroys the window's previous recording, and references to that one become
    // invalid.
    impl->recording = std::make_unique<DrawRecording>();
    return *impl->recording;
}

// Null either because the window has gone or because no recording was started since the last
// Reset.
DrawRecording* Recording(WindowHandle w) {
    WindowImpl* impl = ImplOf(w);
    return impl ? impl->recording.get() : nullptr;
}

}  // namespace test
}  // namespace taskora
