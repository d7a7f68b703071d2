/*
 * Sends each kind of message into a directory and compares the resulting file byte for byte, or
 * reads it back through the definition reader. Every message is a header block, fixed or dated,
 * followed by its own block or blocks. The later tests cover refused input, write faults injected
 * into the file layer, and the choice of remote servers to ask. The definition tree and the
 * injected fault are global state, so the fixture clears both after each test.
 */
#include "messaging/message_writers.h"

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/file_layer_fault.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "tests/support/work_dir_test.h"

#include <gtest/gtest.h>

namespace taskora {
namespace {

class MessageWritersTest : public testing::WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        makeDir("viesti");
    }
    // The fault goes first so that it cannot disturb the clean-up. The tree is released because
    // blocks loaded with ReadDefinitionText stay in it and would otherwise be found by the next
    // test's SendList or server requests.
    void TearDown() override {
        ClearFileFault();
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        WorkDirTest::TearDown();
    }
    // The one message in viesti (and nothing else: no lock, no temporary).
    std::string onlyMessage() {
        std::vector<std::string> found = names("viesti");
        // EXPECT with an explicit return, because gtest's ASSERT macros only work in functions
        // returning void. The caller then gets an empty text and fails on its own comparison.
        EXPECT_EQ(found.size(), 1u);
        if (found.size() != 1) return {};
        EXPECT_EQ(found[0].size(), 8u);
        return readFile("viesti/" + found[0]);
    }
};

// Takes the number after the key, stopping at the line end, or gives -1 when the key is missing.
// The key is converted to Latin-1 because the message bytes are. Its single leading space also
// matches the deeper indent of the fixed header.
long long sendTimeOf(const std::string& text) {
    std::string key = L1(" lähetysaika = ");
    size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + key.size());
}

TEST(MessageHeaderTest, BothFormsExactly) {
    // Only the recipient varies in this form; the sender and the send time are constants, and the
    // indent is three spaces instead of one.
    EXPECT_EQ(FixedHeader("asema2"), L1("viesti {\r\n   lähettäjä = ziroruvez\r\n   vastaanottaja = asema2\r\n"
                                        "   lähetysaika = 12345674\r\n   varmistus = kyllä\r\n"
                                        "   prioriteetti = 1\r\n}\r\n\r\n"));
    EXPECT_EQ(DatedHeader("client1", "server", 1234567890),
              L1("viesti {\r\n lähettäjä = client1\r\n vastaanottaja = server\r\n lähetysaika = 1234567890\r\n"
                 " varmistus = kyllä\r\n prioriteetti = 1\r\n}\r\n\r\n"));
}

