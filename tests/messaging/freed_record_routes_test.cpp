// The routes by which records and groups that windows show are freed or rebuilt, each run
// with the Info window open on the current record and holders standing in for the other
// windows (a list watches its group, a form keeps its record, a print page watches the
// summary it shows). After each route no holder points at freed memory - the sanitizer
// build runs these too - the windows on rebuilt groups follow the new ones, and the Info
// window paints the record that is current.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/forms_functions.h"
#include "forms/records/customer_records.h"
#include "forms/records/info_window.h"
#include "forms/scoring/scoring.h"
#include "messaging/merge_duplicates.h"
#include "messaging/server.h"
#include "platform/test_support.h"
#include "platform/window.h"
#include "shell/current_record.h"
#include "shell/shell_hooks.h"
#include "tests/support/tree_fixture.h"

namespace taskora {
namespace {

class FreedRecordRoutesTest : public test::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        test::StartTestPlatform();
        test::Reset();
        ShellHooks() = ShellHookTable{};
        RegisterFormsFunctions();
        std::filesystem::create_directory(m_dir + "/asiakas");
        std::filesystem::create_directory(m_dir + "/inbox");
        std::filesystem::create_directory(m_dir + "/viesti");
        m_info = OpenInfoWindow(kNoWindow);
        ASSERT_TRUE(IsWindow(m_info));
        App().InfoWindow = m_info;
    }
    void TearDown() override {
        GiveUpCurrentRecord();
        DestroyWindow(m_info);
        test::RunUntilIdle();
        TreeFixture::TearDown();
    }
    Node* customer(const char* id) { return FindCustomer(L1(id).c_str()); }
    // What the Info window paints now.
    std::vector<std::string> infoTexts() {
        DrawRecording& recording = test::StartRecording(m_info);
        InvalidateRect(m_info);
        test::RunUntilIdle();
        return recording.texts();
    }
    WindowHandle m_info = kNoWindow;
};

const char* kPatients =
    "asiakas { henkilötunnus = A1, etunimi = Aino, sukunimi = Aalto, ryhmä = selkä, tulopäivä = 2.1.1995,"
    " oswestrykysely { osio1 = 20, osio2 = 40 } oswestrykysely { osio1 = 60 } }"
    "asiakas { henkilötunnus = B2, etunimi = Bertta, sukunimi = Berg, ryhmä = selkä, tulopäivä = 2.1.1995 }";

// Another record becoming current saves the previous one's details and frees its groups: a
// list on one of them and a form on one of its fillings hear of it before the free, the
// details are in the file, and the Info window shows the new record.
TEST_F(FreedRecordRoutesTest, DetailsReleasedWhenAnotherRecordBecomesCurrent) {
    load(kPatients);
    MakeRecordCurrent(customer("A1"));
    EXPECT_EQ(infoTexts(), (std::vector<std::string>{"A1", "Aino", "Aalto"}));
    Mole* fillings = LastChildMole(customer("A1"), "oswestrykysely");
    HeldNode list(HoldKind::kWatch), form(HoldKind::kKeep);
    list.set(fillings);
    form.set(AtomsOf(fillings)->next);

    MakeRecordCurrent(customer("B2"));
    EXPECT_EQ(list.get(), nullptr);
    EXPECT_EQ(form.get(), nullptr);
    EXPECT_EQ(LastChildMole(customer("A1"), "oswestrykysely"), nullptr);
    EXPECT_EQ(infoTexts(), (std::vector<std::string>{"B2", "Bertta", "Berg"}));
    EXPECT_STREQ(App().CaptionSuffix, "  B2  Bertta  Berg");

    MakeRecordCurrent(customer("A1"));
    ASSERT_NE(LastChildMole(customer("A1"), "oswestrykysely"), nullptr) << "the details came back from the file";
    EXPECT_STREQ(ValueIn(AtomsOf(LastChildMole(customer("A1"), "oswestrykysely"))->next, "osio1"), "60");
}

