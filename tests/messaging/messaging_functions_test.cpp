// The messaging part as the dispatcher, the make-current rule and the timer reach it: its
// built-in functions by their entry names and the shell's hooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_context.h"
#include "core/binary_store.h"
#include "core/file_layer.h"
#include "core/file_list.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/text_helpers.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/forms_functions.h"
#include "forms/records/customer_records.h"
#include "messaging/messaging_functions.h"
#include "platform/test_support.h"
#include "shell/builtin_functions.h"
#include "shell/current_record.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"
#include "tests/support/tree_fixture.h"

namespace taskora {
namespace {

// The fixture registers the forms and messaging functions anew for each test, so a test can go in
// by the same doors as the shell: run() for an entry name, MakeRecordCurrent for a change of
// record and ShellHooks().serverStep for the timer.
class MessagingFunctionsTest : public test::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        test::StartTestPlatform();
        test::Reset();
        // Emptied before the two registrations below, so a hook a test finds set was put there by
        // them; emptied after them, serverStep would be null when the timer tests call it.
        ShellHooks() = ShellHookTable{};
        RegisterFormsFunctions();
        RegisterMessagingFunctions();
    }
    void TearDown() override {
        // A test that made a record current would otherwise leave this global naming a node of its
        // own tree when the next test starts.
        App().CurrentRecord = nullptr;
        TreeFixture::TearDown();
    }
    // Runs the built-in function of that entry name as a disposition entry would.
    void run(const char* name) {
        // The sources are UTF-8 and the names are looked up in Latin-1, hence L1. An unknown name
        // fails the test, but the assertion returns from run() only: the calling test goes on with
        // its next line.
        BuiltinFunction function = FindBuiltinFunction(L1(name).c_str());
        ASSERT_NE(function, nullptr) << name;
        DispoWindow window(nullptr, nullptr);
        EntryCall call{window, nullptr};
        function(call);
    }
    // Walks the chain of listed files to count it, then gives the chain back to ReleaseFileList.
    // The directory is relative and is found inside the test's own directory.
    int filesIn(const char* directory) {
        Node* files = ListReadableFiles(directory);
        int count = 0;
        for (Node* f = files; f; f = f->next) ++count;
        ReleaseFileList(files);
        return count;
    }
};

TEST_F(MessagingFunctionsTest, MergingFoldsTheDuplicateRecords) {
    // Codes 1, 2 and 2: the last two fold and 3 records become 2. The third also has a puhelin, so
    // records count as duplicates by their code and need not be equal.
    load("asiakas { henkilötunnus = 1 } asiakas { henkilötunnus = 2 } asiakas { henkilötunnus = 2, puhelin = 5 }");
    run("yhdistele");
    int records = 0;
    ForEachCustomer([&records](Node*) { ++records; });
    EXPECT_EQ(records, 2);
}

TEST_F(MessagingFunctionsTest, ACustomerWithoutItsDetailFileIsAskedOfEveryCompleteServerWhenMadeCurrent) {
    std::filesystem::create_directory(m_dir + "/verkko1");
    std::filesystem::create_directory(m_dir + "/verkko2");
    // The first two servers have a verkko directory to put a question in; the third has none and
    // so is not complete. Neither customer's datatextfile exists on disk, and the second customer
    // has no henkilötunnus.
    load("remotedatabase { server = palvelin, client = asema1, verkko = verkko1 }"
         "remotedatabase { server = palvelin2, client = asema1, verkko = verkko2 }"
         "remotedatabase { server = palvelin3, client = asema1 }"
         "asiakas { henkilötunnus = 120345-678B, datatextfile = asiakas\\puuttuu }"
         "asiakas { datatextfile = asiakas\\puuttuu2 }");
    Node* record = FindCustomer("120345-678B");
    MakeRecordCurrent(record);
    EXPECT_EQ(filesIn("verkko1"), 1);
    EXPECT_EQ(filesIn("verkko2"), 1);
    Node* files = ListReadableFiles("verkko1");
    // The question's file name is not known beforehand, so it is taken from the listing. Entry
    // paths use a backslash: the part after the last one is the name, which is read back through
    // the fixture with a forward slash.
    std::string path = EntryPath(files);
    std::string question = ToUtf8(readFile("verkko1/" + path.substr(path.rfind('\\') + 1)));
    ReleaseFileList(files);
    EXPECT_NE(question.find("kysymys {\r\n henkilötunnus = 120345-678B\r\n kysyjä = asema1"), std::string::npos) << question;

    // This record lacks its detail file too, so only the missing henkilötunnus can hold the
    // question back; the 1 is still the question from the first record.
    MakeRecordCurrent(AtomsOf(TopGroup("asiakas"))->next);
    EXPECT_EQ(filesIn("verkko1"), 1) << "a record without identity code asks nobody";
}

