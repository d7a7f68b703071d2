// Starting the platform, the message queue of posted messages and the message loop.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <QStandardPaths>
#include <QThreadPool>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include <unistd.h>

#include "platform/application.h"
#include "platform/profile.h"
#include "platform/qt/internal.h"
#include "platform/qt/offscreen_screen.h"

namespace taskora {
namespace {

struct Posted {
    Message message;
    int modifiers = -1;  // input messages: the key state they came with
};

const QEvent::Type kDeliverEvent = static_cast<QEvent::Type>(QEvent::User + 71);

class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override;
};

struct State {
    bool headless = false;
    bool ownsApplication = false;
    WindowHandle mainWindow = kNoWindow;
    bool mainWindowEnded = false;  // destroyed while no loop ran
    int loopDepth = 0;             // RunMessageLoop calls under way
    const AcceleratorTable* accelerators = nullptr;
    std::deque<Posted> queue;
    Dispatcher* dispatcher = nullptr;
    int inputModifiers = -1;  // -1: no input message is being handled
    int argc = 1;
    std::vector<std::string> args;
    std::vector<char*> argv;
};

State& state() {
    static State s;
    return s;
}

bool Dispatcher::event(QEvent* e) {
    if (e->type() != kDeliverEvent) return QObject::event(e);
    State& s = state();
    if (s.queue.empty()) return true;  // dropped by DiscardMouseMessages
    Posted p = s.queue.front();
    s.queue.pop_front();
    int saved = s.inputModifiers;
    if (p.modifiers >= 0) s.inputModifiers = p.modifiers;
    Dispatch(p.message.window, p.message.message, p.message.wParam, p.message.lParam);
    if (p.modifiers >= 0) s.inputModifiers = saved;
    return true;
}

void enqueue(Posted p) {
    State& s = state();
    s.queue.push_back(p);
    QCoreApplication::postEvent(s.dispatcher, new QEvent(kDeliverEvent));
}

bool hasDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

// The offscreen platform is given a fixed screen so that layouts do not depend on the
// machine the tests run on. Each process writes its own file, which the platform reads
// while the application is made and which is removed right after, so that runs started
// side by side (or a clean-up of the temporary directory) never meet another's file.
std::string offscreenConfig() {
    QString dir = QDir::tempPath() + "/taskora-offscreen-" + QString::number(getuid());
    QDir().mkpath(dir);
    QString path = dir + "/screen-" + QString::number(QCoreApplication::applicationPid()) + ".json";
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(kOffscreenConfig);
        f.close();
    }
    return path.toStdString();
}

}  // namespace

int StartPlatform(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc && argv; ++i)
        if (argv[i] && std::strcmp(argv[i], "--headless") == 0) headless = true;
    bool first = !PlatformStarted();
    int ok = StartPlatform(headless);
    if (ok && first) ApplyProfileSettings();
    return ok;
}

int StartPlatform(bool headless) {
    State& s = state();
    if (!QCoreApplication::instance()) {
        const char* qpa = std::getenv("QT_QPA_PLATFORM");
        bool offscreen = headless || !hasDisplay() || (qpa && std::strncmp(qpa, "offscreen", 9) == 0);
        s.args = {"taskora"};
        std::string config;
        if (offscreen) {
            config = offscreenConfig();
            s.args.push_back("-platform");
            s.args.push_back("offscreen:configfile=" + config);
        }
        s.argv.clear();
        for (auto& a : s.args) s.argv.push_back(a.data());
        s.argv.push_back(nullptr);
        s.argc = static_cast<int>(s.args.size());
        s.headless = offscreen;
        new QApplication(s.argc, s.argv.data());
        if (!config.empty()) QFile::remove(QString::fromStdString(config));
        // Qt's pooled threads (image conversions use them) wait for work until they expire;
        // joining them before the program's end means no thread is still leaving while the
        // end runs (the leak checker of the sanitizer build stops every thread there).
        std::atexit([] {
            if (QThreadPool* pool = QThreadPool::globalInstance()) pool->waitForDone();
        });
        s.ownsApplication = true;
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return 0;
    } else {
        s.headless = s.headless || QGuiApplication::platformName() == "offscreen";
    }
    QApplication::setQuitOnLastWindowClosed(false);
    if (!s.dispatcher) s.dispatcher = new Dispatcher;
    return 1;
}

bool PlatformStarted() { return state().dispatcher != nullptr; }
bool IsHeadless() { return state().headless; }

void SetMainWindow(WindowHandle window) {
    state().mainWindow = window;
    state().mainWindowEnded = false;
}

void MainWindowEnded() {
    state().mainWindow = kNoWindow;
    // Remembered when no loop runs, because a quit asked then would be lost: a main window
    // that closed during its own set-up must not leave the program in a loop for ever.
    if (state().loopDepth == 0) state().mainWindowEnded = true;
    QuitMessageLoop(0);
}
WindowHandle MainWindow() { return IsWindow(state().mainWindow) ? state().mainWindow : kNoWindow; }

void SetAccelerators(const AcceleratorTable* table) { state().accelerators = table; }
const AcceleratorTable* ApplicationAccelerators() { return state().accelerators; }

int RunMessageLoop() {
    if (!StartPlatform()) return -1;
    if (state().mainWindowEnded) {
        state().mainWindowEnded = false;
        return 0;
    }
    ++state().loopDepth;
    int code = QApplication::exec();
    --state().loopDepth;
    return code;
}

void QuitMessageLoop(int exitCode) {
    if (QCoreApplication::instance()) QCoreApplication::exit(exitCode);
}

void ProcessPendingMessages() {
    if (!StartPlatform()) return;
    // Delivering may post more; keep going until nothing waits, with a bound against a
    // window that posts to itself for ever.
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!state().queue.empty()) continue;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (state().queue.empty()) break;
    }
}

int PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // A record in a queued message could be freed before it arrives (SendChosenRecord).
    assert(!(message == kChosenRecord && lParam != 0) && "kChosenRecord is sent, never posted");
    if (message == kChosenRecord && lParam != 0) return 0;
    if (!IsWindow(window) || !StartPlatform()) return 0;
    enqueue({{window, message, wParam, lParam}, -1});
    return 1;
}

void PostInput(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, int modifiers) {
    if (!IsWindow(window)) return;
    enqueue({{window, message, wParam, lParam}, modifiers});
}

int CurrentInputModifiers() {
    if (state().inputModifiers >= 0) return state().inputModifiers;
    // Outside input messages: the keyboard as it is now.
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return ((m & Qt::ShiftModifier) ? kShiftDown : 0) | ((m & Qt::ControlModifier) ? kControlDown : 0) |
           ((m & Qt::AltModifier) ? kAltDown : 0);
}

void DiscardMouseMessages(WindowHandle window) {
    auto& q = state().queue;
    for (auto it = q.begin(); it != q.end();) {
        bool mouse = it->message.message >= WM_MOUSEFIRST && it->message.message <= WM_MOUSELAST;
        if (mouse && (window == kNoWindow || it->message.window == window)) it = q.erase(it);
        else ++it;
    }
}

}  // namespace taskora