// "yhdistele" folds later records of the same identity code into the first: a fold into the
// current record keeps it current (the Info window shows it), a window on the folded
// duplicate hears of it, and a duplicate that is current itself is not folded away.
TEST_F(FreedRecordRoutesTest, DuplicatesFoldedAroundTheCurrentRecord) {
    struct Case {
        const char* what;
        int current;  // index among the three records
        int refused;
        int records;
    } cases[] = {
        {"the first is current", 0, 0, 1},
        {"a duplicate is current", 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        load("asiakas { henkilötunnus = A1, etunimi = Aino } asiakas { henkilötunnus = A1, sukunimi = Aalto }"
             "asiakas { henkilötunnus = A1, puhelin = 5 }");
        Node* records[3];
        records[0] = AtomsOf(TopGroup("asiakas"));
        records[1] = records[0]->next;
        records[2] = records[1]->next;
        MakeRecordCurrent(records[c.current]);
        Node* current = App().CurrentRecord;
        HeldNode list(HoldKind::kWatch);
        list.set(records[2]);

        int refused = 0;
        MergeDuplicateRecords(&refused);
        EXPECT_EQ(refused, c.refused);
        int count = 0;
        ForEachCustomer([&count](Node*) { ++count; });
        EXPECT_EQ(count, c.records);
        EXPECT_EQ(App().CurrentRecord, current) << "the current record is never folded away";
        EXPECT_EQ(list.get(), nullptr) << "the window on the folded record was told";
        EXPECT_EQ(infoTexts().front(), "A1");
        GiveUpCurrentRecord();
    }
}

// The patient summary and the group summary are rebuilt: a page or list on the old summary
// group, and a form on one of its blocks, follow the rebuilt group and its block.
TEST_F(FreedRecordRoutesTest, RecomputedSummariesHandTheirWindowsTheNewGroups) {
    load(kPatients);
    MakeRecordCurrent(customer("A1"));
    Node* patient = customer("A1");
    PatientSummary(patient);
    Mole* summary = LastChildMole(patient, "yhteenvetokysely");
    ASSERT_NE(summary, nullptr);
    HeldNode page(HoldKind::kWatch), form(HoldKind::kKeep);
    page.set(summary);
    form.set(AtomsOf(summary));

    PatientSummary(patient);
    Mole* rebuilt = LastChildMole(patient, "yhteenvetokysely");
    EXPECT_EQ(page.get(), rebuilt);
    EXPECT_EQ(form.get(), AtomsOf(rebuilt));
    EXPECT_STREQ(ValueIn(form.get(), "oswestrykysely"), "30.00");

    Node* groups = BuildGroupChoiceList();
    ASSERT_EQ(GroupSummary(GroupChoiceAt(groups, 1)), 1);
    Node* block = AtomsOf(TopGroup(L1("ryhmäyhteenveto").c_str()));
    HeldNode groupPage(HoldKind::kWatch), means(HoldKind::kWatch);
    groupPage.set(block);
    GroupMeans(block);
    means.set(LastChildMole(block, "yhteenvetokysely"));
    GroupMeans(block);
    EXPECT_EQ(means.get(), LastChildMole(block, "yhteenvetokysely"));
    for (int run = 0; run < 2; ++run) ASSERT_EQ(GroupSummary(GroupChoiceAt(groups, 1)), 1);
    EXPECT_EQ(groupPage.get(), AtomsOf(TopGroup(L1("ryhmäyhteenveto").c_str())));
    EXPECT_EQ(means.get(), nullptr) << "the means of the old summary went with it";
    ReleaseGroupChoiceList(groups);
    EXPECT_EQ(App().CurrentRecord, patient);
    EXPECT_EQ(infoTexts().front(), "A1");
}

// A server tick answers a question for the current record (sent as it stands, its groups
// kept in memory) and merges a message that brings a new customer: nothing a window shows
// is freed, and the Info window still paints the current record.
TEST_F(FreedRecordRoutesTest, AServerTickLeavesTheCurrentRecordAndItsWindowsWhole) {
    load(kPatients);
    MakeRecordCurrent(customer("A1"));
    Mole* fillings = LastChildMole(customer("A1"), "oswestrykysely");
    HeldNode list(HoldKind::kWatch), form(HoldKind::kKeep);
    list.set(fillings);
    form.set(AtomsOf(fillings));
    writeFile("inbox/m1", ToLatin1("viesti {\r\n lähettäjä = asema\r\n vastaanottaja = klinikka\r\n}\r\n\r\n"
                                   "kysymys {\r\n henkilötunnus = A1\r\n kysyjä = asema\r\n}\r\n\r\n"
                                   "asiakas {\r\n henkilötunnus = C3\r\n etunimi = Cecilia\r\n}\r\n"));
    ServerStep("klinikka", "inbox");
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/inbox/m1"));
    EXPECT_NE(customer("C3"), nullptr);
    EXPECT_EQ(list.get(), fillings);
    EXPECT_EQ(form.get(), AtomsOf(fillings));
    EXPECT_NE(ItemIn(customer("A1"), "lukittu"), nullptr) << "the question was answered";
    EXPECT_EQ(infoTexts(), (std::vector<std::string>{"A1", "Aino", "Aalto"}));
}

// The work queue is rebuilt from the order rows: a list on the old queue goes on with the
// new one, and while a work item is open in a form the queue is not rebuilt at all.
TEST_F(FreedRecordRoutesTest, TheRebuiltWorkQueueKeepsItsListAndItsOpenItem) {
    load("myyntitilaus { tilausnumero = 1, tilausrivi { osannimi = laippa } tilausrivi { osannimi = akseli } }");
    ASSERT_EQ(BuildWorkQueue(), 1);
    Mole* queue = TopGroup(L1("työjono").c_str());
    HeldNode list(HoldKind::kWatch), item(HoldKind::kWatch);
    list.set(queue);
    item.set(AtomsOf(queue));
    ASSERT_EQ(BuildWorkQueue(), 1);
    EXPECT_EQ(list.get(), TopGroup(L1("työjono").c_str()));
    EXPECT_NE(list.get(), nullptr);
    EXPECT_EQ(item.get(), nullptr) << "a window on an old item was told it went";

    HeldNode form(HoldKind::kKeep);
    form.set(AtomsOf(TopGroup(L1("työjono").c_str())));
    Node* before = list.get();
    EXPECT_EQ(BuildWorkQueue(), 0);
    EXPECT_EQ(list.get(), before);
    EXPECT_EQ(form.get(), AtomsOf(before));
    int queues = 0;
    for (Node* top = App().DefinitionRoot; top; top = top->next) queues += NodeName(top) == L1("työjono");
    EXPECT_EQ(queues, 1);
}

}  // namespace
}  // namespace taskora
