// The clinic's work as the dispatcher and the disposition windows reach it: the built-in
// functions by their entry names and the shell's hooks.
#include <gtest/gtest.h>

#include <string>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/forms_functions.h"
#include "forms/records/customer_records.h"
#include "platform/message_box.h"
#include "platform/test_support.h"
#include "shell/builtin_functions.h"
#include "shell/current_record.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"
#include "tests/support/tree_fixture.h"

namespace taskora {
namespace {

// Calls the built-in functions by name on a small tree, with message boxes answered from a script.
class FormsFunctionsTest : public test::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        test::StartTestPlatform();
        test::Reset();
        // The hooks are shared by the whole process, so entries left by an earlier test are
        // cleared before the forms register theirs.
        ShellHooks() = ShellHookTable{};
        RegisterFormsFunctions();
    }
    // Runs the built-in function of that entry name as a disposition entry would.
    void run(const char* name) {
        BuiltinFunction function = FindBuiltinFunction(L1(name).c_str());
        ASSERT_NE(function, nullptr) << name;
        // The window has no parent and no entry. It exists so that the call has something to refer
        // to, and it is gone when run returns.
        DispoWindow window(nullptr, nullptr);
        EntryCall call{window, nullptr};
        function(call);
    }
    // Counts the lukittu items and not the records that have one: the second asiakas below has
    // two, which makes three in all.
    int locks() {
        int count = 0;
        ForEachCustomer([&count](Node* record) {
            for (Node* child = static_cast<Atom*>(record)->children; child; child = child->next)
                if (std::string(NodeName(child)) == "lukittu") ++count;
        });
        return count;
    }
};

TEST_F(FormsFunctionsTest, ClearingLocksAsksFirstAndTheOtherCommandsReachTheRecords) {
    load("asiakas { henkilötunnus = 1, lukittu = a } asiakas { henkilötunnus = 2, lukittu = b, lukittu = c }"
         "asiakas { henkilötunnus = 2, puhelin = 5 }"
         "myyntitilaus { tilausrivi { piirustusnumero = P1 } tilausrivi { piirustusnumero = P2 } }");
    // The answer is scripted before the command runs, because the question is asked inside it.
    test::ScriptMessageBox(IDNO);
    run("poista lukitus");
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(test::ShownMessageBoxes()[0].text, L1("Oletko varma, että haluat poistaa kaikki lukitukset"));
    EXPECT_EQ(test::ShownMessageBoxes()[0].caption, "Hetkinen");
    EXPECT_EQ(locks(), 3) << "No keeps every lock";
    test::ScriptMessageBox(IDYES);
    run("poista lukitus");
    EXPECT_EQ(locks(), 0);

    run("muodosta työjono");
    Node* queue = AtomsOf(TopGroup(L1("työjono").c_str()));
    ASSERT_NE(queue, nullptr);
    // The first entry of the queue is P2, the order's second row, so the rows do not keep the
    // order's sequence.
    EXPECT_STREQ(ValueIn(queue, "piirustusnumero"), "P2");
}

TEST_F(FormsFunctionsTest, MakingARecordCurrentLoadsItsDetailsAndItsIdentityLine) {
    load("asiakas { henkilötunnus = 010101-123A, etunimi = Maija, sukunimi = Meikäläinen,"
         " datatextfile = asiakas\\maija, kipu { alue = selkä } }");
    Node* record = FindCustomer("010101-123A");
    // The details are saved first, so that making the record current has something to load. The
    // kipu block is then looked for on the record.
    ASSERT_EQ(SaveDetail(record), 1);
    MakeRecordCurrent(record);
    EXPECT_NE(LastChildMole(record, "kipu"), nullptr);
    EXPECT_EQ(std::string(App().CaptionSuffix), L1("  010101-123A  Maija  Meikäläinen"));
    // The record belongs to this test's tree, so the context must not go on pointing at it after
    // the test.
    App().CurrentRecord = nullptr;
}

}  // namespace
}  // namespace taskora
