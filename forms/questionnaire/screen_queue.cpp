/*
 * Keeps the screens still to be shown in one vector whose front is the head. The inserting methods
 * differ only in the position they choose, and each does nothing when holds finds the same pair.
 */
#include "forms/questionnaire/screen_queue.h"

#include <algorithm>

#include "core/app_context.h"

namespace taskora {

bool ScreenQueue::holds(const QueueEntry& entry) const {
    return std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end();
}

void ScreenQueue::push(const std::string& screen, const std::string& top) {
    QueueEntry entry{screen, top};
    if (!holds(entry)) m_entries.insert(m_entries.begin(), std::move(entry));
}

void ScreenQueue::next(const std::string& screen, const std::string& top) {
    QueueEntry entry{screen, top};
    if (holds(entry)) return;
    // With an empty queue begin() + 1 would point past the end, so that case inserts at end().
    m_entries.insert(m_entries.empty() ? m_entries.end() : m_entries.begin() + 1, std::move(entry));
}

void ScreenQueue::tail(const std::string& screen, const std::string& top) {
    QueueEntry entry{screen, top};
    if (holds(entry)) return;
    const QueueEntry end{kEndScreen, kEndScreen};
    // Without an end pair find yields end(), which is the tail. With A, B, end in the queue, C
    // goes in between B and end.
    m_entries.insert(std::find(m_entries.begin(), m_entries.end(), end), std::move(entry));
}

void ScreenQueue::ensureEnd() {
    if (m_entries.empty()) m_entries.push_back({kEndScreen, kEndScreen});
}

void ScreenQueue::popHead() {
    if (!m_entries.empty()) m_entries.erase(m_entries.begin());
}

ScreenQueue& QuestionnaireQueue() {
    // A queue of the whole run: the next opening clears it.
    static ScreenQueue queue;
    // Set on each call, so the context names this queue from the first use on.
    App().ScreenQueue = &queue;
    return queue;
}

}  // namespace taskora