TEST_F(MessagingFunctionsTest, TheTimersServerStepTakesOnlyTheStationsTheApplicationAccepts) {
    ASSERT_NE(ShellHooks().serverStep, nullptr);
    std::filesystem::create_directory(path("inbox"));
    // Writes a message as a station leaves it: the viesti header, a blank line, then one customer
    // block, all in Latin-1. It carries no priority or time.
    auto message = [this](const char* name, const char* sender, const char* id) {
        writeFile(std::string("inbox/") + name,
                  ToLatin1(std::string("viesti {\r\n lähettäjä = ") + sender +
                           "\r\n vastaanottaja = palvelin\r\n}\r\n\r\nasiakas {\r\n henkilötunnus = " + id + "\r\n}\r\n"));
    };
    // The list is given only in the tree's sovellus group and the test never calls
    // SetAcceptedStations, so the hook itself has to bring the setting into force.
    load("sovellus { running = YES, sallitut lähettäjät = \"asema1, asema2\" }");
    message("a", "vieras", "1");
    ShellHooks().serverStep("palvelin", "inbox");
    // A refused message stays where it is instead of being deleted, and this same file is what the
    // last step of the test picks up.
    EXPECT_TRUE(exists("inbox/a"));
    message("b", "asema2", "2");
    ShellHooks().serverStep("palvelin", "inbox");
    EXPECT_NE(FindCustomer("2"), nullptr);
    EXPECT_EQ(FindCustomer("1"), nullptr);

    // Releasing the tree first takes the old sovellus group and its list away. The next step must
    // then drop the earlier restriction as well, not go on with the stations it accepted before.
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    load("sovellus { running = YES }");
    ShellHooks().serverStep("palvelin", "inbox");
    EXPECT_NE(FindCustomer("1"), nullptr) << "without the setting every station is accepted";
}


// The functions that free customer records refuse ones in use and tell the user: "fetch
// asiakas" drops nothing and asks nothing while a customer is open in a form, "yhdistele"
// folds the others.
TEST_F(MessagingFunctionsTest, FunctionsThatFreeCustomersLeaveOnesInUseWithAMessage) {
    std::filesystem::create_directory(m_dir + "/verkko1");
    load("remotedatabase { server = palvelin, client = asema1, verkko = verkko1 }"
         "asiakas { henkilötunnus = 1 } asiakas { henkilötunnus = 1, puhelin = 5 } asiakas { henkilötunnus = 1 }");
    auto customers = [] {
        int count = 0;
        ForEachCustomer([&count](Node*) { ++count; });
        return count;
    };
    // Holding the second record stands for a form that shows it. The test makes no record current,
    // so the refusals below come from the hold alone.
    HeldNode form(HoldKind::kKeep);
    form.set(AtomsOf(TopGroup("asiakas"))->next);

    run("yhdistele");
    // Three records share code 1. The held second one is refused and the third folds into the
    // first, which leaves 3 - 1 = 2.
    EXPECT_EQ(customers(), 2) << "the third folds, the one in the form stays";
    run("fetch asiakas");
    EXPECT_EQ(customers(), 2);
    EXPECT_EQ(filesIn("verkko1"), 0) << "no fetch while the list could not be dropped";
    // One box from each of the two runs so far. The count is checked again at the end, where it is
    // still 2 because the last fetch meets no hold and shows nothing.
    ASSERT_EQ(test::ShownMessageBoxes().size(), 2u);
    for (const auto& box : test::ShownMessageBoxes()) EXPECT_EQ(box.text, L1(kRecordInUseText));

    form.set(nullptr);
    run("fetch asiakas");
    EXPECT_EQ(customers(), 0);
    EXPECT_EQ(filesIn("verkko1"), 1);
    EXPECT_EQ(test::ShownMessageBoxes().size(), 2u);
}

