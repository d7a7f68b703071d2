/*
 * Compares what the definition writer produces, byte for byte, with literal text, and reads much
 * of it back to see that the same tree returns. Small cases use the functions that return strings;
 * the others write files, one of them with a disk fault switched on. Trees come from two places:
 * the fixture's own m_tree, which tree() replaces at each call, and the shared
 * App().DefinitionRoot, used where items of several origins meet or where the writer takes no tree
 * as argument.
 */
#include "core/definition_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/file_layer.h"
#include "core/file_layer_fault.h"
#include "core/memory_manager.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

class DefinitionWriterTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ResetAppContext();
    }
    void TearDown() override {
        // Comes first so that a test which stopped with the fault still set does not pass it on to
        // later file work.
        ClearFileFault();
        ReleaseChain(m_tree);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        ResetNameTableForTests();
        ScratchDirTest::TearDown();
    }

    // Reads text into a tree of its own, grouped into Moles.
    Node* tree(const std::string& text, int16_t origin = 0) {
        // The previous tree goes here, so node pointers from an earlier call must not be used
        // after the next one.
        ReleaseChain(m_tree);
        m_tree = MergeIntoTree(ReadDefinitionTextList(text.data(), text.size(), origin), nullptr);
        return m_tree;
    }
    std::string contentsOf(const std::string& name) const { return readFile(name); }
    void put(const std::string& name, const std::string& contents) const { writeFile(name, contents); }

    // A value holding a double quote, which no definition text can give.
    static void setValue(Atom* item, const char* value) {
        // The old value is released and the new one made by DuplicateString, because the Atom owns
        // its value and the tree's release gives it back.
        Release(item->value);
        item->value = DuplicateString(value, 1);
    }

    Node* m_tree = nullptr;
};

TEST_F(DefinitionWriterTest, DefinitionTextTable) {
    struct Case {
        const char* text;
        const char* written;
    };
    // The layout of the input does not matter: the writer indents one blank per level, puts values
    // in quotes and ends its lines with CR LF. Line ends inside a value stay as they are.
    const Case cases[] = {
        {"sovellus {\n nimi = \"A\"\n running = \"YES\"\n}\n",
         "sovellus {\r\n nimi=\"A\"\r\n running=\"YES\"\r\n}\r\n"},
        {"a { b { c = 1 } b { c = 2 } d = \"x\" }\n",
         "a {\r\n b {\r\n  c=\"1\"\r\n }\r\n b {\r\n  c=\"2\"\r\n }\r\n d=\"x\"\r\n}\r\n"},
        {"loose = 1\n empty = \"\"\n bare\n", "loose=\"1\"\r\n"},  // items without a value are dropped
        {"a = \"two\r\nlines, one comma\"\n", "a=\"two\r\nlines, one comma\"\r\n"},
        // Names that would not read back as words are quoted.
        {"\"x,y\" = 1\n\" spaced \" { \"a=b\" = 2 }\n", "\"x,y\"=\"1\"\r\n\" spaced \" {\r\n \"a=b\"=\"2\"\r\n}\r\n"},
    };
    for (const Case& c : cases) {
        std::string written = DefinitionsText(tree(c.text), 0, 0);
        EXPECT_EQ(written, c.written) << c.text;
        // What was written reads back to the same tree.
        EXPECT_EQ(DefinitionsText(tree(written), 0, 0), written) << c.text;
    }
}

TEST_F(DefinitionWriterTest, RoundTripOfARealisticFileThroughAFile) {
    std::string text =
        "sovellus {\r\n\tnimi = \"Zelvanomatics\"\r\n\trunning = \"YES\"\r\n}\r\n"
        "dispositio {\r\n\tnimi = \"geodimet\"\r\n\ttekstikoko = \"6\"\r\n\tescape = \"none\"\r\n"
        "\tkappale {\r\n\t\tteksti = \"Read the *.job file\"\r\n\t\tfunction = \"lattatiedot\"\r\n\t}\r\n"
        "\tkappale {\r\n\t\tteksti = \"Map\"\r\n\t\tfunction = \"paint latta\"\r\n\t}\r\n}\r\n"
        "sovellus {\r\n\tnimi = \"toinen\"\r\n}\r\n";
    Node* original = tree(text);
    // Taken from the tree because the text itself uses tabs and blanks around the equals signs,
    // which the writer does not reproduce.
    std::string expected = DefinitionsText(original, 0, 0);
    FileHandle* out = OpenFile("kopio.txt", kModeReplace, 4096);
    ASSERT_NE(out, nullptr);
    WriteDefinitions(out, original, 0, 0);
    ASSERT_EQ(CloseFileChecked(out), 1);
    EXPECT_EQ(contentsOf("kopio.txt"), expected);
    ASSERT_EQ(LoadDefinitionFile("kopio.txt", 0, 0), 1);
    EXPECT_EQ(DefinitionsText(App().DefinitionRoot, 0, 0), expected);
    // Two blocks are called sovellus. AtomsOf gives the first in the Mole, so this also checks
    // that file order survives the round trip.
    EXPECT_EQ(std::string(ValueOf(AtomsOf(FindMole(Intern("sovellus"), App().DefinitionRoot)), "nimi")),
              "Zelvanomatics");
}

