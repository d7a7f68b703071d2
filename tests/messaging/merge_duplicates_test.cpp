#include "messaging/merge_duplicates.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"
#include "tests/support/tree_fixture.h"

namespace taskora {
namespace {

class MergeDuplicatesTest : public test::TreeFixture {
protected:
    int records() {
        int count = 0;
        ForEachCustomer([&count](Node*) { ++count; });
        return count;
    }
    // The values of item k of every block of the record's group, in order.
    std::string blocks(Node* record, const char* group) {
        std::string text;
        Mole* mole = LastChildMole(record, group);
        for (Node* block = mole ? AtomsOf(mole) : nullptr; block; block = block->next) {
            const char* value = ValueIn(block, "k");
            text += std::string(value ? value : "-") + " ";
        }
        return text;
    }
};

TEST_F(MergeDuplicatesTest, ADuplicateWithADetailFileOfItsOwnBringsItsHistoryAlong) {
    load("asiakas { henkilötunnus = 1, datatextfile = asiakas\\eka, kipu { k = a } }"
         "asiakas { henkilötunnus = 1, datatextfile = asiakas\\toka, kipu { k = b } kipu { k = c } }");
    for (Node* record = AtomsOf(TopGroup("asiakas")); record; record = record->next) ASSERT_EQ(SaveDetail(record), 1);

    EXPECT_EQ(MergeDuplicateRecords(), 1);
    ASSERT_EQ(records(), 1);
    Node* record = FindCustomer("1");
    EXPECT_EQ(LastChildMole(record, "kipu"), nullptr) << "saved and dropped again, not being current";
    ASSERT_EQ(LoadDetail(record), 1);
    EXPECT_EQ(blocks(record, "kipu"), "a b c ") << "both records' fillings are in the file it names now";
    EXPECT_TRUE(exists("asiakas/eka")) << "no detail file is deleted by the fold";
}

TEST_F(MergeDuplicatesTest, ALockBroughtInByADuplicateEndsTheFolding) {
    struct Case { const char* what; const char* text; int folded; int left; };
    const Case cases[] = {
        {"three free copies fold into one",
         "asiakas { henkilötunnus = 1 } asiakas { henkilötunnus = 1, a = 1 } asiakas { henkilötunnus = 1, b = 2 }", 2, 1},
        {"the second brings a lock: the third stays",
         "asiakas { henkilötunnus = 1 } asiakas { henkilötunnus = 1, lukittu = x } asiakas { henkilötunnus = 1 }", 1, 2},
        {"a locked first record folds nothing", "asiakas { henkilötunnus = 1, lukittu = x } asiakas { henkilötunnus = 1 }", 0, 2},
        {"records without identity code stay", "asiakas { nimi = a } asiakas { nimi = a }", 0, 2},
    };
    for (const Case& c : cases) {
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        load(c.text);
        EXPECT_EQ(MergeDuplicateRecords(), c.folded) << c.what;
        EXPECT_EQ(records(), c.left) << c.what;
    }
}

}  // namespace
}  // namespace taskora
