/*
 * Files answers and pain marks into a tree of nodes, under the path given by an area's taso keys,
 * and checks the result. Each test loads its areas from definition text, records against them into
 * m_tree, which starts null, and compares a rendering of the whole tree, so nesting and order
 * count as well as values.
 */
#include "forms/questionnaire/answer_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "tests/support/shell/shell_support.h"
#include "tests/support/tree_text.h"

namespace taskora {
namespace {

class AnswerTreeTest : public ShellTest {
protected:
    // The answer tree belongs to the fixture, so it is emptied here, before the base class tears
    // down its own state.
    void TearDown() override {
        EmptyAnswers(&m_tree);
        ShellTest::TearDown();
    }
    // An area block with the given "taso" keys, read from definition text.
    Atom* area(const std::string& name, const std::string& utf8Body) {
        loadText(name + " {\n" + utf8Body + "}\n");
        // The block is found again by its name, so the areas of one test need different names.
        return NodeAs<Atom>(AtomsOf(FindMole(Intern(L1(name).c_str()), App().DefinitionRoot)));
    }
    std::string tree() const { return ToUtf8(test::DescribeTree(m_tree)); }
    Node* m_tree = nullptr;
};

TEST_F(AnswerTreeTest, AnswersGoDownTheirPathsAndAccumulate) {
    Atom* code = area("a1", " taso = \"asiakas\"\n");
    Atom* section = area("a2", " taso = \"asiakas\"\n taso = \"oswestrykysely\"\n");
    Atom* top = area("a3", " nimi = \"x\"\n");
    EXPECT_EQ(RecordAnswer(&m_tree, code, L1("henkilötunnus").c_str(), "131052-308T"), 1);
    EXPECT_EQ(RecordAnswer(&m_tree, section, "osio1", "20"), 1);
    EXPECT_EQ(RecordAnswer(&m_tree, section, "osio2", "40"), 1);
    EXPECT_EQ(RecordAnswer(&m_tree, section, "osio1", "60"), 1);  // a second answer stays beside the first
    EXPECT_EQ(RecordAnswer(&m_tree, top, "muu", "1"), 1);
    EXPECT_EQ(RecordAnswer(&m_tree, top, nullptr, "1"), 0);
    EXPECT_EQ(RecordAnswer(&m_tree, top, "", "1"), 0);
    // The two taso keys of a2 nest in the order written, below the asiakas node that a1's answer
    // already made. a3 has no taso, so its answer lands at the root, and the null and empty names
    // left nothing behind.
    EXPECT_EQ(tree(), "asiakas{henkilötunnus=131052-308T,oswestrykysely{osio1=20,osio2=40,osio1=60}},muu=1");
}

TEST_F(AnswerTreeTest, PainMarksOfOnePictureShareItsBlockAndGoTogether) {
    Atom* front = area("kuva-alue", " bitmap = \"etukuva\"\n taso = \"asiakas\"\n");
    Atom* back = area("takana", " bitmap = \"takakuva\"\n taso = \"asiakas\"\n");
    EXPECT_EQ(RecordPainMark(&m_tree, front, "X", 12.4, 80.6, "", "1.2.1995"), 1);
    EXPECT_EQ(RecordPainMark(&m_tree, front, "O", 30, 40, "M2", "2.2.1995"), 1);
    EXPECT_EQ(RecordPainMark(&m_tree, back, "X", 5, 6, "M2", "1.2.1995"), 1);
    // 12.4 and 80.6 round to 12 and 81, and an empty occasion becomes M1. The block keeps the
    // occasion and date of its first mark, although the second came with M2 and 2.2.1995. Blocks
    // are told apart by bitmap; the area name takana does not appear.
    EXPECT_EQ(tree(),
              "asiakas{kuva-alue{bitmap=etukuva,mittauskerta=M1,kyselypäivä=1.2.1995,"
              "paikkatieto{merkki=X,x=12,y=81},paikkatieto{merkki=O,x=30,y=40}},"
              "kuva-alue{bitmap=takakuva,mittauskerta=M2,kyselypäivä=1.2.1995,paikkatieto{merkki=X,x=5,y=6}}}");
    // Both marks go with their block, and the call returns 1, not 2.
    EXPECT_EQ(RemovePainMarks(&m_tree, front), 1);
    EXPECT_EQ(tree(), "asiakas{kuva-alue{bitmap=takakuva,mittauskerta=M2,kyselypäivä=1.2.1995,paikkatieto{merkki=X,x=5,y=6}}}");
    // Removing along a path the answers do not have adds nothing.
    Atom* elsewhere = area("muualla", " bitmap = \"etukuva\"\n taso = \"toinen\"\n");
    EXPECT_EQ(RemovePainMarks(&m_tree, elsewhere), 0);
    EXPECT_EQ(tree().find("toinen"), std::string::npos);
}

}  // namespace
}  // namespace taskora
