// The queue of questionnaire screens: ordered pairs (screen id, top screen id). The head is
// the screen on display; a pair whose two ids differ shows the top screen over the first
// (a confirmation). The pair ("the end", "the end") marks the end of a questionnaire. A
// pair already in the queue is never inserted again, wherever it stands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace taskora {

struct QueueEntry {
    std::string screen;  // Latin-1 ids
    std::string top;
    bool confirmation() const { return screen != top; }
    friend bool operator==(const QueueEntry&, const QueueEntry&) = default;
};

inline constexpr const char* kEndScreen = "the end";
inline constexpr const char* kStartScreen = "startup";

class ScreenQueue {
public:
    // The new pair becomes the head.
    void push(const std::string& screen, const std::string& top);
    // Right after the head, or the head of an empty queue.
    void next(const std::string& screen, const std::string& top);
    // Before the end pair, or at the tail when there is none.
    void tail(const std::string& screen, const std::string& top);
    // Pushes the end pair when the queue is empty.
    void ensureEnd();

    void popHead();
    void clear() { m_entries.clear(); }
    bool empty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }
    // The head; only while the queue is not empty.
    const QueueEntry& head() const { return m_entries.front(); }
    const std::vector<QueueEntry>& entries() const { return m_entries; }

private:
    bool holds(const QueueEntry& entry) const;
    std::vector<QueueEntry> m_entries;
};

// The queue of this run, which AppContext ScreenQueue names once the questionnaire is used.
ScreenQueue& QuestionnaireQueue();

}  // namespace taskora
