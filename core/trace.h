// Trace sections: TraceEnter/TraceLeave bracket a long operation with a name; each pair
// writes an enter line and a line with the elapsed milliseconds (on a monotonic clock) to
// the error log. Nested pairs form a stack, and each frame adds up the time the tracing
// itself took inside it ("prof"), so the printed time can be judged against it.
#pragma once

#include <cstdint>

namespace taskora {

enum TraceTag : uint16_t { kTagTraceFrame = 1111 };

// Writes "<name padded to 20> -" and CR LF, then opens a frame.
void TraceEnter(const char* name);

// Writes the elapsed time of the innermost frame with catalogue message 1000 (with the
// tracing overhead) or 1001, then "\r\nrivinvaihto\r\n", and pops the frame. The name is
// only printed. With no frame open it writes its line with 0 ms and pops nothing.
void TraceLeave(const char* name);

// Milliseconds of the monotonic clock, wrapping at 32 bits.
uint32_t TimerCount();

// Replaces the clock (tests drive it by hand); null goes back to the monotonic clock.
using TraceClock = uint32_t (*)();
void SetTraceClock(TraceClock clock);

// Number of frames open (0 when the stack is empty).
int TraceDepth();

// RAII pair for code that returns early.
class TraceSection {
public:
    explicit TraceSection(const char* name) : m_name(name) { TraceEnter(name); }
    ~TraceSection() { TraceLeave(m_name); }
    TraceSection(const TraceSection&) = delete;
    TraceSection& operator=(const TraceSection&) = delete;

private:
    const char* m_name;
};

}  // namespace taskora