TEST_F(DefinitionWriterTest, QuotesBecomeApostrophesInTheStoredValue) {
    Node* t = tree("nayta { teksti = x\n }\n");
    Atom* item = ItemOf(AtomsOf(t), "teksti");
    ASSERT_NE(item, nullptr);
    setValue(item, "5\" display");
    EXPECT_STREQ(item->value, "5\" display");
    // Writing changes the tree. A double quote would end the value early when read back, so it is
    // replaced in the Atom itself: 5" display is stored as 5' display from here on.
    EXPECT_EQ(DefinitionsText(t, 0, 0), "nayta {\r\n teksti=\"5' display\"\r\n}\r\n");
    EXPECT_STREQ(item->value, "5' display");
}

TEST_F(DefinitionWriterTest, OnlyAtomsOfTheGivenOriginAreWritten) {
    std::string base = "sovellus { nimi = \"A\" }\n";
    std::string local = "sovellus { nimi = \"B\" }\n oma = 1\n";
    ASSERT_EQ(ReadDefinitionText(base.data(), base.size(), 0), 1);
    // Both reads go into the same root, so the Mole sovellus now holds one block of origin 0 and
    // one of origin 1.
    ASSERT_EQ(ReadDefinitionText(local.data(), local.size(), 1), 1);
    struct Case {
        int16_t origin;
        const char* written;
    };
    const Case cases[] = {
        {0, "sovellus {\r\n nimi=\"A\"\r\n}\r\n"},
        {1, "sovellus {\r\n nimi=\"B\"\r\n}\r\noma=\"1\"\r\n"},
        {2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DefinitionsText(App().DefinitionRoot, 0, c.origin), c.written);
    // A block of another origin is skipped with everything in it.
    Node* t = tree("a { b = 1 }\n", 0);
    // Only the inner item b gets origin 1; its block a keeps 0. Asking for origin 1 must then give
    // nothing, since the writer does not look inside a block it skips.
    static_cast<Atom*>(static_cast<Atom*>(AtomsOf(t))->children)->origin = 1;
    EXPECT_EQ(DefinitionsText(t, 0, 1), "");
}

TEST_F(DefinitionWriterTest, WriteNodeAndWriteTopBlocks) {
    Node* t = tree("a {\n x = 5\n b { y = 2 }\n}\n loose = 3\n");
    Node* block = AtomsOf(t);
    setValue(ItemOf(block, "x"), "5\" wide");
    FileHandle* out = OpenFile("solmu.txt", kModeReplace, 1024);
    ASSERT_NE(out, nullptr);
    // Must come before the other calls: writing the block turns the quote in x, and the lines
    // after it expect the changed value. The 1 is the starting depth, which moves the whole block
    // one blank to the right.
    WriteNode(out, block, 1, 0);
    WriteNode(out, ItemOf(block, "x"), 0, 0);
    WriteNode(out, t->next, 0, 0);
    WriteTopBlocks(out, t, 0);     // a Mole gives nothing
    // Gives the block and its own items but leaves out the nested block b, unlike WriteNode above.
    WriteTopBlocks(out, block, 0);
    ASSERT_EQ(CloseFileChecked(out), 1);
    EXPECT_EQ(contentsOf("solmu.txt"),
              " a {\r\n  x=\"5' wide\"\r\n  b {\r\n   y=\"2\"\r\n  }\r\n }\r\n"  // WriteNode of the block
              "x = \"5' wide\"\r\n"   // the block's own writing already turned the quote
              "loose = \"3\"\r\n"
              "a {\r\n x=\"5' wide\"\r\n}\r\n");
    Node* quoted = tree("q = 5\n");
    setValue(static_cast<Atom*>(quoted), "5\" x");
    FileHandle* second = OpenFile("toinen.txt", kModeReplace, 1024);
    // An item written on its own has blanks around the equals sign and keeps its double quote as
    // stored; the quote is turned only when a block is written.
    WriteNode(second, quoted, 2, 0);
    ASSERT_EQ(CloseFileChecked(second), 1);
    EXPECT_EQ(contentsOf("toinen.txt"), "  q = \"5\" x\"\r\n");
}

TEST_F(DefinitionWriterTest, CsvExport) {
    struct Case {
        const char* text;
        int node;  // which node of the top-level list is exported
        const char* csv;
    };
    // In the first row the block without children stays a plain Atom and the second becomes a
    // Mole, so index 1 picks the Mole. Exporting a Mole covers all its blocks, each begun on a new
    // line, as a nested block is. A single item gives just its own two fields, without its
    // neighbour w and without a line end.
    const Case cases[] = {
        {"tyhja { }\n tyhja { x }\n", 1, "\r\n\"tyhja\",\r\n"},  // a block with no items
        {"tyhja { }\n", 0, ""},                                     // an item without a value
        {"asiakas { nimi = \"Virtanen\", puh = \"123\", tyhja = \"\" }\n", 0,
         "\r\n\"asiakas\",\"nimi\",\"Virtanen\",\"puh\",\"123\",\r\n"},
        {"a { b { c = 1 } d = 2 }\n a { d = 3 }\n", 0,
         "\r\n\"a\",\r\n\"b\",\"c\",\"1\",\r\n\"d\",\"2\",\r\n\r\n\"a\",\"d\",\"3\",\r\n"},
        {"v = \"a,b\"\n w = 1\n", 0, "\"v\",\"a,b\","},                // one node, values as they stand
    };
    for (const Case& c : cases) {
        Node* node = tree(c.text);
        for (int i = 0; i < c.node && node; ++i) node = node->next;
        EXPECT_EQ(CsvText(node), c.csv) << c.text;
    }
    EXPECT_EQ(CsvText(nullptr), "");
}

TEST_F(DefinitionWriterTest, ExportsReplaceAnExistingFileAndReportFailure) {
    Node* record = AtomsOf(tree("asiakas { nimi = \"Uusi\" }\n"));
    // Kept as a string because the same contents are expected again after the failed export
    // further down.
    std::string newCsv = "\r\n\"asiakas\",\"nimi\",\"Uusi\",\r\n";
    put("vienti.txt", "old contents");
    EXPECT_EQ(WriteCsvFile("vienti.txt", record), 1);
    EXPECT_EQ(contentsOf("vienti.txt"), newCsv);
    EXPECT_FALSE(std::filesystem::exists("vienti.ERR"));

    std::string resources = "resource { x = 1 }\n after = 2\n";
    // WriteResourceDump takes no tree, so its input has to be put into the shared root first.
    ASSERT_EQ(ReadDefinitionText(resources.data(), resources.size(), 0), 1);
    put("testi321", "old dump");
    EXPECT_EQ(WriteResourceDump(), 1);
    EXPECT_EQ(contentsOf("testi321"), "resource {\r\n x=\"1\"\r\n}\r\nafter=\"2\"\r\n");

    // A failing disk: the exports say so and the old files stay as they were.
    SetFileFault(1, kFaultWrite);
    EXPECT_EQ(WriteCsvFile("vienti.txt", AtomsOf(tree("asiakas { nimi = \"Kolmas\" }\n"))), 0);
    EXPECT_EQ(WriteResourceDump(), 0);
    ClearFileFault();
    // A writer that emptied its target before writing would leave a short or empty file here.
    EXPECT_EQ(contentsOf("vienti.txt"), newCsv);
    EXPECT_EQ(contentsOf("testi321"), "resource {\r\n x=\"1\"\r\n}\r\nafter=\"2\"\r\n");
}

TEST_F(DefinitionWriterTest, EnvironmentIsWrittenBackScrambledWithItsOwnAtomsOnly) {
    std::string base = "sovellus { nimi = \"perus\" }\n";
    std::string local = "sovellus { nimi = \"oma\", running = \"YES\" }\n";
    ASSERT_EQ(ReadDefinitionText(base.data(), base.size(), 0), 1);
    ASSERT_EQ(ReadDefinitionText(local.data(), local.size(), 1), 1);
    put("environ", "old");
    ASSERT_EQ(WriteEnvironment(), 1);
    std::string stored = contentsOf("environ");
    std::string expected = "sovellus {\r\n nimi=\"oma\"\r\n running=\"YES\"\r\n}\r\n";
    // Scrambling keeps the length and changes the bytes: the size must match the plain text while
    // the contents differ.
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_NE(stored, expected);
    // Empties the root so that the last comparison sees what the file gave and not the items still
    // in memory. The base value perus must not come back, as its origin is 0.
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    ASSERT_EQ(LoadDefinitionFile("environ", 1, 1), 1);
    EXPECT_EQ(DefinitionsText(App().DefinitionRoot, 0, 1), expected);
}

}  // namespace
}  // namespace taskora
