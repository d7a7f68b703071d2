/*
 * Logs the entering and leaving of named sections with their elapsed time. TraceEnter pushes a
 * frame on a linked stack and TraceLeave pops the top one, so calls must pair and nest. The time
 * spent on tracing itself is added up in the enclosing frame and reported beside the elapsed time,
 * not subtracted from it.
 */
#include "core/trace.h"

#include "core/error_log.h"
#include "core/memory_manager.h"
#include "core/message_catalogue.h"

#include <ctime>

namespace taskora {

namespace {

struct TraceFrame {
    uint32_t start;
    uint32_t overhead;  // time spent in trace bookkeeping within this frame
    TraceFrame* link;   // the enclosing frame
};

TraceFrame*& top() {
    static TraceFrame* frame = nullptr;
    return frame;
}

TraceClock& replacedClock() {
    static TraceClock clock = nullptr;
    return clock;
}

uint32_t monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The count wraps after 2^32 ms, about 49.7 days. Unsigned differences survive that: from
    // 4294967290 to 5 is 11.
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

}  // namespace

uint32_t TimerCount() { return replacedClock() ? replacedClock()() : monotonicMilliseconds(); }

void SetTraceClock(TraceClock clock) { replacedClock() = clock; }

void TraceEnter(const char* name) {
    uint32_t t0 = TimerCount();
    AppendToLog(FormatText("%-20s -\r\n", {name ? name : ""}));
    auto* frame = static_cast<TraceFrame*>(Allocate(sizeof(TraceFrame), kTagTraceFrame));
    if (!frame) return;
    frame->link = top();
    // Read after the logging and the allocation, so their cost falls outside this frame and is
    // charged to the enclosing one.
    uint32_t t1 = TimerCount();
    frame->start = t1;
    frame->overhead = 0;
    if (frame->link) frame->link->overhead += t1 - t0;
    top() = frame;
}

void TraceLeave(const char* name) {
    uint32_t t1 = TimerCount();
    TraceFrame* frame = top();
    long elapsed = frame ? long(t1 - frame->start) : 0;
    long overhead = frame ? long(frame->overhead) : 0;
    const std::string line = FormatMessageText(overhead != 0 ? 1000 : 1001, {name ? name : "", elapsed, overhead});
    AppendToLog(line);
    // The catalogue's line ends its leave line already: rivinvaihto follows on the next line.
    AppendToLog(EndsInLineEnd(line) ? "rivinvaihto\r\n" : "\r\nrivinvaihto\r\n");
    if (!frame) return;  // an unpaired leave: nothing to pop
    top() = frame->link;
    // Saved because Release ends the frame's life before the sum below needs it.
    uint32_t popped = frame->overhead;
    Release(frame);
    uint32_t t2 = TimerCount();
    // The inner frame's overhead lies within the outer one's time too: with 3 ms popped and 2 ms
    // spent leaving, the outer frame gains 5.
    if (top()) top()->overhead += (t2 - t1) + popped;
}

int TraceDepth() {
    int depth = 0;
    for (TraceFrame* frame = top(); frame; frame = frame->link) ++depth;
    return depth;
}

}  // namespace taskora
