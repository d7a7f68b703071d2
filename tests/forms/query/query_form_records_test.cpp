// A record open in a query form while something else frees it: the freeing paths that ask
// refuse it; one that frees it anyway (the current record's details released, a group
// rebuilt) closes the form, which then stores nothing - never into freed memory, never into
// a detail file. These run under the sanitizers with the rest of the unit tests.
#include <gtest/gtest.h>

#include "core/error_log.h"
#include "core/record_holds.h"
#include "forms/forms_functions.h"
#include "forms/records/customer_records.h"
#include "shell/current_record.h"
#include "shell/shell_hooks.h"
#include "tests/forms/query/query_form_fixture.h"

namespace taskora {
namespace {

const char* kOrderRows =
    "resource {\n listan nimi = \"rivi#lista\"\n datatieto = \"tilausrivi\"\n kyselyn otsikko = \"Rivi\"\n"
    " kysely#lista {\n  nimi = \"tuote\"\n  pituus = \"20\"\n }\n"
    " kysely#lista {\n  nimi = \"määrä\"\n  row = \"1\"\n  pituus = \"6\"\n }\n"
    "}\n";

class QueryFormRecordsTest : public QueryFormTest {
protected:
    void SetUp() override {
        QueryFormTest::SetUp();
        RegisterFormsFunctions();
        m_rows = definition("rivi#lista", kOrderRows);
        loadText("asiakas {\n henkilötunnus = \"1\"\n datatextfile = \"p1.dat\"\n"
                 " tilausrivi {\n  tuote = \"ruuvi\"\n  määrä = \"5\"\n }\n}\n"
                 "asiakas {\n henkilötunnus = \"2\"\n datatextfile = \"p2.dat\"\n}\n");
        m_first = FindCustomer("1");
        m_second = FindCustomer("2");
        ASSERT_TRUE(m_first && m_second);
        ASSERT_EQ(SaveDetailKeepLoaded(m_first), 1);
        ASSERT_EQ(SaveDetail(m_second), 1);
        MakeRecordCurrent(m_first);
        ASSERT_EQ(App().CurrentRecord, m_first);
    }
    void TearDown() override {
        App().CurrentRecord = nullptr;
        QueryFormTest::TearDown();
    }
    Mole* rowsOf(Node* customer) { return LastChildMole(customer, "tilausrivi"); }

    Node* m_rows = nullptr;
    Node* m_first = nullptr;
    Node* m_second = nullptr;
};

TEST_F(QueryFormRecordsTest, ARecordOpenInAFormCannotBeDeletedOrFoldedAwayUntilTheFormCloses) {
    Mole* rows = rowsOf(m_first);
    Node* row = AtomsOf(rows);
    SyottoWindow* form = open(m_rows, row);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(IsKept(row));
    EXPECT_TRUE(RecordInUse(m_first)) << "its customer is in use too: merges leave it alone";
    EXPECT_EQ(ReleaseFromList(&rows->atoms, row), 0) << "a list delete is refused";
    EXPECT_EQ(ReleaseChainUnlessKept(&rows->atoms), 0);
    EXPECT_EQ(AtomsOf(rows), row);
    ASSERT_TRUE(IsWindow(form->hwnd()));
    test::SendKey(form->fieldControl(0), VK_ESCAPE);
    test::RunUntilIdle();
    EXPECT_FALSE(IsKept(row));
    EXPECT_EQ(ReleaseFromList(&rows->atoms, row), 1);
}

TEST_F(QueryFormRecordsTest, ReleasingTheDetailsUnderAnOpenFormClosesItAndNothingTypedReachesTheFile) {
    struct Case {
        const char* why;
        bool saveBeforeTheClose;  // F12 arrives before the form's own close does
    } cases[] = {{"the form closes", false}, {"a save that comes first stores nothing", true}};
    for (const Case& c : cases) {
        nextRun();
        Node* row = AtomsOf(rowsOf(m_first));
        SyottoWindow* form = open(m_rows, row);
        ASSERT_NE(form, nullptr) << c.why;
        const WindowHandle h = form->hwnd();
        type(form, "tuote", " ja mutteri");
        // Another customer becomes current: the first one's details are written and dropped.
        MakeRecordCurrent(m_second);
        EXPECT_EQ(rowsOf(m_first), nullptr) << c.why;
        if (c.saveBeforeTheClose) SendMessage(h, kFieldKey, kFormSave);
        test::RunUntilIdle();
        EXPECT_FALSE(IsWindow(h)) << c.why;
        EXPECT_NE(log().find("its record was freed elsewhere"), std::string::npos) << c.why;
        // Back again: the row as it was before the typing.
        MakeRecordCurrent(m_first);
        Node* back = AtomsOf(rowsOf(m_first));
        ASSERT_NE(back, nullptr) << c.why;
        EXPECT_EQ(valueOf(back, "tuote"), "ruuvi") << c.why;
        EXPECT_EQ(valueOf(back, "määrä"), "5") << c.why;
    }
}

TEST_F(QueryFormRecordsTest, ANewRecordWhoseGroupGoesIsFreedWithTheForm) {
    Mole* rows = rowsOf(m_first);
    SyottoWindow* form = open(m_rows, nullptr, rows);
    ASSERT_NE(form, nullptr);
    const WindowHandle h = form->hwnd();
    ASSERT_TRUE(form->isNewRecord());
    type(form, "tuote", "mutteri");
    const size_t holds = HoldCount();
    GiveUpCurrentRecord();  // the details, and the group with them, go
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_LT(HoldCount(), holds);
    MakeRecordCurrent(m_first);
    EXPECT_EQ(members(rowsOf(m_first)), 1) << "the new row never joined";
}

TEST_F(QueryFormRecordsTest, ARebuiltRecordOrGroupIsFollowedAndSavedInto) {
    // The record replaced while its form is open: the save goes to the replacement.
    Mole* rows = rowsOf(m_first);
    Node* row = AtomsOf(rows);
    SyottoWindow* form = open(m_rows, row);
    ASSERT_NE(form, nullptr);
    Atom* rebuilt = static_cast<Atom*>(CopyNode(row, 1));
    ASSERT_NE(rebuilt, nullptr);
    ReplaceHeldRecord(row, rebuilt);
    rows->atoms = rebuilt;
    rebuilt->next = nullptr;
    ReleaseChain(row);
    type(form, "määrä", "0");
    test::SendKey(form->fieldControl(1), VK_F12);
    test::RunUntilIdle();
    EXPECT_EQ(valueOf(rebuilt, "määrä"), "50");

    // The group a new record joins rebuilt: the record joins the new group.
    Mole* replacement = NewMole("tilausrivi");
    SyottoWindow* fresh = open(m_rows, nullptr, rows);
    ASSERT_NE(fresh, nullptr);
    ReplaceHeldRecord(rows, replacement);
    Atom* customer = static_cast<Atom*>(m_first);
    ASSERT_EQ(UnlinkFromList(&customer->children, rows), 1);
    ReleaseChain(rows);
    AppendToList(&customer->children, replacement);
    type(fresh, "tuote", "aluslevy");
    test::SendKey(fresh->fieldControl(0), VK_F12);
    test::RunUntilIdle();
    ASSERT_EQ(members(replacement), 1);
    EXPECT_EQ(valueOf(AtomsOf(replacement), "tuote"), "aluslevy");
}

}  // namespace
}  // namespace taskora
