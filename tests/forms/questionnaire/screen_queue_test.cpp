/*
 * Replays scripted placements on a ScreenQueue and compares the order of screens that results.
 * Each case in the table starts on an empty queue, runs its steps through push, next, tail or
 * ensureEnd, and has describe flatten the queue into one string, head first. The table has no step
 * for removal, so a test of its own empties a queue by hand and then asks for the end pair.
 */
#include "forms/questionnaire/screen_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taskora {
namespace {

// Shows a confirmation as screen/top and another pair by its screen alone, so (a, c) queued before
// (a, a) reads "a/c a".
std::string describe(const ScreenQueue& q) {
    std::string text;
    for (const QueueEntry& e : q.entries()) {
        if (!text.empty()) text += " ";
        text += e.confirmation() ? e.screen + "/" + e.top : e.screen;
    }
    return text;
}

TEST(ScreenQueueTest, EachPlacementPutsThePairWhereItBelongsAndNeverTwice) {
    enum Op { kPush, kNext, kTail, kEnd };
    struct Step {
        Op op;
        const char* screen;
        const char* top;
    };
    struct Case {
        const char* why;
        std::vector<Step> steps;
        const char* expected;
    } cases[] = {
        {"push makes the head", {{kPush, "a", "a"}, {kPush, "b", "b"}}, "b a"},
        {"next goes right after the head", {{kPush, "a", "a"}, {kTail, "z", "z"}, {kNext, "b", "b"}, {kNext, "c", "c"}},
         "a c b z"},
        {"next into an empty queue is the head", {{kNext, "b", "b"}}, "b"},
        {"tail goes before the end pair", {{kEnd}, {kPush, "a", "a"}, {kTail, "b", "b"}, {kTail, "c", "c"}},
         "a b c the end"},
        {"tail without an end pair goes last", {{kPush, "a", "a"}, {kTail, "b", "b"}}, "a b"},
        {"the same pair pushed twice in a row is queued once", {{kPush, "a", "a"}, {kPush, "a", "a"}}, "a"},
        {"a pair anywhere in the queue is not inserted again",
         {{kPush, "a", "a"}, {kTail, "b", "b"}, {kNext, "b", "b"}, {kPush, "b", "b"}}, "a b"},
        {"a confirmation is a pair of its own", {{kPush, "a", "a"}, {kPush, "a", "c"}}, "a/c a"},
        {"the end pair comes only into an empty queue", {{kPush, "a", "a"}, {kEnd}, {kEnd}}, "a"},
    };
    for (const Case& c : cases) {
        ScreenQueue q;
        for (const Step& s : c.steps) {
            switch (s.op) {
            case kPush: q.push(s.screen, s.top); break;
            case kNext: q.next(s.screen, s.top); break;
            case kTail: q.tail(s.screen, s.top); break;
            // A kEnd step gives no screen, which leaves its screen and top null; ensureEnd takes
            // no arguments, so they stay unread.
            case kEnd: q.ensureEnd(); break;
            }
        }
        EXPECT_EQ(describe(q), c.expected) << c.why;
    }
}

TEST(ScreenQueueTest, AnEmptiedQueueGetsTheEndPair) {
    ScreenQueue q;
    q.push("a", "a");
    q.popHead();
    q.popHead();  // nothing left to remove
    EXPECT_TRUE(q.empty());
    q.ensureEnd();
    // The size alone would prove little: with "a" still queued, ensureEnd would add nothing and
    // the size would be 1 as well. The head tells the two apart.
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q.head(), (QueueEntry{kEndScreen, kEndScreen}));
}

}  // namespace
}  // namespace taskora
