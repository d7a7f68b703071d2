// Timers on QTimer. Their timeouts come from whatever loop runs, also a modal box's.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <map>
#include <vector>
#include <memory>

#include "platform/application.h"
#include "platform/qt/internal.h"
#include "platform/system.h"
#include "platform/timer.h"

namespace taskora {
namespace {

struct Entry {
    WindowHandle window = kNoWindow;
    uintptr_t id = 0;
    TimerProc proc;
    std::unique_ptr<QTimer> timer;
    bool tickWaiting = false;
};

// Ticks wait in the queue as WM_TIMER did: at most one per timer, delivered by whatever
// loop runs, also the one of a modal box that the previous tick opened. (Qt does not
// deliver a timer's own timeout again while its slot runs; a posted tick has no such bar.)
const QEvent::Type kTickEvent = static_cast<QEvent::Type>(QEvent::User + 72);

class TickEvent : public QEvent {
public:
    explicit TickEvent(uintptr_t key) : QEvent(kTickEvent), key(key) {}
    uintptr_t key;
};

void tick(uintptr_t key);

class TickReceiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kTickEvent) return QObject::event(e);
        tick(static_cast<TickEvent*>(e)->key);
        return true;
    }
};

TickReceiver* receiver() {
    static TickReceiver* r = new TickReceiver;
    return r;
}

constexpr size_t kMaxTimers = 32;

std::map<uintptr_t, std::unique_ptr<Entry>>& timers() {
    static std::map<uintptr_t, std::unique_ptr<Entry>> t;
    return t;
}

uintptr_t keyOf(WindowHandle window, uintptr_t id) { return window ? (static_cast<uintptr_t>(window) << 20) | (id & 0xFFFFF) : id; }

void queueTick(uintptr_t key) {
    auto it = timers().find(key);
    if (it == timers().end() || it->second->tickWaiting) return;
    it->second->tickWaiting = true;
    QCoreApplication::postEvent(receiver(), new TickEvent(key));
}

void tick(uintptr_t key) {
    auto it = timers().find(key);
    if (it == timers().end()) return;
    Entry* e = it->second.get();
    e->tickWaiting = false;
    if (e->proc) {
        TimerProc proc = e->proc;  // the procedure may kill its own timer
        proc(e->window, WM_TIMER, e->id, TickCount());
    } else if (IsWindow(e->window)) {
        PostMessage(e->window, WM_TIMER, e->id, 0);
    }
}

}  // namespace

uintptr_t SetTimer(WindowHandle window, uintptr_t id, uint32_t elapseMs, TimerProc proc) {
    if (!StartPlatform()) return 0;
    if (window && !IsWindow(window)) return 0;
    if (!window) {
        static uintptr_t next = 1;
        id = next++;
    }
    uintptr_t key = keyOf(window, id);
    auto found = timers().find(key);
    if (found == timers().end() && timers().size() >= kMaxTimers) return 0;
    auto e = std::make_unique<Entry>();
    e->window = window;
    e->id = id;
    e->proc = std::move(proc);
    e->timer = std::make_unique<QTimer>();
    e->timer->setInterval(static_cast<int>(std::max<uint32_t>(1, elapseMs)));
    QObject::connect(e->timer.get(), &QTimer::timeout, [key] { queueTick(key); });
    e->timer->start();
    timers()[key] = std::move(e);
    return id ? id : 0;
}

int KillTimer(WindowHandle window, uintptr_t id) {
    auto it = timers().find(keyOf(window, id));
    if (it == timers().end()) return 0;
    it->second->timer->stop();
    // Deleted later: KillTimer may be called from the tick being delivered.
    it->second->timer.release()->deleteLater();
    timers().erase(it);
    return 1;
}

void KillWindowTimers(WindowHandle window) {
    std::vector<uintptr_t> ids;
    for (const auto& [key, e] : timers())
        if (e->window == window) ids.push_back(e->id);
    for (uintptr_t id : ids) KillTimer(window, id);
}

void FireTimerNow(uintptr_t id) {
    // Window timers are kept under their window too; tests name a timer by its id alone.
    if (timers().count(id)) return tick(id);
    for (const auto& [key, e] : timers())
        if (e->id == id) return tick(key);
}

std::vector<uintptr_t> TimerIds() {
    std::vector<uintptr_t> out;
    for (const auto& [key, e] : timers()) out.push_back(e->id);
    return out;
}

}  // namespace taskora
