/*
 * Checks how a server station works through its message queue: it ranks the waiting messages,
 * claims one, merges its blocks into the tree, answers the questions in it, then deletes the file
 * or moves it to error. The queue tests write message files, run ServerStep or ServeNextMessage,
 * and look at the files, the tree, the answers in viesti and the log. Merging of duplicates is
 * checked directly on loaded trees. The accepted stations, claim directory, current record and
 * read fault outlive a step, so they are put back by the test or by the fixture.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/file_layer_fault.h"
#include "core/file_list.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"
#include "messaging/merge_duplicates.h"
#include "messaging/server.h"
#include "messaging/station_lock.h"
#include "platform/test_support.h"
#include "tests/support/tree_fixture.h"

namespace taskora {
namespace {

// Adds an inbox and a message writer to the tree fixture. The accepted stations are emptied both
// before and after a test because the setting outlives it; with an empty list every sender is
// accepted, which the default sender of message() relies on.
class ServerTest : public test::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        test::StartTestPlatform();
        std::filesystem::create_directory(m_dir + "/inbox");
        SetAcceptedStations({});
    }
    void TearDown() override {
        SetAcceptedStations({});
        TreeFixture::TearDown();
    }
    // A message for recipient in the inbox; priority or time left out when negative.
    void message(const std::string& name, const char* recipient, int priority, long time,
                 const std::string& body = "", const char* sender = "asema") {
        // The text is built in UTF-8 and converted once as a whole, so a body may hold Finnish
        // letters. Zero counts as given: only a negative time or priority drops its line.
        std::string text = "viesti {\r\n lähettäjä = " + std::string(sender) + "\r\n vastaanottaja = " + recipient + "\r\n";
        if (time >= 0) text += " lähetysaika = " + std::to_string(time) + "\r\n";
        if (priority >= 0) text += " prioriteetti = " + std::to_string(priority) + "\r\n";
        text += "}\r\n\r\n" + body;
        writeFile("inbox/" + name, ToLatin1(text));
    }
    // Runs only the choice, with no claim, merge or delete, so it can be repeated on the same
    // files. The listing is handed over to PickNextMessage, and just the chosen node is released
    // here. An empty result means that nothing was chosen.
    std::string pick(const char* station = "palvelin") {
        Node* best = PickNextMessage(DropLockedFiles(ListDirectory(nullptr, "inbox")), station);
        std::string path = best ? EntryPath(best) : "";
        ReleaseChain(best);
        return path.empty() ? "" : path.substr(path.rfind('\\') + 1);
    }
    // The texts of the messages in viesti, joined.
    std::string outbox() {
        // Converted back to UTF-8 so that tests can search with plain literals. Reading does not
        // empty viesti, so a later call still contains the earlier answers.
        std::string all;
        Node* files = ListReadableFiles("viesti");
        for (Node* f = files; f; f = f->next) {
            std::string path = EntryPath(f);
            all += ToUtf8(readFile("viesti/" + path.substr(path.rfind('\\') + 1))) + "\n----\n";
        }
        ReleaseFileList(files);
        return all;
    }
};

TEST_F(ServerTest, PicksHighestPriorityThenEarliestTimeForThisStationOnly) {
    // d has the highest priority but is for another station. b and c tie at 2, above a's 1, and
    // c's time 300 comes before b's 500. With c gone b wins by priority, although a's time 100 is
    // earlier.
    message("a", "palvelin", 1, 100);
    message("b", "palvelin", 2, 500);
    message("c", "palvelin", 2, 300);
    message("d", "muu", 9, 1);
    EXPECT_EQ(pick(), "c");
    std::filesystem::remove(m_dir + "/inbox/c");
    EXPECT_EQ(pick(), "b");

    std::filesystem::remove(m_dir + "/inbox/a");
    std::filesystem::remove(m_dir + "/inbox/b");
    message("e", "palvelin", -1, 100);  // no priority: ranks as 1
    message("f", "palvelin", 1, -1);    // no time: after every dated one
    EXPECT_EQ(pick(), "e");
    // At time 50 this would go before e at 100, so only its lock file keeps e first.
    message("g", "palvelin", 1, 50);
    writeFile("inbox/g.lck", "ask");
    EXPECT_EQ(pick(), "e") << "a locked message is not taken";
    EXPECT_EQ(pick("toinen"), "");
}

TEST_F(ServerTest, AMessageThatCanNeverGoFirstIsLoggedOnceAndLeftInPlace) {
    // The ranking starts at priority 0 with no time: these can never beat it.
    struct Case {
        const char* name;
        const char* header;
        bool logged;
    } cases[] = {
        {"negative", " prioriteetti = -3\r\n lähetysaika = 5\r\n", true},
        {"zeroundated", " prioriteetti = 0\r\n", true},
        {"zerodated", " prioriteetti = 0\r\n lähetysaika = 5\r\n", false},
    };
    // Priority -3 is below the starting 0 whatever its time. Priority 0 without a time only ties
    // with the start. Priority 0 with a time ties on priority and wins by being dated, so it is
    // picked and never logged.
    for (const Case& c : cases)
        writeFile(std::string("inbox/") + c.name,
                  ToLatin1(std::string("viesti {\r\n vastaanottaja = palvelin\r\n") + c.header + "}\r\n"));
    EXPECT_EQ(pick(), "zerodated");
    std::filesystem::remove(m_dir + "/inbox/zerodated");
    EXPECT_EQ(pick(), "");
    EXPECT_EQ(pick(), "") << "the next tick finds them again";
    const std::string log = logText();
    for (const Case& c : cases) {
        // The \r that follows the name in the log makes the match cover the end of the name. The
        // second search starts one character further on and would find a repeat left by the later
        // picks.
        size_t first = log.find(std::string("inbox\\") + c.name + "\r");
        EXPECT_EQ(first != std::string::npos, c.logged) << c.name << "\n" << log;
        if (first == std::string::npos) continue;
        EXPECT_EQ(log.find(std::string("inbox\\") + c.name + "\r", first + 1), std::string::npos) << "logged once: " << c.name;
        EXPECT_TRUE(exists(std::string("inbox/") + c.name)) << c.name;
    }
    EXPECT_NE(log.find("never be picked (priority -3) left in place"), std::string::npos) << log;
}

TEST_F(ServerTest, TheHeaderDecidesEvenWhenTheFirst512BytesEndInsideAValue) {
    // The header closes early here and the 800 letters carry the customer's value past byte 512,
    // so the cut falls in the body. In the second file a 600-letter value sits in the header
    // itself, so no closing brace comes within the first 512 bytes.
    std::string body = "asiakas {\r\n henkilötunnus = 1\r\n muistio = \"" + std::string(800, 'x') + "\"\r\n}\r\n";
    message("pitka", "palvelin", 1, 10, body);
    EXPECT_EQ(pick(), "pitka");
    writeFile("inbox/rikki", "viesti { vastaanottaja = palvelin, muistio = \"" + std::string(600, 'y'));
    std::filesystem::remove(m_dir + "/inbox/pitka");
    EXPECT_EQ(pick(), "") << "a header that does not close within 512 bytes is not taken";
}

// A tick reads each waiting head with one open, one read and one close, and the listing
// tells regular files without asking the file system about each: messages with Finnish
// letters in their names and messages reached by a link are read as before, links to a
// directory or to nothing are passed over, and a message gone before its head is read is
// logged as the file layer logs a failed open.
TEST_F(ServerTest, EveryWaitingMessageIsReadAsTheFileLayerReadsIt) {
    namespace fs = std::filesystem;
    message("hätä", "palvelin", 5, 10);  // named in UTF-8 on disk, as the desktop names files
    fs::create_directory(m_dir + "/muualla");
    writeFile("muualla/kaukana", ToLatin1("viesti {\r\n vastaanottaja = palvelin\r\n prioriteetti = 9\r\n}\r\n"));
    fs::create_symlink(m_dir + "/muualla/kaukana", m_dir + "/inbox/linkki");
    fs::create_directory_symlink(m_dir + "/muualla", m_dir + "/inbox/kansio");
    fs::create_symlink(m_dir + "/ei-ole", m_dir + "/inbox/tyhja");
    // The linked message has priority 9 against 5, so picking it shows that the link was followed
    // and the target's header read.
    EXPECT_EQ(pick(), "linkki");
    fs::remove(m_dir + "/inbox/linkki");
    // The name is UTF-8 on disk and comes back in Latin-1, the form paths have inside the program.
    EXPECT_EQ(pick(), ToLatin1("hätä"));

    // Listed before the file is removed, so PickNextMessage is given an entry whose file is gone
    // by the time its head is read.
    Node* listed = DropLockedFiles(ListDirectory(nullptr, "inbox"));
    int entries = 0;
    for (Node* entry = listed; entry; entry = entry->next) ++entries;
    EXPECT_EQ(entries, 1) << "the links to a directory and to nothing are not listed";
    fs::remove(fs::u8path(m_dir + "/inbox/hätä"));
    EXPECT_EQ(PickNextMessage(listed, "palvelin"), nullptr);
    EXPECT_NE(readFile("log.txt").find(ToLatin1("You can't open file inbox\\hätä\r")), std::string::npos);
}

TEST_F(ServerTest, AQuestionSendsAFreeRecordAndChecksItOut) {
    load("asiakas { henkilötunnus = 010101-123A, etunimi = Maija }");
    message("q", "palvelin", 1, 10, "kysymys {\r\n henkilötunnus = 010101-123A\r\n kysyjä = asema1\r\n}\r\n");
    EXPECT_EQ(ServerStep("palvelin", "inbox"), 1);
    EXPECT_FALSE(exists("inbox/q")) << "a processed message is deleted";
    std::string sent = outbox();
    EXPECT_NE(sent.find("vastaanottaja = asema1"), std::string::npos) << sent;
    EXPECT_NE(sent.find("etunimi"), std::string::npos) << sent;
    Node* record = FindCustomer("010101-123A");
    // The check-out is a lukittu item holding the asker's name. The second question runs into it.
    EXPECT_STREQ(ValueIn(record, "lukittu"), "asema1");
    EXPECT_EQ(TopGroup(L1("kysymys").c_str())->atoms, nullptr) << "the answered question is removed";

    // A second asker gets the lock notice naming the holder; the record is not sent again.
    message("q2", "palvelin", 1, 20, "kysymys {\r\n henkilötunnus = 010101-123A\r\n kysyjä = asema2\r\n}\r\n");
    ServerStep("palvelin", "inbox");
    sent = outbox();
    EXPECT_NE(sent.find("vastaanottaja = asema2"), std::string::npos) << sent;
    EXPECT_NE(sent.find("lukittu {\r\n lukitsija = asema1"), std::string::npos) << sent;
}

TEST_F(ServerTest, AQuestionThatCannotBeAnsweredStaysForALaterTick) {
    load("asiakas { henkilötunnus = 5 }");
    message("q", "palvelin", 1, 10, "kysymys {\r\n henkilötunnus = 6\r\n kysyjä = asema1\r\n}\r\n");
    // The question passes from the message into the tree's kysymys group and waits there. The
    // later tries therefore need no message file and call AnswerRequests on the tree.
    ServerStep("palvelin", "inbox");
    ASSERT_NE(AtomsOf(TopGroup(L1("kysymys").c_str())), nullptr) << "no such record yet: the request stays";

    // A record just received: its groups are in memory only, with no detail file yet.
    load("asiakas { henkilötunnus = 6, datatextfile = asiakas\\uusi, kipu { alue = selkä } }");
    std::filesystem::remove_all(m_dir + "/viesti");  // the answer cannot be written
    // A send that fails must leave everything as it was: no lukittu, the question still waiting,
    // kipu still loaded. Releasing the groups here would lose them, as no detail file holds a
    // copy.
    AnswerRequests(App().DefinitionRoot);
    EXPECT_EQ(ItemIn(FindCustomer("6"), "lukittu"), nullptr) << "not checked out without an answer";
    EXPECT_NE(AtomsOf(TopGroup(L1("kysymys").c_str())), nullptr);
    EXPECT_NE(LastChildMole(FindCustomer("6"), "kipu"), nullptr) << "groups that were not loaded here stay";

    std::filesystem::create_directory(m_dir + "/viesti");
    AnswerRequests(App().DefinitionRoot);
    EXPECT_STREQ(ValueIn(FindCustomer("6"), "lukittu"), "asema1");
    EXPECT_NE(outbox().find("selkä"), std::string::npos) << "the record is sent with its groups";
    std::string saved;
    // This file did not exist before: answering the question is what wrote it, so the groups are
    // on disk as well as in the answer.
    ASSERT_EQ(ReadWholeText("asiakas/uusi", kModeScrambledRead, saved), 1);
    EXPECT_NE(ToUtf8(saved).find("selkä"), std::string::npos) << "and saved with them";
}

TEST_F(ServerTest, AQuestionForTheCurrentRecordSendsItAsItIsInMemory) {
    load("asiakas { henkilötunnus = 1, datatextfile = asiakas\\oma, kipu { alue = selkä } }");
    Node* record = FindCustomer("1");
    // Saving and then loading brings the record to the state of one opened by a user, with its
    // groups both on disk and in memory. After the edit below the disk still says selkä and memory
    // says niska, which shows which of the two is sent.
    ASSERT_EQ(SaveDetail(record), 1);
    ASSERT_EQ(LoadDetail(record), 1);
    App().CurrentRecord = record;
    SetChildValue(AtomsOf(LastChildMole(record, "kipu")), "alue", "niska");  // not saved yet
    message("q", "palvelin", 1, 10, "kysymys {\r\n henkilötunnus = 1\r\n kysyjä = asema1\r\n}\r\n");
    ServerStep("palvelin", "inbox");
    // Cleared before the checks, so a failed assertion cannot leave the test with the pointer
    // still set.
    App().CurrentRecord = nullptr;

    EXPECT_NE(outbox().find("niska"), std::string::npos) << "the unsaved edit is sent";
    EXPECT_STREQ(ValueIn(record, "lukittu"), "asema1");
    Mole* pain = LastChildMole(record, "kipu");
    ASSERT_NE(pain, nullptr) << "its groups stay loaded under the open windows";
    EXPECT_STREQ(ValueIn(AtomsOf(pain), "alue"), "niska");
    std::string text;
    ASSERT_EQ(ReadWholeText("asiakas/oma", kModeScrambledRead, text), 1);
    EXPECT_NE(text.find("niska"), std::string::npos) << "and are saved";
    EXPECT_NE(text.find("lukittu"), std::string::npos);
}

TEST_F(ServerTest, MessagesComeFromTheNetworkDirectoriesTooAndOthersStayWhereTheyAre) {
    std::filesystem::create_directory(m_dir + "/verkko");
    load("remotedatabase { server = palvelin, client = asema1, verkko = verkko }");
    message("muille", "toinen", 9, 1, "asiakas { henkilötunnus = 2 }\r\n");
    // message() writes to the inbox only, so the file is moved by rename into the directory that
    // the remotedatabase entry names as its verkko.
    std::rename(path("inbox/muille").c_str(), path("verkko/muille").c_str());
    message("oma", "palvelin", 1, 10, "asiakas { henkilötunnus = 3 }\r\n");
    std::rename(path("inbox/oma").c_str(), path("verkko/oma").c_str());
    message("vieras", "toinen", 9, 1, "asiakas { henkilötunnus = 4 }\r\n");

    // The result counts the messages seen, those for other stations included: two in verkko and
    // one in the inbox make 3, though only oma is taken. The other two have priority 9 against its
    // 1, so the recipient is what counts before rank.
    EXPECT_EQ(ServerStep("palvelin", "inbox"), 3);
    EXPECT_NE(FindCustomer("3"), nullptr) << "the message in the network directory is taken";
    EXPECT_FALSE(exists("verkko/oma"));
    // Nothing is left for this station now, and a step with only foreign messages must leave them
    // alone as well.
    ServerStep("palvelin", "inbox");
    EXPECT_TRUE(exists("verkko/muille")) << "messages for other stations are never deleted";
    EXPECT_TRUE(exists("inbox/vieras"));
    EXPECT_EQ(FindCustomer("2"), nullptr);
    EXPECT_EQ(FindCustomer("4"), nullptr);
}

TEST_F(ServerTest, AMessageNotReadWholeIsMovedToErrorAndTheQueueGoesOn) {
    message("a", "palvelin", 5, 10, "asiakas { henkilötunnus = 1 }\r\n");
    message("b", "palvelin", 1, 10, "asiakas { henkilötunnus = 2 }\r\n");
    const std::string bytes = readFile("inbox/a");
    // The fault hits the reading of the whole message, not the reading of the heads, so a is still
    // chosen by its priority 5 and fails only afterwards. It is switched off straight after the
    // step so that b can be read normally.
    SetWholeReadFault(1);
    ServerStep("palvelin", "inbox");
    SetWholeReadFault(0);
    EXPECT_FALSE(exists("inbox/a")) << "out of the queue";
    EXPECT_EQ(readFile("error/a"), bytes) << "kept whole in error";
    EXPECT_EQ(FindCustomer("1"), nullptr) << "nothing of it is merged";
    EXPECT_NE(logText().find("could not be read whole, moved to error"), std::string::npos) << logText();

    ServerStep("palvelin", "inbox");
    EXPECT_NE(FindCustomer("2"), nullptr) << "the next message is taken";
    EXPECT_FALSE(exists("inbox/b"));
}

TEST_F(ServerTest, RefreshAndFetchAreAnsweredFromNtserver) {
    load("asiakas { henkilötunnus = 1, ryhmä { x = 1 } } asiakas { henkilötunnus = 2 }");
    // One message carries two requests from different askers, and each gets its own answer. The
    // answers go out under the name ntserver, not under palvelin, the station running the step.
    message("r", "palvelin", 1, 10, "\r\nrefresh {\r\n kysyjä = asema3\r\n}\r\n\r\nfetch {\r\n kysyjä = asema4\r\n}\r\n");
    ServerStep("palvelin", "inbox");
    std::string sent = outbox();
    EXPECT_NE(sent.find("server answer {\r\n kysyjä = ntserver"), std::string::npos) << sent;
    EXPECT_NE(sent.find("vastaanottaja = asema3"), std::string::npos);
    EXPECT_NE(sent.find("vastaanottaja = asema4"), std::string::npos);
    EXPECT_NE(sent.find("lähettäjä = ntserver"), std::string::npos);
}

TEST_F(ServerTest, OnlyTheExchangesBlocksAreMergedAndOnlyAcceptedSendersAreTaken) {
    load("sovellus { running = YES, nimi = oma }");
    // Merged, the first two blocks would change this station's own settings and network
    // directories. Only the asiakas block may reach the tree; the remotedatabase block is named in
    // the log.
    message("m", "palvelin", 1, 10,
            "sovellus { running = YES, nimi = vieras }\r\nremotedatabase { server = x, client = y, verkko = \"/\" }\r\n"
            "asiakas { henkilötunnus = 7 }\r\n");
    ServerStep("palvelin", "inbox");
    EXPECT_NE(FindCustomer("7"), nullptr);
    EXPECT_EQ(TopGroup("remotedatabase"), nullptr);
    EXPECT_EQ(treeText().find("vieras"), std::string::npos);
    EXPECT_NE(logText().find("block not merged: remotedatabase"), std::string::npos) << logText();

    SetAcceptedStations(ParseStationList("asema1, asema2"));
    message("n", "palvelin", 1, 10, "asiakas { henkilötunnus = 8 }\r\n", "tuntematon");
    ServerStep("palvelin", "inbox");
    EXPECT_TRUE(exists("inbox/n")) << "a message from a station not accepted stays in place";
    EXPECT_EQ(FindCustomer("8"), nullptr);
    // The refused message still waits in the inbox at this point, and it must not hold up one from
    // an accepted station.
    message("o", "palvelin", 1, 10, "asiakas { henkilötunnus = 9 }\r\n", "asema2");
    ServerStep("palvelin", "inbox");
    EXPECT_NE(FindCustomer("9"), nullptr);
}

TEST_F(ServerTest, MergeDuplicatesFoldsLaterRecordsButNeverTheCurrentOne) {
    load("asiakas { henkilötunnus = 1, etunimi = Maija, kaupunki = Turku, oswestrykysely { k1 = 1 } }"
         "asiakas { henkilötunnus = 1, etunimi = Maija, kaupunki = Oulu, puhelin = 123, oswestrykysely { k1 = 2 } }"
         "asiakas { henkilötunnus = 2 } asiakas { henkilötunnus = 2 }");
    Node* first = FindCustomer("1");
    App().CurrentRecord = first;  // folded directly, without its detail file
    MergeDuplicateRecords();
    App().CurrentRecord = nullptr;

    int records = 0;
    for (Node* r = AtomsOf(TopGroup("asiakas")); r; r = r->next) ++records;
    // Two records with code 1 and two with code 2 leave one of each.
    EXPECT_EQ(records, 2);
    std::string items;
    for (Node* child = static_cast<Atom*>(first)->children; child; child = child->next)
        items += std::string(NodeName(child)) + (static_cast<Atom*>(child)->value && child->type == kTypeAtom
                                                    ? std::string("=") + static_cast<Atom*>(child)->value : "") + " ";
    // The order shows how the fold works. Items the first record lacks or has with another value
    // are put in front one by one, so kaupunki and then puhelin end up reversed. Equal items, here
    // the code and etunimi, are not repeated. A differing value is added and not replaced: Oulu
    // now stands before Turku.
    EXPECT_EQ(items, ToLatin1("puhelin=123 kaupunki=Oulu henkilötunnus=1 etunimi=Maija kaupunki=Turku oswestrykysely "));
    Mole* fillings = LastChildMole(first, "oswestrykysely");
    ASSERT_NE(fillings, nullptr);
    ASSERT_NE(AtomsOf(fillings)->next, nullptr) << "the second record's fillings follow the first's";
    EXPECT_STREQ(ValueIn(AtomsOf(fillings)->next, "k1"), "2");
}

TEST_F(ServerTest, TheCurrentRecordIsNeverFoldedAway) {
    load("asiakas { henkilötunnus = 1 } asiakas { henkilötunnus = 1, muistio = kesken }");
    Node* second = AtomsOf(TopGroup("asiakas"))->next;
    // Here the current record is the later one, the one that would otherwise be folded into the
    // first and freed.
    App().CurrentRecord = second;
    MergeDuplicateRecords();
    EXPECT_EQ(AtomsOf(TopGroup("asiakas"))->next, second);
    EXPECT_STREQ(ValueIn(second, "muistio"), "kesken");
}


// A record open in a form, though not current, is answered as the current record is: sent
// and saved as it stands, its groups left where the form shows them.
TEST_F(ServerTest, AQuestionForARecordOpenInAFormSendsItAsItIsInMemory) {
    load("asiakas { henkilötunnus = 1, datatextfile = asiakas\\oma, kipu { alue = selkä } }");
    Node* record = FindCustomer("1");
    ASSERT_EQ(SaveDetail(record), 1);
    ASSERT_EQ(LoadDetail(record), 1);
    HeldNode form(HoldKind::kKeep);
    // The hold is on the kipu group and not on the record above it, and the record is not current.
    // A hold on a part must be enough to keep the record's groups loaded.
    form.set(LastChildMole(record, "kipu"));
    SetChildValue(AtomsOf(form.get()), "alue", "niska");  // not saved yet
    message("q", "palvelin", 1, 10, "kysymys {\r\n henkilötunnus = 1\r\n kysyjä = asema1\r\n}\r\n");
    ServerStep("palvelin", "inbox");

    EXPECT_NE(outbox().find("niska"), std::string::npos) << "the unsaved edit is sent";
    EXPECT_STREQ(ValueIn(record, "lukittu"), "asema1");
    ASSERT_EQ(form.get(), LastChildMole(record, "kipu")) << "the form's group stays loaded";
    EXPECT_STREQ(ValueIn(AtomsOf(form.get()), "alue"), "niska");
}

// A message goes only after what it brought is kept; when keeping fails it stays, whole,
// where the next run finds it.
TEST_F(ServerTest, AMessageIsDeletedOnlyAfterItsDataIsKept) {
    struct Case {
        const char* what;
        int written;           // what the keeping write yields; -1: no write given
        bool setAside;
        bool alreadyKept;
        TickOutcome outcome;
        bool inInbox, inError, merged;
    } cases[] = {
        {"kept", 1, false, false, TickOutcome::kProcessed, false, false, true},
        {"no keeping of its own", -1, false, false, TickOutcome::kProcessed, false, false, true},
        {"write failed: stays in the inbox", 0, false, false, TickOutcome::kNotWritten, true, false, true},
        {"write failed: set aside whole", 0, true, false, TickOutcome::kSetAside, false, true, true},
        {"already kept: deleted, not merged again", 1, false, true, TickOutcome::kProcessed, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tree and the error directory are emptied for each round, since every round uses the
        // same customer code and the same file name.
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        std::filesystem::remove_all(m_dir + "/error");
        message("m", "palvelin", 1, 10, "asiakas { henkilötunnus = 1 }\r\n");
        const std::string bytes = readFile("inbox/m");
        bool sawFileWhileWriting = false, sawClaim = false, sawRecord = false;
        MessageKeeping keeping;
        keeping.setAsideWhenNotWritten = c.setAside;
        // Comparing with the file's bytes also checks that the callback is given the whole
        // message: with anything less it would say no, and the message would be merged against the
        // expected outcome.
        keeping.alreadyKept = [&](const char*, const std::string& seen) { return c.alreadyKept && seen == bytes; };
        // With -1 the write callback stays unset, which is the case where a message may be deleted
        // right after its merge.
        if (c.written >= 0)
            keeping.write = [&](const char* path, const std::string&, const std::vector<Node*>& records) {
                // The callback runs in the middle of the step, while the file, the claim beside it
                // and the merged record all exist. What it sees is noted here and checked after
                // the step, when the claim is already gone.
                sawFileWhileWriting = exists("inbox/m");
                std::string lock;
                sawClaim = ReadWholeText((std::string(path) + ".lck").c_str(), kModeRead, lock) == 1 && lock == ClaimText();
                sawRecord = records.size() == 1 && records[0] == FindCustomer("1");
                return c.written;
            };
        ServerTick tick = ServeNextMessage("palvelin", "inbox", keeping);
        EXPECT_EQ(tick.seen, 1);
        EXPECT_EQ(tick.outcome, c.outcome);
        EXPECT_EQ(exists("inbox/m"), c.inInbox);
        EXPECT_FALSE(exists("inbox/m.lck")) << "the claim is dropped";
        EXPECT_EQ(exists("error/m"), c.inError);
        if (c.inInbox) {
            EXPECT_EQ(readFile("inbox/m"), bytes);
        }
        if (c.inError) {
            EXPECT_EQ(readFile("error/m"), bytes);
        }
        // A failed write still leaves the record in the tree, because the merge comes before the
        // write. Only a message that was already kept skips the merge.
        EXPECT_EQ(FindCustomer("1") != nullptr, c.merged);
        if (c.written >= 0 && !c.alreadyKept) {
            EXPECT_TRUE(sawFileWhileWriting) << "the write comes before the delete";
            EXPECT_TRUE(sawClaim) << "under the server's claim";
            EXPECT_TRUE(sawRecord) << "with the record the message brought";
        }
        // Clears the message that the failed write left in the inbox; in the other rounds there is
        // nothing to remove, which is no error.
        std::filesystem::remove(m_dir + "/inbox/m");
    }
}

// A pid that no process has any more: a child that has exited and been reaped.
long deadPid() {
    // The child leaves by _exit, so it runs none of the exit handlers and flushes none of the
    // buffers it got from the parent. Without the waitpid it would stay as a zombie and its pid
    // would still be in use.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return long(child);
}

std::string hostPart() {
    std::string tag = ProcessTag();
    // The host is what stands before the first colon of a tag: muu-kone:1:1 would give muu-kone.
    return tag.substr(0, tag.find(':'));
}

TEST_F(ServerTest, AClaimedMessageIsSkippedAndOnlyOwnDeadClaimsAreReleased) {
    message("m", "palvelin", 1, 10, "asiakas { henkilötunnus = 1 }\r\n");
    // A claim is the word käsittely, the tag of the holding process and the directory it claims
    // from. This one names the running test process, under another directory.
    writeFile("inbox/m.lck", ToLatin1("käsittely " + ProcessTag() + " /muu/asema"));
    EXPECT_EQ(ServeNextMessage("palvelin", "inbox", {}).outcome, TickOutcome::kNone);
    EXPECT_TRUE(exists("inbox/m")) << "a message another server claimed is not taken";
    EXPECT_EQ(FindCustomer("1"), nullptr);

    SetClaimDirectory("/oma/asema");
    // Built like a real tag, with this host's name but a pid that no process has, so only the
    // liveness of the holder differs from ProcessTag().
    const std::string dead = hostPart() + ":" + std::to_string(deadPid()) + ":1";
    struct Case {
        const char* what;
        std::string lock;
        bool released;
    } cases[] = {
        {"this directory, holder dead", "käsittely " + dead + " /oma/asema", true},
        {"this directory, holder alive", "käsittely " + ProcessTag() + " /oma/asema", false},
        {"another directory, holder dead", "käsittely " + dead + " /muu/asema", false},
        {"another host", "käsittely muu-kone:1:1 /oma/asema", false},
        {"a writer's lock", "ask", false},
    };
    // A claim is released only when its host and directory are this station's own and its process
    // is gone. The next three rows each break one of these conditions, and the last lock is not a
    // claim at all. Releasing removes the lock and leaves the message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("inbox/m.lck", ToLatin1(c.lock));
        EXPECT_EQ(ReleaseStaleClaims("inbox"), c.released ? 1 : 0);
        EXPECT_EQ(exists("inbox/m.lck"), !c.released);
        EXPECT_TRUE(exists("inbox/m"));
    }
    // The claim directory outlives the test and TearDown does not reset it, so it is put back
    // here.
    SetClaimDirectory("");
}

// Servers sharing a directory over the network see one another's claims late: a listing
// may show a message another server has already claimed. A lock that the listing does not
// show (here a directory, which the lister skips) stands for such a claim.
TEST_F(ServerTest, AMessageClaimedUnseenMakesWayForTheNextOne) {
    struct Case {
        const char* what;
        bool second;  // a second, lower-ranked message waits
        TickOutcome outcome;
    } cases[] = {
        {"nothing else to take", false, TickOutcome::kSkipped},
        {"the next message is taken on the same tick", true, TickOutcome::kProcessed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // a outranks b by 2 to 1, so b gets its turn only after the claim on a has failed.
        message("a", "palvelin", 2, 10, "asiakas { henkilötunnus = 1 }\r\n");
        if (c.second) message("b", "palvelin", 1, 10, "asiakas { henkilötunnus = 2 }\r\n");
        // The listing does not show this lock, so a is chosen as if free; the name is already
        // taken, and the claim itself then fails.
        std::filesystem::create_directory(m_dir + "/inbox/a.lck");
        EXPECT_EQ(ServeNextMessage("palvelin", "inbox", {}).outcome, c.outcome);
        EXPECT_TRUE(exists("inbox/a")) << "the claimed message stays for its claimer";
        EXPECT_EQ(FindCustomer("1"), nullptr);
        EXPECT_EQ(FindCustomer("2") != nullptr, c.second);
        // In the first round b was never written, in the second it was taken and deleted, so it is
        // missing in both.
        EXPECT_FALSE(exists("inbox/b"));
        EXPECT_FALSE(exists("inbox/b.lck"));
        std::filesystem::remove(m_dir + "/inbox/a.lck");
    }
}

}  // namespace
}  // namespace taskora
