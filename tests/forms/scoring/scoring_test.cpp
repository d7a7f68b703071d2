/*
 * Checks how questionnaire answers become means for one patient and sums for a group of patients.
 * Records are loaded as text into the shared tree; BuildGroupChoiceList derives the choices from
 * them, and GroupChoiceAt picks the one that GroupSummary takes. GroupSummary adds up the matching
 * patients under "ryhmäyhteenveto" and writes ryhma.txt, after which GroupMeans turns those sums
 * into means. A choice belongs to its list, so the list is released only after the last summary
 * that uses it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"
#include "forms/scoring/scoring.h"
#include "platform/test_support.h"
#include "tests/support/tree_fixture.h"

namespace taskora {
namespace {

class ScoringTest : public test::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        test::StartTestPlatform();
        // Some tests count the message boxes shown, so each must start without those of the test
        // before.
        test::Reset();
    }
    // The means written into the record's summary blocks for one questionnaire.
    std::string means(Node* record, const char* questionnaire) {
        // Each summary block adds its value, or "-" if it has none, and a space; without a summary
        // the result is empty. One filled block of six gives "2.00 - - - - - ".
        std::string text;
        Mole* summary = LastChildMole(record, "yhteenvetokysely");
        for (Node* block = summary ? AtomsOf(summary) : nullptr; block; block = block->next) {
            const char* value = ValueIn(block, L1(questionnaire).c_str());
            text += value ? value : "-";
            text += " ";
        }
        return text;
    }
};

TEST(ScoreNumberTest, CountsOnlyPlainDecimalNumbers) {
    struct Case { const char* text; bool number; double value; };
    // Blanks may stand before the number, and a word may follow after a space, as in "7 kpl".
    // Anything attached directly to the number refuses the whole text, so "2.1.1995" does not
    // count as 2.1.
    const Case cases[] = {
        {"3", true, 3}, {"  2.5", true, 2.5}, {"\t-1", true, -1}, {"+4", true, 4}, {".5", true, 0.5},
        {"1e3", true, 1000}, {"7 kpl", true, 7}, {"2.1.1995", false, 0}, {"abc", false, 0},
        {"", false, 0}, {"12a", false, 0}, {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(IsScoreNumber(c.text, &value), c.number) << c.text;
        // The value is compared only for accepted texts; what a refused one leaves in it is not
        // fixed here.
        if (c.number) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_FALSE(IsScoreNumber(nullptr));
}

TEST_F(ScoringTest, PatientSummaryHoldsTheMeanOfEachOfTheFirstSixFillings) {
    // The date must stay out of the mean: (1 + 2 + 3) / 3 is 2.00, while taking d as 2.1 would
    // give 8.1 / 4.
    std::string text = "asiakas { henkilötunnus = 1, selkämillion { a = 1, b = 2, c = 3, d = 2.1.1995 }";
    // Filling i has the mean i + 0.5, so the six kept run from 1.50 to 6.50, and 7.50 and 8.50
    // must not appear.
    for (int i = 1; i <= 8; ++i) text += " oswestrykysely { k1 = " + std::to_string(i) + ", k2 = " + std::to_string(i + 1) + " }";
    text += " yhteenvetokysely { vanha = 1 } }";
    load(text);
    Node* record = FindCustomer("1");
    PatientSummary(record);
    EXPECT_EQ(means(record, "selkämillion"), "2.00 - - - - - ");
    EXPECT_EQ(means(record, "oswestrykysely"), "1.50 2.50 3.50 4.50 5.50 6.50 ");
    EXPECT_EQ(means(record, "niskamillion"), "- - - - - - ");
    EXPECT_EQ(treeText().find("vanha"), std::string::npos) << "the old summary is replaced";
    // A second run must replace the summary again. The children are counted by hand because
    // LastChildMole would not reveal an older one before it.
    PatientSummary(record);
    int summaries = 0;
    for (Node* child = static_cast<Atom*>(record)->children; child; child = child->next)
        if (std::string(NodeName(child)) == "yhteenvetokysely") ++summaries;
    EXPECT_EQ(summaries, 1);
}

TEST_F(ScoringTest, GroupChoiceSortsByGroupThenArrivalDateWithoutRepeats) {
    // Six records give four choices: the two with B and 2.1.1995 fall together, and a missing
    // group and an empty one both become TUNTEMATON.
    load("asiakas { ryhmä = B, tulopäivä = 10.1.1995 } asiakas { ryhmä = B, tulopäivä = 2.1.1995 }"
         "asiakas { ryhmä = A, tulopäivä = 5.5.1996 } asiakas { ryhmä = B, tulopäivä = 2.1.1995 }"
         "asiakas { nimi = x } asiakas { ryhmä = \"\" }");
    Node* list = BuildGroupChoiceList();
    std::string shown;
    for (Node* item = list; item; item = item->next) shown += std::string(static_cast<Atom*>(item)->value) + "|";
    EXPECT_EQ(shown, "A 5.5.1996|B 2.1.1995|B 10.1.1995|TUNTEMATON TUNTEMATON|");
    // Positions count from 1, so 2 is "B 2.1.1995"; 0 and 5 lie outside the four choices and give
    // null.
    Node* second = GroupChoiceAt(list, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(ValueIn(second, L1("ryhmä").c_str()), "B");
    EXPECT_STREQ(ValueIn(second, L1("tulopäivä").c_str()), "2.1.1995");
    EXPECT_EQ(GroupChoiceAt(list, 5), nullptr);
    EXPECT_EQ(GroupChoiceAt(list, 0), nullptr);
    ReleaseGroupChoiceList(list);
}

TEST_F(ScoringTest, GroupSummarySumsMatchingPatientsAndGivesTheirMeans) {
    // Patients 1 and 2 match: k1 is 2 + 4 = 6 from two answers, k2 is 1 from one, and ikä is 40 +
    // 50 = 90. Patient 3 differs only in the group, and 77 would betray that it was merged.
    load("asiakas { henkilötunnus = 1, ryhmä = R, tulopäivä = 1.1.1995, ikä = 40, oswestrykysely { k1 = 2, k2 = 1 } }"
         "asiakas { henkilötunnus = 2, ryhmä = R, tulopäivä = 1.1.1995, ikä = 50, oswestrykysely { k1 = 4 } }"
         "asiakas { henkilötunnus = 3, ryhmä = S, tulopäivä = 1.1.1995, ikä = 77, oswestrykysely { k1 = 9 } }");
    App().CurrentRecord = FindCustomer("1");
    Node* list = BuildGroupChoiceList();
    ASSERT_EQ(GroupSummary(GroupChoiceAt(list, 1)), 1);
    // Released before the summary is read, so the summary must hold its own copies of the
    // criteria.
    ReleaseGroupChoiceList(list);

    Node* summary = AtomsOf(TopGroup(L1("ryhmäyhteenveto").c_str()));
    ASSERT_NE(summary, nullptr);
    // Each criterion goes in front of the one before, so tulopäivä, copied after ryhmä, stands
    // first. The empty string makes the check fail if only one child is there.
    EXPECT_STREQ(static_cast<Atom*>(summary)->children->next ? NodeName(static_cast<Atom*>(summary)->children) : "",
                 L1("tulopäivä").c_str()) << "criteria are copied to the head in turn";
    std::string text = ToUtf8(readFile("ryhma.txt"));
    EXPECT_NE(text.find("k1=\"6.0000\"\r\n   n-luku=\"2.0000\""), std::string::npos) << text;
    EXPECT_NE(text.find("ikä=\"90.0000\""), std::string::npos) << text;
    EXPECT_EQ(text.find("77"), std::string::npos) << "another group's patient is not merged";

    // Needs the sums and counts GroupSummary has just left. Items weigh equally whatever their
    // number of answers: pooling them would give 7 / 3 = 2.33 instead of 2.
    GroupMeans(summary);
    // Item means 3 (k1: 6 / 2) and 1 (k2: 1 / 1) give the filling's mean 2.
    EXPECT_EQ(means(summary, "oswestrykysely"), "2.00 - - - - - ");
    int moleBoxes = 0;
    for (const auto& box : test::ShownMessageBoxes())
        if (box.text == L1("Lisää Mole")) ++moleBoxes;
    EXPECT_EQ(moleBoxes, 2) << "one box per merged patient group";
}

TEST_F(ScoringTest, GroupSummaryDropsOnlyTheDetailsItLoaded) {
    // No record has a tulopäivä, so the choices are R and TUNTEMATON, both with an unknown date.
    // Patient 2 names a detail file that the test never writes, so its groups exist only in
    // memory.
    load("asiakas { henkilötunnus = 1, ryhmä = R, oswestrykysely { k1 = 2 } }"
         "asiakas { henkilötunnus = 2, ryhmä = R, datatextfile = asiakas\\saapunut, oswestrykysely { k1 = 4 } }"
         "asiakas { henkilötunnus = 3, oswestrykysely { k1 = 5 } }");
    Node* stored = FindCustomer("1");
    ASSERT_EQ(SaveDetail(stored), 1);
    // A copy of the name, so the later check does not depend on the record's own text while its
    // detail is loaded and dropped.
    const std::string file = ValueIn(stored, "datatextfile");
    Node* list = BuildGroupChoiceList();
    Node* unknown = GroupChoiceAt(list, 2);
    ASSERT_NE(unknown, nullptr);
    ASSERT_EQ(ValueIn(unknown, L1("ryhmä").c_str()), std::string("TUNTEMATON"));

    ASSERT_EQ(GroupSummary(GroupChoiceAt(list, 1)), 1);
    std::string text = readFile("ryhma.txt");
    EXPECT_NE(text.find("k1=\"6.0000\""), std::string::npos) << "the stored and the received patient are merged\n" << text;
    EXPECT_EQ(LastChildMole(stored, "oswestrykysely"), nullptr) << "loaded for the merge, dropped again";
    // Dropping the groups must leave the file in place. The name starts with the seven letters of
    // "asiakas", and the separator after them is replaced by a slash for reading.
    EXPECT_EQ(readFile(file.substr(0, 7) + "/" + file.substr(8)).empty(), false);
    EXPECT_NE(LastChildMole(FindCustomer("2"), "oswestrykysely"), nullptr)
        << "groups with no file behind them are kept";

    // The choice TUNTEMATON stands for the records that lack the value.
    ASSERT_EQ(GroupSummary(unknown), 1);
    text = readFile("ryhma.txt");
    EXPECT_NE(text.find("k1=\"5.0000\""), std::string::npos) << text;
    // With one patient the count reads "1.0"; two patients gave "2.0000" in the test above. The
    // sum 5 also shows that nothing of the previous summary's 6 was carried over.
    EXPECT_NE(text.find("n-luku=\"1.0\""), std::string::npos) << text;
    ReleaseGroupChoiceList(list);
}

TEST_F(ScoringTest, ABlockOfItsOwnIsAnnouncedAndGetsAnEmptyGroup) {
    // The reader groups every block of a record into a group, so such a block is made here.
    load("asiakas { henkilötunnus = 010101-123A }");
    Node* source = FindCustomer("010101-123A");
    Atom* block = NewBlock("kuva");
    AppendToList(&block->children, NewItem("x", "7"));
    AppendToList(&static_cast<Atom*>(source)->children, block);
    Atom* summary = NewBlock(L1("ryhmäyhteenveto").c_str());
    AppendToList(&App().DefinitionRoot, summary);  // released with the tree

    // The block sits directly among the record's children instead of inside a group. Merging
    // announces it and makes a "kuva" group in the summary, but its x = 7 is not added anywhere.
    MergeIntoSummary(source, summary);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(test::ShownMessageBoxes()[0].text, L1("Lisää Atom"));
    EXPECT_EQ(test::ShownMessageBoxes()[0].caption, "kuva");
    Mole* group = LastChildMole(summary, "kuva");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(AtomsOf(group), nullptr) << "nothing is merged into it";
    EXPECT_EQ(LastChildMole(summary, "summa-arvo"), nullptr);
}


// A patient open in a form is summed as it stands in memory: loading its file over it would
// free the group the form shows, and dropping it would lose the unsaved edit.
TEST_F(ScoringTest, GroupSummaryTakesAPatientOpenInAFormAsItIs) {
    load("asiakas { henkilötunnus = 1, ryhmä = R, oswestrykysely { k1 = 2 } }"
         "asiakas { henkilötunnus = 2, ryhmä = R, oswestrykysely { k1 = 4 } }");
    Node* open = FindCustomer("1");
    // Saving and loading again gives the record both a file and groups in memory, the state in
    // which a summary could load the file over them.
    ASSERT_EQ(SaveDetail(open), 1);
    ASSERT_EQ(LoadDetail(open), 1);
    HeldNode form(HoldKind::kKeep);
    form.set(LastChildMole(open, "oswestrykysely"));
    // Memory now has 7 and the file still 2, so the sum tells which was used: 7 + 4 = 11 from
    // memory, 2 + 4 = 6 from the file.
    SetChildValue(AtomsOf(form.get()), "k1", "7");  // typed, not saved

    Node* list = BuildGroupChoiceList();
    ASSERT_EQ(GroupSummary(GroupChoiceAt(list, 1)), 1);
    ReleaseGroupChoiceList(list);

    EXPECT_NE(readFile("ryhma.txt").find("k1=\"11.0000\""), std::string::npos) << readFile("ryhma.txt");
    // Compares the nodes themselves: a reloaded group with equal contents would not do, as the
    // form holds this very one.
    ASSERT_EQ(form.get(), LastChildMole(open, "oswestrykysely")) << "the form's group is still the record's";
    EXPECT_STREQ(ValueIn(AtomsOf(form.get()), "k1"), "7");
}

}  // namespace
}  // namespace taskora
