#include "messaging/merge_duplicates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_context.h"
#include "core/binary_store.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/record_holds.h"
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

// Groups read back from the binary store lie in the images of their Moles: a fold takes
// them over whole although the duplicate's group, and its images, go.
TEST_F(MergeDuplicatesTest, GroupsReadFromTheStoreFoldWhole) {
    std::filesystem::create_directory(path("data"));
    load("asiakas { henkilötunnus = 1, kipu { k = a } }"
         "asiakas { henkilötunnus = 1, kipu { k = b } kipu { k = c } }");
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1);

    EXPECT_EQ(MergeDuplicateRecords(), 1);
    ASSERT_EQ(records(), 1);
    Node* record = FindCustomer("1");
    ASSERT_EQ(LoadDetail(record), 1);
    EXPECT_EQ(blocks(record, "kipu"), "a b c ");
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


// A record in use - current, open in a form, or with a group open in one - is never folded
// away (the refusal is counted for the caller to show); a fold into a record in use is made
// in memory, where its form shows it, and not saved and dropped.
TEST_F(MergeDuplicatesTest, RecordsInUseAreNeverFoldedAwayAndFoldsIntoThemStayInMemory) {
    struct Case {
        const char* what;
        int held;      // 1: the first record, 2: its duplicate
        bool group;    // the form shows the record's "kipu" group rather than the record
        bool current;  // the record is CurrentRecord rather than held by a form
        int folded;
        int refused;
    };
    const Case cases[] = {
        {"a duplicate open in a form", 2, false, false, 0, 1},
        {"a duplicate with a group open in a form", 2, true, false, 0, 1},
        {"the current record as the duplicate", 2, false, true, 0, 1},
        {"a first record open in a form", 1, false, false, 1, 0},
        {"a first record with a group open in a form", 1, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        load("asiakas { henkilötunnus = 1, kipu { k = a } } asiakas { henkilötunnus = 1, a = 1, kipu { k = b } }");
        Node* held = AtomsOf(TopGroup("asiakas"));
        if (c.held == 2) held = held->next;
        HeldNode form(HoldKind::kKeep);
        if (c.current) App().CurrentRecord = held;
        else form.set(c.group ? LastChildMole(held, "kipu") : held);

        int refused = -1;
        EXPECT_EQ(MergeDuplicateRecords(&refused), c.folded);
        App().CurrentRecord = nullptr;
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(records(), 2 - c.folded);
        if (!c.current) {
            EXPECT_NE(form.get(), nullptr) << "what the form shows is never freed";
        }
        if (c.held == 1) {
            EXPECT_EQ(blocks(held, "kipu"), "a b ") << "folded in memory, not saved and dropped";
        }
    }
}

}  // namespace
}  // namespace taskora