TEST_F(MessageWritersTest, RequestsCarryTheirBlockAfterADatedHeader) {
    struct Case {
        const char* what;
        int (*send)();
        const char* sender;
        std::string body;
    } cases[] = {
        {"refresh", [] { return SendRefresh("server", "client1", "viesti"); }, "client1",
         L1("\r\nrefresh {\r\n kysyjä = client1\r\n}\r\n\r\n")},
        {"fetch", [] { return SendFetch("server", "client1", "viesti"); }, "client1",
         L1("\r\nfetch {\r\n kysyjä = client1\r\n}\r\n\r\n")},
        {"question", [] { return SendQuestion("server", "client1", "viesti", "010101-123A"); }, "client1",
         L1("\r\nkysymys {\r\n henkilötunnus = 010101-123A\r\n kysyjä = client1\r\n}\r\n\r\n")},
        {"answer", [] { return SendAnswer("server", "ntserver", "viesti"); }, "ntserver",
         L1("\r\nserver answer {\r\n kysyjä = ntserver\r\n}\r\n\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // onlyMessage() demands a single file, so each case starts with an empty directory.
        std::filesystem::remove_all(path("viesti"));
        makeDir("viesti");
        ASSERT_EQ(c.send(), 1);
        std::string text = onlyMessage();
        // The send time comes from the clock and cannot be known beforehand. It is read out of the
        // message and put into the expected header, so all the other bytes are still compared
        // exactly.
        long long sent = sendTimeOf(text);
        // Rules out both the -1 of a missing time and the 12345674 of the fixed header.
        EXPECT_GT(sent, 1600000000);
        EXPECT_EQ(text, DatedHeader(c.sender, "server", sent) + c.body);
    }
}

TEST_F(MessageWritersTest, LockNoticeHasTheFixedHeader) {
    ASSERT_EQ(SendLockNotice("asema2", "viesti", "asema1"), 1);
    // Unlike the request blocks, this one follows the header without an extra empty line.
    EXPECT_EQ(onlyMessage(), FixedHeader("asema2") + "lukittu {\r\n lukitsija = asema1\r\n}\r\n\r\n");
}

TEST_F(MessageWritersTest, RecordMessageIsTheFixedHeaderAndTheRecordBlock) {
    std::string text = "asiakas {\r\n nimi = \"Virtanen\"\r\n osoite = \"Kuja 1\"\r\n}\r\n";
    // This list belongs to the test, which releases it itself; it is not part of the global tree
    // that TearDown frees.
    Node* record = ReadDefinitionTextList(text.data(), text.size(), 0);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(SendRecord(record, "asema2", "viesti"), 1);
    std::string message = onlyMessage();
    std::string header = FixedHeader("asema2");
    ASSERT_EQ(message.compare(0, header.size(), header), 0) << message;
    EXPECT_EQ(message.substr(header.size(), 11), "asiakas {\r\n");
    // The record is written anew from the tree, not copied from the input: "nimi = " comes out as
    // "nimi=".
    EXPECT_NE(message.find("nimi=\"Virtanen\""), std::string::npos) << message;
    ReleaseChain(record);
}

TEST_F(MessageWritersTest, ListHoldsEachCustomerWithItsDirectItemsOnly) {
    std::string text =
        "asiakas {\r\n nimi = \"A\"\r\n kaynti {\r\n pvm = \"1\"\r\n }\r\n}\r\n"
        "asiakas {\r\n nimi = \"B\"\r\n}\r\n";
    // Loads the customers into the global tree, which is where SendList finds them, as it is given
    // no record.
    ASSERT_EQ(ReadDefinitionText(text.data(), text.size(), 0), 1);
    ASSERT_EQ(SendList("asema2", "viesti"), 1);
    std::string message = onlyMessage();
    long long sent = sendTimeOf(message);
    // The nested "kaynti" block of the first customer is left out whole, while "nimi" is kept for
    // both.
    EXPECT_EQ(message, DatedHeader("ntserver", "asema2", sent) +
                           "asiakas {\r\n nimi=\"A\"\r\n}\r\nasiakas {\r\n nimi=\"B\"\r\n}\r\n");
}

TEST_F(MessageWritersTest, NothingIsSentWithoutRecipientDirectoryOrData) {
    struct Case {
        const char* what;
        int (*send)();
    } cases[] = {
        {"empty recipient", [] { return SendRefresh("", "client", "viesti"); }},
        {"null recipient", [] { return SendFetch(nullptr, "client", "viesti"); }},
        {"empty directory", [] { return SendQuestion("server", "client", "", "x"); }},
        {"null record", [] { return SendRecord(nullptr, "asema", "viesti"); }},
        {"no customer list", [] { return SendList("asema", "viesti"); }},
        {"missing directory", [] { return SendLockNotice("asema", "puuttuu", "x"); }},
    };
    // The directory is not emptied between the cases, so the single check after the loop covers
    // them all, including stray locks and temporaries.
    for (const Case& c : cases) EXPECT_EQ(c.send(), 0) << c.what;
    EXPECT_EQ(names("viesti"), std::vector<std::string>{});
}

TEST_F(MessageWritersTest, AFailedWriteIsReportedAndLeavesNoMessage) {
    SetFileFault(1, kFaultWrite);
    EXPECT_EQ(SendRefresh("server", "client", "viesti"), 0);
    ClearFileFault();
    for (const std::string& name : names("viesti")) {
        // Messages have 8-character names, so a leftover with a name of another length is
        // tolerated here. A lock's name is longer than 8 and needs the check of its own below.
        EXPECT_NE(name.size(), 8u) << "a message was put in place: " << name;
        EXPECT_EQ(name.find(".lck"), std::string::npos) << "lock left behind: " << name;
    }
}

// A lock that cannot be had on the first name drawn (another station took it) sends the
// message under another; when no lock can be had at all, nothing is sent and it is logged.
TEST_F(MessageWritersTest, ALockThatFailsIsDrawnAgain) {
    SetFileFault(1, kFaultWrite, false);  // the first lock's text cannot be written
    EXPECT_EQ(SendFetch("server", "client", "viesti"), 1);
    ClearFileFault();
    EXPECT_EQ(names("viesti").size(), 1u);
    EXPECT_NE(onlyMessage().find("fetch {"), std::string::npos);

    std::filesystem::remove_all(path("viesti"));
    makeDir("viesti");
    // With true the fault persists, so every further name drawn fails as well and the sender has
    // to give up; with false above, only the first write failed.
    SetFileFault(1, kFaultWrite, true);
    EXPECT_EQ(SendFetch("server", "client", "viesti"), 0);
    ClearFileFault();
    EXPECT_EQ(names("viesti"), std::vector<std::string>{});
    EXPECT_NE(log().find("no lock"), std::string::npos) << log();
}

// Values that would end a word are quoted so they read back whole; values no quoting can
// carry are refused, so nothing can be injected into the recipient's tree.
TEST_F(MessageWritersTest, ValuesReadBackAsTheyWereOrAreRefused) {
    struct Case {
        // The asker as passed in, the expected return value, and the exact text expected after
        // "kysyjä = ". An inner space needs no quotes, but spaces at the edges do, since they
        // would be lost otherwise.
        const char* asker;
        int sent;
        const char* written;
    } cases[] = {
        {"asema1", 1, "asema1"},
        {"Asema 1", 1, "Asema 1"},
        {"a,b", 1, "\"a,b\""},
        {"x=y", 1, "\"x=y\""},
        {"x} fetch { kysyj\xe4 = evil", 1, "\"x} fetch { kysyj\xe4 = evil\""},
        {" reunat ", 1, "\" reunat \""},
        {"lainaus\"merkki", 0, nullptr},
        {"rivi\r\nfetch {", 0, nullptr},
        {"tab\tx", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asker);
        std::filesystem::remove_all(path("viesti"));
        makeDir("viesti");
        ASSERT_EQ(SendRefresh("server", c.asker, "viesti"), c.sent);
        if (!c.sent) {
            EXPECT_EQ(names("viesti"), std::vector<std::string>{});
            continue;
        }
        std::string text = onlyMessage();
        // The line end is part of the search, so a value with anything added after it does not
        // match.
        EXPECT_NE(text.find(L1(" kysyjä = ") + c.written + "\r\n"), std::string::npos) << text;
        Node* list = ReadDefinitionTextList(text.data(), text.size(), 0);
        // Written without quotes, "x} fetch { ..." would close the refresh block early and open
        // another, giving more than two blocks.
        int blocks = 0;
        for (Node* n = list; n; n = n->next) ++blocks;
        EXPECT_EQ(blocks, 2);  // viesti and refresh, nothing injected
        // Searches for the original value, not the written one, which shows that the reader takes
        // the quotes off again.
        Atom* request = FindBlockWithValue(list, L1("kysyjä").c_str(), c.asker);
        EXPECT_NE(request, nullptr);
        EXPECT_STREQ(ValueOf(list, "vastaanottaja"), "server");
        ReleaseChain(list);
    }
    EXPECT_NE(log().find("viesti"), std::string::npos);
}

// Only a block that names its server, its client and its directory is asked: a request
// without an asker could never be answered and would stay in the server's directory.
TEST_F(MessageWritersTest, EveryCompleteRemoteServerIsAskedAndNoOther) {
    struct Case {
        const char* block;
        bool asked;
    } cases[] = {
        {"server = s1\r\n client = c\r\n verkko = d1", true},
        {"server = s2\r\n verkko = d2", false},
        {"server = s3\r\n client = \"\"\r\n verkko = d3", false},
        {"server = s4\r\n client\r\n verkko = d4", false},
        {"client = c\r\n verkko = d5", false},
        {"server = s6\r\n client = c", false},
        {"server = s7\r\n client = c\r\n verkko = d7", true},
    };
    std::string text;
    for (int i = 0; i < 7; ++i) {
        // Every case gets its directory, even the block that names none, so an unasked server
        // shows as an empty directory and not as a failed send.
        makeDir("d" + std::to_string(i + 1));
        text += std::string("remotedatabase {\r\n ") + cases[i].block + "\r\n}\r\n";
    }
    // The 1 means success, not a number of blocks: seven are read here.
    ASSERT_EQ(ReadDefinitionText(text.data(), text.size(), 0), 1);
    // The result counts the servers asked, here the first and the last block. The last one also
    // shows that incomplete blocks do not end the walk.
    EXPECT_EQ(SendRefreshToServers(), 2);
    EXPECT_EQ(SendQuestionToServers("id1"), 2);
    EXPECT_EQ(SendFetchToServers(), 2);
    // Three files in an asked directory are one refresh, one question and one fetch.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(names("d" + std::to_string(i + 1)).size(), cases[i].asked ? 3u : 0u) << cases[i].block;
}

}  // namespace
}  // namespace taskora
