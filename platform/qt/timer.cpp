// Timers on QTimer. Their timeouts come from whatever loop runs, also a modal box's.
#include <QTimer>

#include <map>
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
};

constexpr size_t kMaxTimers = 32;

std::map<uintptr_t, std::unique_ptr<Entry>>& timers() {
    static std::map<uintptr_t, std::unique_ptr<Entry>> t;
    return t;
}

uintptr_t keyOf(WindowHandle window, uintptr_t id) { return window ? (static_cast<uintptr_t>(window) << 20) | (id & 0xFFFFF) : id; }

void tick(uintptr_t key) {
    auto it = timers().find(key);
    if (it == timers().end()) return;
    Entry* e = it->second.get();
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
    QObject::connect(e->timer.get(), &QTimer::timeout, [key] { tick(key); });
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

void FireTimerNow(uintptr_t id) { tick(id); }

std::vector<uintptr_t> TimerIds() {
    std::vector<uintptr_t> out;
    for (const auto& [key, e] : timers()) out.push_back(e->id);
    return out;
}

}  // namespace taskora
