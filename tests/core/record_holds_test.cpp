#include "core/record_holds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/memory_manager.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "tests/support/tree_text.h"

namespace taskora {
namespace {

const char kCustomers[] =
    "asiakas {\n tunnus = \"1\"\n nimi = \"Aalto\"\n kysely {\n vastaus = \"3\"\n }\n kysely {\n vastaus = \"4\"\n }\n}\n"
    "asiakas {\n tunnus = \"2\"\n nimi = \"Berg\"\n}\n"
    "asiakas {\n tunnus = \"3\"\n nimi = \"Castren\"\n}\n";

class RecordHoldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppContext();
        m_tree = MergeIntoTree(ReadDefinitionTextList(kCustomers, sizeof kCustomers - 1, 0), nullptr);
        m_customers = FindMole(Intern("asiakas"), m_tree);
        ASSERT_NE(m_customers, nullptr);
    }
    void TearDown() override {
        ReleaseChain(m_tree);
        EXPECT_EQ(HoldCount(), 0u) << "a hold outlived its holder";
    }

    Node* record(int n) const {
        Node* r = m_customers->atoms;
        for (int i = 1; r && i < n; ++i) r = r->next;
        return r;
    }
    // The first answer group of the first record.
    Node* answers() const { return FindMoleIn(Intern("kysely"), record(1)); }
    std::string tree() const { return test::DescribeTree(m_tree); }

    Node* m_tree = nullptr;
    Mole* m_customers = nullptr;
};

// A window's view of a record: it shows the record's name field at each paint, as long as
// it has a record to show.
class RecordView {
public:
    explicit RecordView(Node* record) { m_record.set(record); }
    std::string paint() const {
        const char* name = ValueIn(m_record.get(), "nimi");
        return m_record.get() ? std::string("shows ") + (name ? name : "") : "shows nothing";
    }

private:
    HeldNode m_record;
};

// Freeing paths that ask: a record kept, or a node kept anywhere under it, is not freed
// and the tree stays as it was; a node that is only watched does not stop anything.
TEST_F(RecordHoldsTest, FreeingWhatIsKeptIsRefusedAndLeavesTheTreeWhole) {
    struct Case {
        const char* what;
        int heldRecord;       // 0: the first record's answer group
        HoldKind kind;
        int deletedRecord;    // 0: the whole group's Atoms at once
        int expected;
    };
    const Case cases[] = {
        {"deleting the kept record", 2, HoldKind::kKeep, 2, 0},
        {"deleting a record with a kept group inside", 0, HoldKind::kKeep, 1, 0},
        {"deleting another record than the kept one", 2, HoldKind::kKeep, 3, 1},
        {"deleting a watched record", 2, HoldKind::kWatch, 2, 1},
        {"emptying a group with a kept record", 3, HoldKind::kKeep, 0, 0},
        {"emptying a group with a kept group deep inside", 0, HoldKind::kKeep, 0, 0},
        {"emptying a group whose records are only watched", 1, HoldKind::kWatch, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Node* held = c.heldRecord ? record(c.heldRecord) : answers();
        HeldNode holder(c.kind);
        ASSERT_EQ(holder.set(held), 1);
        const std::string before = tree();
        Node* deleted = c.deletedRecord ? record(c.deletedRecord) : nullptr;
        const bool goes = !deleted || held == deleted || (c.heldRecord == 0 && c.deletedRecord == 1);
        const bool kept = c.kind == HoldKind::kKeep;
        EXPECT_EQ(FirstKeptIn(m_customers->atoms), kept ? held : nullptr);
        if (deleted) {
            EXPECT_EQ(FirstKeptUnder(deleted), kept && goes ? held : nullptr);
        }

        int status = deleted ? ReleaseFromList(&m_customers->atoms, deleted) : ReleaseChainUnlessKept(&m_customers->atoms);

        EXPECT_EQ(status, c.expected);
        if (status == 0) {
            EXPECT_EQ(tree(), before);
            EXPECT_EQ(holder.get(), held);
        } else {
            EXPECT_NE(tree(), before);
            EXPECT_EQ(holder.get(), goes ? nullptr : held);
        }
    }
}

TEST_F(RecordHoldsTest, ReleaseFromListFindsTheNodeInItsListOnly) {
    EXPECT_EQ(ReleaseFromList(&m_customers->atoms, nullptr), -1);
    EXPECT_EQ(ReleaseFromList(nullptr, record(1)), -1);
    EXPECT_EQ(ReleaseFromList(&m_tree, record(1)), -1) << "a record is not in the top-level list";
    EXPECT_EQ(ReleaseFromList(&m_customers->atoms, record(2)), 1);
    EXPECT_EQ(ValueIn(record(2), "tunnus"), std::string("3"));
    Node* none = nullptr;
    EXPECT_EQ(ReleaseChainUnlessKept(&none), 1);
}

// A rebuilt group takes the old one's place: its holders follow it with the kind they had,
// and the old group goes without telling anybody again.
TEST_F(RecordHoldsTest, AReplacedNodeHandsItsHoldsToItsReplacement) {
    Node* old = answers();
    Atom* rebuilt = static_cast<Atom*>(CreateNode(kTypeAtom, 1010));
    std::vector<std::pair<Node*, Node*>> heard;
    HeldNode keeper(HoldKind::kKeep, [&](Node* gone, Node* by) { heard.push_back({gone, by}); });
    HeldNode watcher(HoldKind::kWatch);
    keeper.set(old);
    watcher.set(old);

    ReplaceHeldRecord(old, rebuilt);

    EXPECT_EQ(keeper.get(), rebuilt);
    EXPECT_EQ(watcher.get(), rebuilt);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(old, static_cast<Node*>(rebuilt)));
    EXPECT_FALSE(IsHeld(old));
    EXPECT_TRUE(IsKept(rebuilt));
    ASSERT_EQ(ReleaseFromList(&static_cast<Atom*>(record(1))->children, old), 1);
    EXPECT_EQ(heard.size(), 1u);

    ReleaseChain(rebuilt);
    EXPECT_EQ(keeper.get(), nullptr);
    EXPECT_EQ(heard.size(), 2u);

    // Replaced by nothing: the holders only hear that it goes.
    watcher.set(record(3));
    ReplaceHeldRecord(record(3), nullptr);
    EXPECT_EQ(watcher.get(), nullptr);
    EXPECT_FALSE(IsHeld(record(3)));
}

