/*
 * Checks how long the current record is protected and what happens when it disappears. Making a
 * record current places a hold on it, and the releasing functions that respect holds refuse it
 * until another record becomes current or it is given up. Code that frees it regardless must leave
 * the current record empty, and replacing it must carry the hold over to the new node. The tests
 * share a list of two customers and an Info window whose paints are counted.
 */
#include "shell/current_record.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/tree_queries.h"
#include "platform/dc.h"
#include "platform/message_box.h"
#include "platform/test_support.h"
#include "platform/window.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

class CountingWindow : public Window {
public:
    int paints = 0;
    void paint(DeviceContext&, const Rect&) override { ++paints; }
};

class CurrentRecordTest : public ShellTest {
protected:
    // The base set-up comes first because loading text and App() depend on it. The window is
    // registered as App().InfoWindow, and the queue is then run so that its first paints don't
    // count in a test.
    void SetUp() override {
        ShellTest::SetUp();
        loadText("asiakas {\n nimi = \"A\"\n}\nasiakas {\n nimi = \"B\"\n}\n");
        m_customers = FindMole(Intern("asiakas"), App().DefinitionRoot);
        ASSERT_NE(m_customers, nullptr);
        m_info = new CountingWindow();
        ASSERT_EQ(m_info->create(nullptr, "Info", 0, 0, 150, 100), 1);
        App().InfoWindow = m_info->hwnd();
        keep(m_info->hwnd());
        test::RunUntilIdle();
    }
    void TearDown() override {
        // The hold is given up while the records still exist, before the base class takes its
        // environment down.
        GiveUpCurrentRecord();
        ShellTest::TearDown();
    }
    // Walks the list at each call, so the result follows changes to it. 1 gives the first record
    // and any other number the second.
    Node* record(int n) const { return n == 1 ? m_customers->atoms : m_customers->atoms->next; }
    // Runs the queue and returns only the paints that this caused. Calling it and ignoring the
    // result clears paints that are still waiting.
    int paintsAfter() {
        const int before = m_info->paints;
        test::RunUntilIdle();
        return m_info->paints - before;
    }

    Mole* m_customers = nullptr;
    CountingWindow* m_info = nullptr;
};

// The current record, however it became current, is refused by the freeing paths that ask,
// until it is given up.
TEST_F(CurrentRecordTest, TheCurrentRecordIsKeptUntilItIsGivenUp) {
    struct Case {
        const char* what;
        void (*makeCurrent)(Node*);
    };
    const Case cases[] = {
        {"made current", [](Node* r) { MakeRecordCurrent(r); }},
        {"new and current", [](Node* r) { SetNewCurrentRecord(r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.makeCurrent(record(2));
        EXPECT_TRUE(IsKept(record(2)));
        // Both ways of releasing return 0 when they refuse. The second is asked to free the whole
        // list and must also stop, because one of its records is held.
        EXPECT_EQ(ReleaseFromList(&m_customers->atoms, record(2)), 0);
        EXPECT_EQ(ReleaseChainUnlessKept(&m_customers->atoms), 0);
        EXPECT_EQ(App().CurrentRecord, record(2));

        MakeRecordCurrent(record(1));
        EXPECT_FALSE(IsKept(record(2))) << "the previous record is no longer kept";
        EXPECT_TRUE(IsKept(record(1)));
        GiveUpCurrentRecord();
        EXPECT_FALSE(IsKept(record(1)));
    }
    // The same call that was refused in the loop now succeeds. It comes after the loop because
    // both rows need the second record.
    ASSERT_EQ(ReleaseFromList(&m_customers->atoms, record(2)), 1);
}

// A path that frees the current record without asking leaves no current record (and an
// Info window to repaint) instead of a dangling one; a rebuilt record is followed.
TEST_F(CurrentRecordTest, FreedWithoutAskingTheCurrentRecordIsClearedAndReplacedItIsFollowed) {
    MakeRecordCurrent(record(2));
    paintsAfter();
    Node* doomed = record(2);
    // The pointer is saved and the record unlinked before it is freed, so the list doesn't keep
    // pointing at freed memory.
    m_customers->atoms->next = nullptr;
    ReleaseChain(doomed);
    EXPECT_EQ(App().CurrentRecord, nullptr);
    EXPECT_GE(paintsAfter(), 1);
    EXPECT_EQ(GiveUpCurrentRecord(), 0) << "nothing left to give up or save";

    MakeRecordCurrent(record(1));
    Node* rebuilt = CopyNode(record(1), 1);
    // The copy is cut loose from the list. The ReleaseChain at the end follows next, and would
    // otherwise go on into records that the list still owns.
    rebuilt->next = nullptr;
    ReplaceHeldRecord(record(1), rebuilt);
    EXPECT_EQ(App().CurrentRecord, rebuilt);
    EXPECT_TRUE(IsKept(rebuilt));
    GiveUpCurrentRecord();
    ReleaseChain(rebuilt);
}

TEST_F(CurrentRecordTest, ARefusalIsShownToTheUser) {
    // The answer is prepared before the box opens, so the call returns without waiting for a user.
    test::ScriptMessageBox(IDOK);
    ShowRecordInUse(m_info->hwnd());
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(test::ShownMessageBoxes()[0].text, L1("Tieto on käytössä, sitä ei voi poistaa"));
    EXPECT_EQ(test::ShownMessageBoxes()[0].caption, "Hetkinen !");
}

}  // namespace
}  // namespace taskora