// "fetch asiakas" drops the stored customers whether or not they were read in yet: they do
// not come back from the store file at the next look, and the next save stores none.
TEST_F(MessagingFunctionsTest, FetchedCustomersDoNotComeBackFromTheStore) {
    std::filesystem::create_directory(m_dir + "/verkko1");
    std::filesystem::create_directory(m_dir + "/data");
    auto customers = [] {
        int count = 0;
        ForEachCustomer([&count](Node*) { ++count; });
        return count;
    };
    for (bool readIn : {false, true}) {
        SCOPED_TRACE(readIn ? "read in" : "only in the store");
        // Each round starts from an empty tree, so the second does not count customers left by the
        // first.
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        load("remotedatabase { server = palvelin, client = asema1, verkko = verkko1 }"
             "asiakas { henkilötunnus = 1 } asiakas { henkilötunnus = 2 }");
        ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1);
        // Counting the customers is what reads them in from the store, so the two rounds meet the
        // fetch with the records on disk only and in memory.
        if (readIn) {
            ASSERT_EQ(customers(), 2);
        }

        run("fetch asiakas");
        EXPECT_EQ(customers(), 0);
        // Saving, releasing the tree and loading again makes the last count depend on the store
        // file alone: 0 there means that this save wrote no customers, not just that memory was
        // empty.
        ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        ASSERT_EQ(LoadDatabase(), 1);
        EXPECT_EQ(customers(), 0);
    }
}

// The workbench writes a new customer's groups into its detail file before the message that
// brought them goes; a message whose records cannot be written is kept whole in "error".
TEST_F(MessagingFunctionsTest, TheTimersServerStepKeepsWhatAMessageBroughtBeforeDeletingIt) {
    std::filesystem::create_directory(path("inbox"));
    load("sovellus { running = YES }"
         "asiakas { henkilötunnus = 1, datatextfile = asiakas\\oma }");
    writeFile("asiakas/oma", "palvelimen oma historia");
    auto message = [this](const char* name, const std::string& record) {
        writeFile(std::string("inbox/") + name,
                  ToLatin1("viesti {\r\n lähettäjä = asema\r\n vastaanottaja = palvelin\r\n}\r\n\r\n" + record));
    };
    // The first message brings a code not known here and names no detail file. The second brings
    // code 1 back and names the detail file that already exists here.
    message("uusi", "asiakas {\r\n henkilötunnus = 2\r\n kipu {\r\n alue = selkä\r\n }\r\n}\r\n");
    message("palaava", "asiakas {\r\n henkilötunnus = 1\r\n datatextfile = asiakas\\oma\r\n kipu {\r\n alue = niska\r\n }\r\n}\r\n");
    ShellHooks().serverStep("palvelin", "inbox");
    // Two messages wait, and a step takes one, so the step is run twice before the files are
    // checked.
    ShellHooks().serverStep("palvelin", "inbox");
    EXPECT_FALSE(exists("inbox/uusi"));
    EXPECT_FALSE(exists("inbox/palaava"));
    Node* fresh = FindCustomer("2");
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(DetailFileExists(fresh)) << "the new customer's groups are in its detail file";
    std::string detail;
    // The server writes detail files scrambled, so this one is read through the file layer in the
    // matching mode. The old file asiakas/oma was written raw by the test and is compared raw,
    // which shows any change to its bytes.
    ASSERT_EQ(ReadWholeText(ValueIn(fresh, "datatextfile"), kModeScrambledRead, detail), 1);
    EXPECT_NE(ToUtf8(detail).find("selkä"), std::string::npos) << ToUtf8(detail);
    EXPECT_EQ(readFile("asiakas/oma"), "palvelimen oma historia") << "a detail file here is never written over";
    // FindCustomer gives the first record with a code, so the returned copy is looked for as
    // another node with the same code.
    Node* returned = FirstCustomer([first = FindCustomer("1")](Node* record) {
        return record != first && TextEqual(ValueIn(record, L1("henkilötunnus").c_str()), "1");
    });
    ASSERT_NE(returned, nullptr);
    EXPECT_NE(LastChildMole(returned, "kipu"), nullptr) << "the returning copy keeps its groups for yhdistele";

    std::filesystem::remove_all(path("asiakas"));  // no detail file can be written
    message("kolmas", "asiakas {\r\n henkilötunnus = 3\r\n kipu {\r\n alue = polvi\r\n }\r\n}\r\n");
    // Taken before the step, because the file leaves the inbox during it and the copy in error
    // must match it byte for byte.
    const std::string bytes = readFile("inbox/kolmas");
    ShellHooks().serverStep("palvelin", "inbox");
    EXPECT_FALSE(exists("inbox/kolmas")) << "not merged again on the next tick";
    EXPECT_EQ(readFile("error/kolmas"), bytes) << "kept whole";
    ASSERT_NE(FindCustomer("3"), nullptr);
    EXPECT_NE(LastChildMole(FindCustomer("3"), "kipu"), nullptr) << "and its groups stay in memory";
}

}  // namespace
}  // namespace taskora