TEST_F(RecordHoldsTest, HoldsAreCountedOncePerHolderAndNodeAndEndWithTheirHolder) {
    auto first = std::make_unique<HeldNode>();
    HeldNode second(HoldKind::kKeep);
    EXPECT_FALSE(holds::AnyHeld());
    first->set(record(1));
    second.set(record(1));
    EXPECT_EQ(HoldRecord(record(1), first.get(), HoldKind::kKeep), 1) << "holding again changes the kind";
    EXPECT_EQ(HoldCount(), 2u);
    EXPECT_TRUE(IsKept(record(1)));
    second.set(nullptr);
    EXPECT_TRUE(IsKept(record(1))) << "the first holder keeps it now";
    DropHold(record(1), first.get());
    EXPECT_FALSE(IsHeld(record(1)));

    // A holder that is gone is never told: freeing what it held afterwards must not reach it.
    first->set(record(2));
    second.set(record(2));
    first.reset();
    EXPECT_EQ(HoldCount(), 1u);
    ASSERT_EQ(ReleaseFromList(&m_customers->atoms, record(2)), 0);
    second.set(nullptr);
    ASSERT_EQ(ReleaseFromList(&m_customers->atoms, record(2)), 1);
    EXPECT_FALSE(holds::AnyHeld());

    EXPECT_EQ(HoldRecord(nullptr, &second), 0);
    EXPECT_EQ(HoldRecord(record(1), nullptr), 0);
}

// While holders are told, nodes of the walk may already be freed: a hold taken then could
// land on one, so it is refused, and a HeldNode re-pointed then holds nothing.
TEST_F(RecordHoldsTest, NoHoldCanBeTakenWhileHoldersAreTold) {
    HeldNode moved;
    int taken = -1;
    HeldNode first(HoldKind::kWatch, [&](Node*, Node*) {
        taken = moved.set(record(2));
    });
    first.set(record(1));
    ASSERT_EQ(ReleaseFromList(&m_customers->atoms, record(1)), 1);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(moved.get(), nullptr);
    EXPECT_EQ(HoldCount(), 0u);
    EXPECT_EQ(moved.set(record(1)), 1) << "after the release, holds are taken again";
}

// Under the sanitizers: windows on records that something else frees - a list delete, a
// group emptied, the whole tree - never read them again, even once the memory is handed
// out anew.
TEST_F(RecordHoldsTest, AFreedRecordIsNeverTouchedByItsViewAgain) {
    RecordView deleted(record(2));
    RecordView inGroup(record(3));
    RecordView answer(answers());
    RecordView first(record(1));
    EXPECT_EQ(deleted.paint(), "shows Berg");

    ASSERT_EQ(ReleaseFromList(&m_customers->atoms, record(2)), 1);
    EXPECT_EQ(deleted.paint(), "shows nothing");
    EXPECT_EQ(inGroup.paint(), "shows Castren");

    const std::string text = "x {\n nimi = \"uusi\"\n}\n";
    Node* fresh = ReadDefinitionTextList(text.data(), text.size(), 0);  // may reuse the freed blocks
    ASSERT_EQ(ReleaseChainUnlessKept(&m_customers->atoms), 1);
    for (const RecordView* view : {&deleted, &inGroup, &answer, &first}) EXPECT_EQ(view->paint(), "shows nothing");
    ReleaseChain(fresh);
    m_tree = ReleaseChain(m_tree);
    EXPECT_EQ(first.paint(), "shows nothing");
}

}  // namespace
}  // namespace taskora
