/*
 * Exercises the customer records against real files in a working directory of the test. A record's
 * own items stay in the definition tree, while its groups move between memory and a detail file
 * named by its datatextfile item: SaveDetail writes them out and drops them, LoadDetail brings
 * them back. Many tests therefore load again after a save before they look at a group. Injected
 * read, write and rename faults show that a failure costs neither the old file nor the data in
 * memory. The remaining tests cover the work queue, the locks and the identity line.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/file_layer_fault.h"
#include "core/file_list.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"
#include "tests/support/tree_fixture.h"

namespace taskora {
namespace {

class CustomerRecordsTest : public test::TreeFixture {
protected:
    Node* customer(const char* id) { return FindCustomer(L1(id).c_str()); }
    // The record must have the item: ValueIn gives null for a missing one, and a std::string
    // cannot be made from null.
    std::string detailName(Node* record) { return ValueIn(record, "datatextfile"); }
    int filesIn(const char* directory) {
        Node* files = ListReadableFiles(directory);
        int count = 0;
        for (Node* f = files; f; f = f->next) ++count;
        // The list belongs to the caller, so it is released once its nodes are counted.
        ReleaseFileList(files);
        return count;
    }
};

TEST_F(CustomerRecordsTest, SaveGivesANewCustomerADetailFileAndLoadRestoresItsGroups) {
    load("asiakas { henkilötunnus = 010101-123A, etunimi = Maija,"
         " oswestrykysely { k1 = 1, k2 = 2 } oswestrykysely { k1 = 3 } kipu { alue = selkä } }");
    Node* record = customer("010101-123A");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(SaveDetail(record), 1);
    std::string name = detailName(record);
    // A search backwards from position 0 can match at the very start alone, so this tests the
    // prefix.
    EXPECT_EQ(name.rfind("asiakas\\", 0), 0u) << name;
    EXPECT_EQ(LastChildMole(record, "oswestrykysely"), nullptr) << "groups are dropped after a save";
    EXPECT_NE(ItemIn(record, "etunimi"), nullptr) << "the record's own items stay";

    ASSERT_EQ(LoadDetail(record), 1);
    // Two groups of the same name must come back as two, in their old order and with their own
    // values; merging them by name would lose k1 = 1 or k1 = 3.
    EXPECT_NE(treeText().find("oswestrykysely {\r\n  k1=\"1\"\r\n  k2=\"2\"\r\n }\r\n oswestrykysely {\r\n  k1=\"3\""),
              std::string::npos)
        << treeText();
    EXPECT_NE(treeText().find("kipu"), std::string::npos);
    // The load above put the groups back in memory, so this save writes them again. One file in
    // the directory then shows that it went over the first and not beside it.
    ASSERT_EQ(SaveDetail(record), 1);
    EXPECT_EQ(detailName(record), name) << "a second save reuses the name";
    EXPECT_EQ(filesIn("asiakas"), 1);
}

TEST_F(CustomerRecordsTest, ALargeDetailFileLoadsAndSavesWithoutLoss) {
    std::string text = "asiakas { henkilötunnus = 1, datatextfile = asiakas\\iso, historia { ";
    // A row with a four-digit number takes 25 bytes, so 100,000 bytes hold about 4,000 rows, well
    // above the 3,000 asked for at the end.
    for (int i = 0; text.size() < 100000; ++i) text += "rivi" + std::to_string(i) + " = \"arvo " + std::to_string(i) + "\",\r\n";
    text += "} }";
    load("asiakas { henkilötunnus = 1, datatextfile = asiakas\\iso }");
    {
        // Write the detail file through the scrambled mode, as a station would have.
        std::string latin = ToLatin1(text);
        FileHandle* file = OpenFile("asiakas\\iso", kModeScrambledWrite, 4096);
        ASSERT_NE(file, nullptr);
        WriteFile(file, latin.data(), uint32_t(latin.size()));
        ASSERT_EQ(CloseFileChecked(file), 1);
    }
    Node* record = customer("1");
    ASSERT_EQ(LoadDetail(record), 1);
    Mole* history = LastChildMole(record, "historia");
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(SaveDetail(record), 1);
    ASSERT_EQ(LoadDetail(record), 1);
    // The group is looked up anew because the save dropped the one history points to. The second
    // load read what the save wrote, so the count covers both directions.
    Node* block = AtomsOf(LastChildMole(record, "historia"));
    int items = 0;
    for (Node* item = static_cast<Atom*>(block)->children; item; item = item->next) ++items;
    EXPECT_GT(items, 3000);
    EXPECT_STREQ(ValueIn(block, "rivi0"), "arvo 0");
}

TEST_F(CustomerRecordsTest, ADetailFileThatCannotBeReadIsNeverWrittenOver) {
    load("asiakas { henkilötunnus = 2, datatextfile = asiakas\\rikki }");
    writeFile("asiakas/rikki", std::string("\x01\x02\x03 not a definition", 20));
    Node* record = customer("2");
    EXPECT_EQ(LoadDetail(record), kDetailUnavailable);
    // Gives the record something unsaved, so that a save which ignored the failed load would
    // change the file's bytes.
    SetChildValue(record, "uusi", "arvo");
    EXPECT_EQ(SaveDetail(record), 0);
    EXPECT_EQ(readFile("asiakas/rikki"), std::string("\x01\x02\x03 not a definition", 20));
    EXPECT_NE(logText().find("asiakas\\rikki could not be read"), std::string::npos) << logText();

    // A good file that fails to read is treated alike: the record stays as it was.
    load("asiakas { henkilötunnus = 3, datatextfile = asiakas\\ehja, kipu { alue = selkä } }");
    Node* other = customer("3");
    ASSERT_EQ(SaveDetail(other), 1);
    const std::string saved = readFile("asiakas/ehja");
    // Marks the record in memory: a failed load that had already cleared or replaced its items
    // would lose this one.
    SetChildValue(other, "uusi", "arvo");
    SetWholeReadFault(1);
    EXPECT_EQ(LoadDetail(other), kDetailUnavailable);
    SetWholeReadFault(0);
    EXPECT_NE(ItemIn(other, "uusi"), nullptr);
    // The read fault is off again by now, so the refusal comes from the earlier failed load and
    // not from the disk. The successful load below is what lets the last save through.
    EXPECT_EQ(SaveDetail(other), 0);
    EXPECT_EQ(readFile("asiakas/ehja"), saved);
    ASSERT_EQ(LoadDetail(other), 1) << "once it reads again, it is loaded";
    EXPECT_NE(LastChildMole(other, "kipu"), nullptr);
    EXPECT_EQ(SaveDetail(other), 1);
}

TEST_F(CustomerRecordsTest, ASaveThatFailsKeepsTheOldFileAndTheGroupsInMemory) {
    struct Case { const char* what; unsigned fault; };
    const Case cases[] = {
        {"the disk fills while writing", kFaultWrite},
        {"the new file cannot be put in place", kFaultRename},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty tree, so customer("1") cannot find the record the case
        // before it left. The file does stay on disk, and the first save below writes it anew.
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        load("asiakas { henkilötunnus = 1, datatextfile = asiakas\\vanha, kipu { alue = selkä } }");
        Node* record = customer("1");
        ASSERT_EQ(SaveDetail(record), 1) << c.what;
        const std::string saved = readFile("asiakas/vanha");
        // The save dropped kipu from memory; without this load there would be no group to change
        // and none to lose.
        ASSERT_EQ(LoadDetail(record), 1) << c.what;
        SetChildValue(AtomsOf(LastChildMole(record, "kipu")), "alue", "niska");
        // The fault is set after the good save and load, so that it strikes the save under test,
        // and is cleared before the file is read back.
        SetFileFault(1, c.fault);
        EXPECT_EQ(SaveDetail(record), 0) << c.what;
        ClearFileFault();
        EXPECT_EQ(readFile("asiakas/vanha"), saved) << c.what << ": the old file stays whole";
        Mole* pain = LastChildMole(record, "kipu");
        ASSERT_NE(pain, nullptr) << c.what << ": the unsaved groups stay in memory";
        EXPECT_STREQ(ValueIn(AtomsOf(pain), "alue"), "niska") << c.what;
    }
    // The directory puuttuva does not exist, so this save fails without an injected fault, and the
    // group must survive it just the same.
    load("asiakas { henkilötunnus = 2, datatextfile = puuttuva\\x, kipu { alue = selkä } }");
    EXPECT_EQ(SaveDetail(customer("2")), 0) << "a detail file whose directory is missing";
    EXPECT_NE(LastChildMole(customer("2"), "kipu"), nullptr);
}

TEST_F(CustomerRecordsTest, DetailNamesOutsideTheWorkingDirectoryAreTreatedAsAbsent) {
    struct Case { const char* name; bool confined; };
    const Case cases[] = {
        {"asiakas\\abc", true}, {"abc", true}, {"asiakas/abc", true},
        {"..\\..\\environ", false}, {"/etc/passwd", false}, {"\\x", false}, {"C:\\x", false},
        {"a\\b\\c", false}, {"asiakas\\..", false}, {"asiakas\\.\\x", false}, {"", false},
    };
    // A confined name is a plain name or one directory and a name, with either slash. A leading
    // slash, a drive, a dot part, an empty name or a second directory level, as in a\b\c, rules it
    // out.
    for (const Case& c : cases) EXPECT_EQ(IsConfinedRelativeName(c.name), c.confined) << c.name;

    writeFile("outside", "asiakas { henkilötunnus = 3, salaisuus = x }");
    std::filesystem::create_directory(m_dir + "/sub");
    // From inside sub, ..\outside points at a file that exists and holds a record with the same
    // id. A load that followed the name would bring in salaisuus, so its absence means something.
    ASSERT_EQ(chdir((m_dir + "/sub").c_str()), 0);
    // The fresh name lies under asiakas, relative to the new working directory, and a save into a
    // missing directory fails.
    std::filesystem::create_directory(m_dir + "/sub/asiakas");
    load("asiakas { henkilötunnus = 3, datatextfile = \"..\\outside\" }");
    Node* record = customer("3");
    EXPECT_EQ(LoadDetail(record), kDetailNone);
    EXPECT_EQ(ItemIn(record, "salaisuus"), nullptr);
    ASSERT_EQ(SaveDetail(record), 1);
    EXPECT_EQ(detailName(record).rfind("asiakas\\", 0), 0u) << "a fresh name replaces the bad one";
    EXPECT_EQ(readFile("outside"), "asiakas { henkilötunnus = 3, salaisuus = x }");
    // The working directory belongs to the whole process, so a later test would otherwise start in
    // sub.
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
}

TEST_F(CustomerRecordsTest, AMissingDetailFileIsReportedAndNobodyIsAsked) {
    // The directory must exist: a request to the servers could then be written there, and a count
    // of 0 shows that none was.
    std::filesystem::create_directory(m_dir + "/verkko1");
    load("remotedatabase { server = palvelin, client = asema1, verkko = verkko1 }"
         "asiakas { henkilötunnus = 120345-678B, datatextfile = asiakas\\puuttuu }"
         "asiakas { henkilötunnus = 120345-678C }");
    // A name whose file is missing is unavailable; a record with no name at all has none. The
    // caller can tell a lost file from a new customer by this.
    EXPECT_EQ(LoadDetail(customer("120345-678B")), kDetailUnavailable);
    EXPECT_EQ(LoadDetail(customer("120345-678C")), kDetailNone) << "a new customer has no detail file yet";
    EXPECT_EQ(filesIn("verkko1"), 0) << "asking the servers is the caller's choice";
}

TEST_F(CustomerRecordsTest, WorkQueueListsOrderRowsInReverseAndIsRebuiltWhole) {
    load("myyntitilaus { tilausrivi { toimitusaika = 1.2.1996, lukumäärä = 5, piirustusnumero = P1, osannimi = akseli }"
         " tilausrivi { toimitusaika = 2.2.1996, piirustusnumero = P2 } }"
         "myyntitilaus { asiakas = x } myyntitilaus { tilausrivi { osannimi = kansi } }");
    BuildWorkQueue();
    // The second build must replace the first; if it added to it, the count of groups or of rows
    // below would double.
    BuildWorkQueue();
    int groups = 0;
    for (Node* top = App().DefinitionRoot; top; top = top->next)
        if (top->type == kTypeMole && std::string(NodeName(top)) == ToLatin1("työjono")) ++groups;
    ASSERT_EQ(groups, 1);
    Node* queue = AtomsOf(LastTopGroup(ToLatin1("työjono").c_str()));
    std::string order;
    for (Node* row = queue; row; row = row->next) {
        const char* part = ValueIn(row, "piirustusnumero");
        order += part ? part : "-";
        order += ",";
    }
    // The rows stand in the tree as P1, P2 and one without a drawing number, shown as "-". The
    // order that has no rows adds nothing.
    EXPECT_EQ(order, "-,P2,P1,");
    // Because of the reversed order, the first order row, P1, is the third in the queue. It has
    // all four items, so it shows the order they are copied in.
    Atom* first = static_cast<Atom*>(queue->next->next);
    std::string keys;
    for (Node* item = first->children; item; item = item->next) keys += std::string(NodeName(item)) + " ";
    EXPECT_EQ(ToUtf8(keys), "toimitusaika lukumäärä piirustusnumero osannimi ");
    EXPECT_EQ(ValueIn(queue->next, ToLatin1("lukumäärä").c_str()), nullptr) << "a missing value stays missing";
}

TEST_F(CustomerRecordsTest, ClearLocksRemovesEveryLockAndCaptionShowsTheCurrentRecord) {
    load("asiakas { henkilötunnus = 4, etunimi = Matti, sukunimi = Virtanen, lukittu = a, lukittu = b }"
         "asiakas { henkilötunnus = 5, lukittu = c }");
    // Locks are counted, not records: two on customer 4 and one on customer 5.
    EXPECT_EQ(ClearLocks(), 3);
    EXPECT_EQ(treeText().find("lukittu"), std::string::npos);
    App().CurrentRecord = customer("4");
    UpdateCaptionSuffix();
    EXPECT_STREQ(App().CaptionSuffix, "  4  Matti  Virtanen");
}

// The identity line goes into a 512-byte buffer from fields of up to 1,023 characters: it
// is cut there, and without a current record the titles carry one blank again.
TEST_F(CustomerRecordsTest, TheIdentityLineIsCutToItsBufferAndGoesWithTheRecord) {
    const std::string longName(1023, 'x');
    load("asiakas { henkilötunnus = 1, etunimi = Anna } asiakas { henkilötunnus = 2 }"
         "asiakas { henkilötunnus = \"" + longName + "\", etunimi = \"" + longName + "\", sukunimi = \"" + longName + "\" }");
    struct Case {
        const char* id;
        std::string expected;
    } cases[] = {
        {"1", "  1  Anna  "},
        {"2", "  2    "},
        {nullptr, " "},
        {longName.c_str(), "  " + std::string(509, 'x')},
    };
    // Two blanks stand before each of the three fields, even an empty one, so id 2 alone is
    // followed by four. For the long id, 2 blanks, 509 characters and the closing zero fill the
    // 512 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id ? std::string(c.id).substr(0, 8) : "none");
        App().CurrentRecord = c.id ? customer(c.id) : nullptr;
        ASSERT_TRUE(!c.id || App().CurrentRecord);
        // Overwrites the line of the case before, so an update that wrote nothing cannot pass on
        // old text.
        std::memset(App().CaptionSuffix, '?', 512);
        UpdateCaptionSuffix();
        EXPECT_EQ(std::string(App().CaptionSuffix), c.expected);
    }
    App().CurrentRecord = nullptr;
}

}  // namespace
}  // namespace taskora
