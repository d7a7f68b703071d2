/*
 * Compares what the definition reader makes of a text with a picture of the expected tree written
 * as a string. Small tables settle the grammar, the error flag and the length and nesting limits;
 * file tests add cutting into pieces, scrambling and failing allocations. For random texts and odd
 * bytes the expectation comes from PlainReader, a slow second reader in the same namespace. Lists
 * handed out by the reader belong to the test, which gives them back with ReleaseChain. Loads go
 * into the shared App().DefinitionRoot instead, so a test that loads repeatedly has to release
 * that root between cases.
 */
#include "core/definition_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/memory_manager.h"
#include "core/name_table.h"
#include "core/node.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tree_text.h"

namespace taskora {
namespace {

// In the picture a raw block shows its children in braces, as in a{b=1}, while blocks grouped
// under a Mole show in square brackets, as in a[b=1]. The brackets therefore tell whether a list
// has been through MergeIntoTree.
std::string describe(Node* list) { return test::DescribeTree(list); }

class DefinitionReaderTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ResetAppContext();
    }
    void TearDown() override {
        // The tree goes before the name table: its Atoms hold name numbers that NameOf looks up
        // there, so the table may be reset only when no tree uses them any more.
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        ResetNameTableForTests();
        ScratchDirTest::TearDown();
    }

    // Writes a file into the test's directory and yields its path.
    std::string fileWith(const std::string& name, const std::string& contents) {
        writeFile(name, contents);
        return path(name);
    }

    // The raw list of the last pass, released after describing it.
    static std::string readList(const std::string& text, int* error = nullptr) {
        // The size is passed along with the pointer, so a text may hold zero bytes. The picture is
        // a string of its own and outlives the list released below.
        Node* list = ReadDefinitionTextList(text.data(), text.size(), 0, error);
        std::string picture = describe(list);
        ReleaseChain(list);
        return picture;
    }
};

TEST_F(DefinitionReaderTest, GrammarTable) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Two rows traced: in a = b = c the second equals sign drops b but keeps the name a, so c
    // becomes the value. In = x no name is waiting when the line ends, so nothing is made. A text
    // ending just after a stray bracket, as in the row "a\n}", pictures as empty because the last
    // pass is the empty one after the bracket.
    const Case cases[] = {
        {"sovellus {\r\n nimi = \"A\"\r\n running = \"YES\"\r\n}\r\n", "sovellus{nimi=A,running=YES}"},
        // A second token in the same place replaces the first: the name running arrives
        // while a value is expected.
        {"sovellus { nimi = \"A\" running = \"YES\" }", "sovellus{nimi=YES}"},
        {"sovellus { nimi = \"A\", running = \"YES\" }", "sovellus{nimi=A,running=YES}"},
        {"\"first\" second\n", "second"},
        {"a = \"x\" y\n", "a=y"},
        {"a = \"line one\r\nline two\"\n", "a=line one\r\nline two"},
        {"a = b c   \n", "a=b c"},
        {"a = \"x, y \"\n", "a=x, y "},
        {"fontcolor = 0,0,255\n", "fontcolor=0,0,255"},
        {"server answer = kysely#lista\n", "server answer=kysely#lista"},
        {"a\tb\n", "a,b"},
        {"a = b", ""},                 // the last item needs an item end
        {"x { a = b }", "x{a=b}"},     // a closing bracket is one
        {"= x\n", ""},
        {"a = \"\"\n", "a"},
        {"a = b = c\n", "a=c"},
        {"a ( b = 1 ) c { d }", "a{b=1},c{d}"},
        {"x = 1\n{ a = b }\n", "x=1{a=b}"},  // a block without a name after an Atom is its children
        {"x { a }\n{ b }\n", "x{b}"},         // ... replacing those it had
        {"a\n}\nb\n", "b"},                   // a stray closing bracket ends a pass
        {"a\n}", ""},
        {"a = \"unterminated\n", ""},
        {"p {\n q { r = 1 }\n s = 2\n}\n", "p{q{r=1},s=2}"},
    };
    for (const Case& c : cases) EXPECT_EQ(readList(c.text), c.expected) << c.text;
}

TEST_F(DefinitionReaderTest, MalformedTextSetsTheErrorFlagAndKeepsWhatItCan) {
    struct Case {
        // A std::string, not a pointer, because some rows hold zero bytes. Those rows give their
        // length (9 and 19 bytes), since a string built from the literal alone would stop at the
        // first zero.
        std::string text;
        int error;
        const char* expected;
    };
    const Case cases[] = {
        {"x { a = b }\n", 0, "x{a=b}"},
        // A zero byte ends a quoted name or value as it ends any text.
        {std::string("x = \"\0v\"\n", 9), 0, "x"},
        {std::string("\"\0n\" = 1\ny = \"a\0b\"\n", 19), 0, "y=a"},
        {"{ a = b\n c = d\n", 1, "a=b,c=d"},   // a block without a name at the start of a list
        {"a = \"never closed", 1, ""},
    };
    for (const Case& c : cases) {
        // Starts at -1, which no row expects, so a read that never sets the flag fails the
        // comparison instead of passing as 0.
        int error = -1;
        EXPECT_EQ(readList(c.text, &error), c.expected) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(DefinitionReaderTest, Latin1NamesAndValuesAreKeptAsTheyStand) {
    // The names stand without quotes, so the reader must take letters outside ASCII as word
    // characters. If it did not, käyttäjä would break off after its first letter.
    std::string text = L1("käyttäjä { henkilötunnus = \"Ärrä\"\n }\n");
    EXPECT_EQ(readList(text), L1("käyttäjä{henkilötunnus=Ärrä}"));
    // Interned under the same number as the literal written in code.
    EXPECT_EQ(Intern(L1("henkilötunnus").c_str()), Intern(L1("henkilötunnus").c_str()));
    EXPECT_STREQ(NameOf(Intern(L1("käyttäjä").c_str())), L1("käyttäjä").c_str());
}

TEST_F(DefinitionReaderTest, LongNamesAndValuesUpToTheTextLimit) {
    struct Case {
        size_t nameLength;
        size_t valueLength;
        bool quoted;
        int error;
    };
    // Quoted and unquoted text are found in different ways, so both are tried on either side of
    // the limit. Text of exactly kMaxTextLength passes; one character more is cut to the limit and
    // sets the flag, but the item still arrives.
    const Case cases[] = {
        {600, 1000, true, 0},
        {20, 5000, false, 0},
        {kMaxTextLength, kMaxTextLength, true, 0},
        {kMaxTextLength + 1, 40000, true, 1},
        {30, 40000, false, 1},
    };
    for (const Case& c : cases) {
        std::string name(c.nameLength, 'n');
        std::string value(c.valueLength, 'v');
        std::string text = c.quoted ? "\"" + name + "\" = \"" + value + "\"\n" : name + " = " + value + "\n";
        int error = -1;
        Node* list = ReadDefinitionTextList(text.data(), text.size(), 0, &error);
        ASSERT_NE(list, nullptr);
        Atom* atom = static_cast<Atom*>(list);
        // substr leaves a shorter name whole, so the same expectation serves rows below and above
        // the limit.
        EXPECT_EQ(std::string(NameOf(atom->name)), name.substr(0, kMaxTextLength));
        EXPECT_EQ(std::string(atom->value), value.substr(0, kMaxTextLength));
        EXPECT_EQ(error, c.error) << c.nameLength << " " << c.valueLength;
        ReleaseChain(list);
    }
}

// Follows the first node of each level down through its children and stops at anything but an
// Atom. For a{a{leaf}} it gives 3, the leaf counted too.
size_t depthOf(Node* list) {
    size_t depth = 0;
    for (Node* node = list; node && node->type == kTypeAtom; node = static_cast<Atom*>(node)->children) ++depth;
    return depth;
}

// Measures use as the capacity of the chunks less their free blocks. A chunk added between two
// measurements raises both sides alike, so the difference still shows just what is held.
uint64_t unitsInUse() {
    uint64_t free = 0;
    for (const FreeBlockInfo& block : FreeBlocks()) free += block.units;
    return uint64_t(ChunkCount()) * kChunkUnits - free;
}

TEST_F(DefinitionReaderTest, EverythingReadIsGivenBackWhenReleased) {
    const char* texts[] = {
        "x { a }\n{ b }\n{ c = \"d\" }\n",   // replaced children
        "a = 1\n}\nb = 2\n}\nc\n",             // earlier passes of a list
        "a = \"never closed",
        "{ { { a = b } } }\n",
        "p { q { r = 1 } q { r = 2 } }\n p { s = 3 }\n",
    };
    for (const char* text : texts) {
        // Names stay in the table; learn them first so that only the tree is counted.
        Node* warm = ReadDefinitionTextList(text, std::strlen(text), 0);
        // Merging with no tree to merge into gives a tree of its own, and that result is what gets
        // released. The raw list must not be released as well, since its nodes have passed into
        // the merge.
        ReleaseChain(MergeIntoTree(warm, nullptr));
        uint64_t before = unitsInUse();
        Node* list = ReadDefinitionTextList(text, std::strlen(text), 0);
        ReleaseChain(MergeIntoTree(list, nullptr));
        // Exact equality, so a single unit kept back by a replaced child or a dropped pass is
        // enough to fail.
        EXPECT_EQ(unitsInUse(), before) << text;
    }
    std::string path = fileWith("leak.txt", "a = 1\n}\nb { c = 2 }\n");
    // A first read through the file path, so that the names b and c and whatever else stays after
    // first use is in place before the count is taken.
    ReleaseChain(ReadDefinitionListNative(path));
    uint64_t before = unitsInUse();
    ReleaseChain(ReadDefinitionListNative(path));
    EXPECT_EQ(LoadDefinitionFileNative(path, 0, 0), 1);
    // The load hung its nodes on the shared root, so they count as in use until it is released.
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    EXPECT_EQ(unitsInUse(), before);
}

// Every Atom of a tree at any depth as name=value, sorted: what was read, however grouped.
void collectItems(Node* list, std::vector<std::string>& items) {
    for (Node* node = list; node; node = node->next) {
        // A Mole adds no entry of its own, only those of its Atoms. That makes a grouped tree and
        // an ungrouped one compare equal when they hold the same items.
        if (node->type == kTypeMole) {
            collectItems(static_cast<Mole*>(node)->atoms, items);
        } else if (node->type == kTypeAtom) {
            Atom* atom = static_cast<Atom*>(node);
            const char* name = NameOf(atom->name);
            // An Atom without a value gives "name=", and one whose name cannot be looked up gives
            // "?", so neither drops out of the comparison unseen.
            items.push_back(std::string(name ? name : "?") + "=" + (atom->value ? atom->value : ""));
            collectItems(atom->children, items);
        }
    }
}

std::vector<std::string> itemsOf(Node* list) {
    std::vector<std::string> items;
    collectItems(list, items);
    std::sort(items.begin(), items.end());
    return items;
}

TEST_F(DefinitionReaderTest, RunningOutOfMemoryIsReportedNotHidden) {
    std::string text = "a { b = 1, c = \"x\" }\n d = 2\n a { e { f = 3 } }\n";
    std::string big;
    for (int i = 0; i < 300; ++i) big += "kohde { numero = \"" + std::to_string(i) + "\" }\r\n";
    for (const std::string& contents : {text, big}) {
        std::string path = fileWith("muisti.txt", contents);
        ASSERT_EQ(LoadDefinitionFileNative(path, 0, 0), 1);
        // What an undisturbed load gives is the yardstick for the loads with failing allocations
        // below.
        std::vector<std::string> whole = itemsOf(App().DefinitionRoot);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        for (bool persistent : {false, true}) {
            int failures = 0;
            // Moves the point of failure one allocation further each time. The walk stops at the
            // first load that finishes before the countdown runs out, or after 1200 steps for a
            // text needing more allocations than that.
            for (int n = 1; n <= 1200; ++n) {
                SetAllocationFailureCountdown(n, persistent);
                int result = LoadDefinitionFileNative(path, 0, 0);
                // Has to be read before the next line sets the countdown to 0, because 0 is also
                // what a countdown that ran out shows.
                bool fired = AllocationFailureCountdown() == 0;
                SetAllocationFailureCountdown(0);
                // 1 only when every item arrived (a block whose Mole could not be made
                // stays in place, ungrouped).
                if (result == 1) {
                    EXPECT_EQ(itemsOf(App().DefinitionRoot), whole) << n;
                } else {
                    ++failures;
                    // A load may answer something other than 1 only when an allocation was really
                    // made to fail.
                    EXPECT_TRUE(fired) << n;
                }
                App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
                if (!fired) break;
            }
            // Without this the test would also pass if the countdown never made any load fail.
            EXPECT_GT(failures, 0);
        }
    }
}

TEST_F(DefinitionReaderTest, NestingIsCappedWithoutExhaustingTheStack) {
    struct Case {
        int openings;
        int error;
    };
    const Case cases[] = {
        {kMaxNesting, 0},
        {kMaxNesting + 1, 1},
        {100000, 1},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.openings; ++i) text += "a {";
        text += " leaf = x ";
        // An opening beyond kMaxNesting starts no list, so it needs no closing bracket. One for
        // each opening would close the outer lists too early and finally end the top-level pass,
        // leaving an empty last one to be measured.
        for (int i = 0; i < std::min(c.openings, kMaxNesting); ++i) text += '}';
        int error = -1;
        Node* list = ReadDefinitionTextList(text.data(), text.size(), 0, &error);
        EXPECT_EQ(error, c.error) << c.openings;
        // Below kMaxNesting blocks a the innermost list holds the leaf, and the openings
        // deeper than that as items.
        EXPECT_EQ(depthOf(list), size_t(kMaxNesting) + 1) << c.openings;
        ReleaseChain(list);
    }
}

TEST_F(DefinitionReaderTest, LoadDefinitionFileReportsWhetherTheWholeFileWasRead) {
    // The name inside is 70,000 characters long, so the block's closing bracket lies beyond a
    // single piece and no cut after a whole block can be found.
    std::string block = "iso {\r\n" + std::string(70000, 'x') + "\r\n}\r\n";
    struct Case {
        const char* what;
        std::string contents;
        bool exists;
        int result;
        const char* expected;
    };
    // The last row shows that a result of 0 does not mean an empty root: blocks from the pieces
    // read before the trouble stay in the tree.
    const Case cases[] = {
        {"plain", "sovellus {\n nimi = \"A\"\n}\n", true, 1, "sovellus[nimi=A]"},
        {"empty", "", true, 1, ""},
        {"missing", "", false, 0, ""},
        {"one block longer than a piece", block, true, 0, ""},
        {"a short block, then one longer than a piece", "a { b = 1 }\r\n" + block, true, 0, "a[b=1]"},
    };
    for (const Case& c : cases) {
        // this-> is needed because the local variable is already in scope in its own initialiser
        // and hides the member function path.
        std::string path = this->path("case.txt");
        // Removes what the previous row wrote; otherwise the row for a missing file would find
        // one.
        std::filesystem::remove(path);
        if (c.exists) fileWith("case.txt", c.contents);
        EXPECT_EQ(LoadDefinitionFileNative(path, 0, 0), c.result) << c.what;
        EXPECT_EQ(describe(App().DefinitionRoot), c.expected) << c.what;
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    }
}

// Blocks of a known size, so that files land on the piece boundaries wanted.
std::string blockOf(int number, size_t size) {
    std::string head = "kohde {\r\n numero = \"" + std::to_string(number) + "\"\r\n tayte = \"";
    std::string tail = "\"\r\n}\r\n";
    // The size must be at least that of head and tail together, as the subtraction is unsigned and
    // would wrap to a huge count. For number 0 those take 34 and 6 bytes, so a size of 1000 gets
    // 960 dots. numero has to stay the first item, because the test of long files reads it as the
    // first child.
    return head + std::string(size - head.size() - tail.size(), '.') + tail;
}

TEST_F(DefinitionReaderTest, LongFilesAreReadInPiecesCutAfterTopLevelBlocks) {
    struct Case {
        const char* what;
        std::string contents;
        int blocks;
    };
    std::string exact;
    // 64 blocks of 1000 bytes make exactly 64,000. The next text swaps the last block for one of
    // 999 bytes and so ends one byte earlier.
    for (int i = 0; i < 64; ++i) exact += blockOf(i, 1000);
    std::string justBelow = exact.substr(0, exact.size() - 1000) + blockOf(63, 999);
    std::string large;
    // Sizes run from 333 to 349 bytes, so the piece boundaries fall at differing places inside the
    // blocks.
    for (int i = 0; i < 1000; ++i) large += blockOf(i, 333 + i % 17);
    const Case cases[] = {
        {"exactly 64,000 bytes", exact, 64},
        {"63,999 bytes", justBelow, 64},
        {"about 340 KB", large, 1000},
    };
    for (const Case& c : cases) {
        std::string path = fileWith("big.txt", c.contents);
        EXPECT_EQ(LoadDefinitionFileNative(path, 0, 0), 1) << c.what;
        // The blocks all bear the name kohde, so they must end up in one Mole however many pieces
        // they came from.
        Mole* mole = static_cast<Mole*>(App().DefinitionRoot);
        ASSERT_NE(mole, nullptr);
        ASSERT_EQ(mole->type, kTypeMole);
        int count = 0;
        // Matching each block's numero with its position shows that none was lost, doubled or
        // moved at a cut.
        for (Node* atom = mole->atoms; atom; atom = atom->next, ++count)
            EXPECT_STREQ(static_cast<Atom*>(static_cast<Atom*>(atom)->children)->value,
                         std::to_string(count).c_str());
        EXPECT_EQ(count, c.blocks) << c.what;
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    }
}

TEST_F(DefinitionReaderTest, QuotedItemBesideAPieceCutIsKept) {
    // The item stands between two blocks, where a cut can fall. Its opening quote must stay with
    // its name, or the pieces on both sides would be read with the quotes the wrong way round.
    std::string contents = blockOf(0, 60000) + "\"avain\" = \"arvo\"\r\n" + blockOf(1, 10000);
    ASSERT_EQ(LoadDefinitionFileNative(fileWith("q.txt", contents), 0, 0), 1);
    // The Mole with the kohde blocks comes first in the list, and the loose item is its neighbour.
    Node* item = App().DefinitionRoot ? App().DefinitionRoot->next : nullptr;
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->type, kTypeAtom);
    EXPECT_STREQ(NameOf(static_cast<Atom*>(item)->name), "avain");
    EXPECT_STREQ(static_cast<Atom*>(item)->value, "arvo");
}

TEST_F(DefinitionReaderTest, TopLevelCutTable) {
    struct Case {
        const char* piece;
        size_t cut;
    };
    // The cut is the number of bytes that may be read now, the rest being kept for the next piece.
    // In "a { b } c { d" the closing bracket has index 6, so the cut is 7 and " c { d" waits. Line
    // ends after a block go with it, which makes 9 of "a { b }\r\n". 0 means there is no place to
    // cut.
    const Case cases[] = {
        {"a { b } c { d", 7},
        {"a { b }", 7},
        {"a { b }\r\n", 9},
        {"a { b", 0},
        {"\r\nabc { x", 2},
        {"a { \"}\" }\r\n\"q\" { x", 11},   // a bracket inside quotes does not count
        {"a {}\"q\" { x", 4},             // a quoted name after a block starts the next piece
    };
    for (const Case& c : cases) EXPECT_EQ(TopLevelCut(c.piece, std::strlen(c.piece)), c.cut) << c.piece;
}

TEST_F(DefinitionReaderTest, ScrambledFilesReadLikePlainOnes) {
    std::string text = "sovellus {\r\n nimi = \"A\"\r\n running = \"YES\"\r\n}\r\n";
    std::string big;
    // 150,000 bytes, so unscrambling also has to carry on correctly from one piece to the next.
    for (int i = 0; i < 100; ++i) big += blockOf(i, 1500);
    for (const std::string& contents : {text, big}) {
        std::string path = this->path("environ");
        FileHandle* out = OpenNativeFile(path, kModeScrambledWrite, 4096);
        ASSERT_NE(out, nullptr);
        WriteFile(out, contents.data(), uint32_t(contents.size()));
        // The result of the write is not looked at, so the checked close must answer 1 before the
        // file's contents mean anything.
        ASSERT_EQ(CloseFileChecked(out), 1);
        // Shows that the bytes on disk differ from the text; otherwise a load that ignored the
        // scrambling would pass as well.
        ASSERT_NE(test::ReadBytes(path), contents);

        ASSERT_EQ(LoadDefinitionFileNative(path, 1, 1), 1);
        // The same text read from memory with origin 1 and grouped the same way, so any difference
        // comes from the file path.
        Node* plain = MergeIntoTree(ReadDefinitionTextList(contents.data(), contents.size(), 1), nullptr);
        EXPECT_EQ(describe(App().DefinitionRoot), describe(plain));
        EXPECT_EQ(static_cast<Atom*>(static_cast<Mole*>(App().DefinitionRoot)->atoms)->origin, 1);
        ReleaseChain(plain);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    }
}

TEST_F(DefinitionReaderTest, ReadDefinitionListYieldsTheLastPass) {
    struct Case {
        std::string contents;
        bool exists;
        const char* expected;
    };
    // Braces, not square brackets, in the expected pictures: the list comes back as read, without
    // grouping into Moles. In the last row the picture is empty although the file begins with an
    // item.
    const Case cases[] = {
        {"otsikko = \"Ohje\"\nrivi { teksti = \"x\" }\n", true, "otsikko=Ohje,rivi{teksti=x}"},
        {"a\n}\nb = 2\n", true, "b=2"},
        {"a\n}\n", true, ""},
        {"", false, ""},
        {std::string(63999, '\n'), true, ""},
        {"a = 1\n" + std::string(64000, '\n'), true, ""},
    };
    for (const Case& c : cases) {
        std::string path = this->path("doc.txt");
        std::filesystem::remove(path);
        if (c.exists) fileWith("doc.txt", c.contents);
        Node* list = ReadDefinitionListNative(path);
        EXPECT_EQ(describe(list), c.expected) << c.contents.substr(0, 20);
        ReleaseChain(list);
        // Reading a list must leave the shared tree alone, unlike loading a file.
        EXPECT_EQ(App().DefinitionRoot, nullptr);
    }
}

// The reader as the rules say it, a character at a time with text buffers, picturing
// each pass's list the way DescribeTree does. The real reader skips runs of blanks and line
// ends, reads words four characters at a time and looks for zero bytes once per text; it
// must make the same lists and set the same flags.
class PlainReader {
public:
    // Keeps pointers into the text and copies nothing, so the string must outlive the reader.
    PlainReader(const std::string& text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    // Every pass's list pictured, and whether anything was malformed or cut.
    std::vector<std::string> passes(bool* malformed) {
        // A top-level closing bracket ends a pass and the end of the text ends the last. "a }"
        // therefore gives two lists, a and an empty one, and an empty text gives one empty list.
        std::vector<std::string> lists;
        while (!m_endOfText) lists.push_back(picture(readList()));
        *malformed = m_error;
        return lists;
    }

private:
    struct Item {
        std::string name, value;
        std::vector<Item> children;
    };

    static bool isWord(unsigned char c) {
        // Zero is ruled out before strchr, which would otherwise find the end of its own string.
        // The ASCII punctuation left out is the double quote, comma, equals sign, round brackets
        // and braces, the characters that steer the reader.
        return c >= 127 || std::isalnum(c) || (c && std::strchr(" !#$%&'*+-./:;<>?@[\\]^_|~`", c) != nullptr);
    }
    // Runs before the cut at a zero byte, so an overlong token sets the flag even when a zero near
    // its start leaves little of it, or when a later token replaces it.
    std::string capped(std::string token) {
        if (token.size() > kMaxTextLength) {
            token.resize(kMaxTextLength);
            m_error = true;
        }
        return token;
    }
    static std::string cutAtZero(const std::string& token) { return token.substr(0, token.find('\0')); }

    // Reads one list and calls itself for blocks. A name and a value wait in the two strings until
    // an item end turns them into an Item; the position, the flags and the nesting count are
    // members, so an inner call moves the outer one forward too.
    std::vector<Item> readList() {
        std::vector<Item> list;
        std::string name, value;
        bool valueMode = false;
        auto make = [&] {
            name = cutAtZero(name);
            // Nothing is made without a name. The value is left waiting here, and take drops it
            // when the next name arrives.
            if (name.empty()) return;
            value = cutAtZero(value);
            list.push_back({name, value, {}});
            name.clear();
            value.clear();
        };
        auto take = [&](const std::string& token) {
            if (valueMode) {
                value = token;
            } else {
                // Keeps a value without a name from sticking to the item after it: "= x\ny\n"
                // gives y with no value.
                value.clear();
                name = token;
            }
        };
        for (;;) {
            // The end of the text is no item end, so a waiting name or value is lost. Lists still
            // open return one after another through this same test, without setting the error
            // flag.
            if (m_p >= m_end) {
                m_endOfText = true;
                return list;
            }
            unsigned char c = static_cast<unsigned char>(*m_p);
            if (c < 32 || c == ',') {
                make();
                valueMode = false;
                ++m_p;
            } else if (c == ' ') {
                ++m_p;
            } else if (c == '=') {
                value.clear();
                valueMode = true;
                ++m_p;
            } else if (c == '"') {
                const char* close = std::find(m_p + 1, m_end, '"');
                std::string token(m_p + 1, close);
                // Without a closing quote the token takes all the remaining text. The end of the
                // text follows at once, so the token never becomes an item, and just the flag
                // tells of it.
                if (close == m_end) m_error = true;
                m_p = close == m_end ? m_end : close + 1;
                take(capped(token));
            } else if (c == '{' || c == '(') {
                make();
                valueMode = false;
                ++m_p;
                // With no item to own the block, or at the nesting limit, reading goes on in the
                // same list. The block's items land there, and its closing bracket ends this list:
                // "{ a = b\n c = d\n" gives a=b,c=d.
                if (list.empty() || m_nesting >= kMaxNesting) {
                    m_error = true;
                    continue;
                }
                ++m_nesting;
                std::vector<Item> children = readList();
                --m_nesting;
                // Assigned, not appended, so a second block after the same item replaces the
                // first: "x { a }\n{ b }\n" gives x{b}.
                list.back().children = children;
            } else if (c == '}' || c == ')') {
                make();
                ++m_p;
                return list;
            } else {
                // The branches above take every character that is not a word character, so the
                // loop below moves at least one step. Blanks inside a word are kept and those at
                // its end removed, so "b c   " becomes "b c".
                const char* start = m_p;
                while (m_p < m_end && isWord(static_cast<unsigned char>(*m_p))) ++m_p;
                std::string token(start, m_p);
                while (!token.empty() && token.back() == ' ') token.pop_back();
                take(capped(token));
            }
        }
    }

    // Compared letter by letter with DescribeTree, so it must leave out an empty value or an empty
    // block in the same way: "a {}" and "a" both picture as a.
    static std::string picture(const std::vector<Item>& list) {
        std::string text;
        for (const Item& item : list) {
            if (!text.empty()) text += ',';
            text += item.name;
            if (!item.value.empty()) text += '=' + item.value;
            if (!item.children.empty()) text += '{' + picture(item.children) + '}';
        }
        return text;
    }

    const char* m_p;
    const char* m_end;
    bool m_endOfText = false;
    bool m_error = false;
    int m_nesting = 0;
};

TEST_F(DefinitionReaderTest, SameListsAsTheReaderWrittenPlainly) {
    // Texts drawn mostly from the characters that steer the reader, with runs of blanks
    // and line ends, Latin-1 letters, zero bytes, and now and then a long word or value.
    const std::string alphabet = std::string(" \t\r\n={}(),\"  \r\n") + "ab\xe4\xf6Z9._" + std::string(1, '\0');
    // The seed is fixed and the numbers are drawn with plain remainders, so each run tests the
    // same texts and a failing round can be repeated.
    std::mt19937 random(19870512);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = 1 + int(random() % 200); n > 0; --n) {
            // Of a hundred rolls three give 1 to 40 blanks and one gives a word between five below
            // and four above the text limit, so the cut is met from both sides. The rest add one
            // character of the alphabet.
            uint32_t roll = random() % 100;
            if (roll < 3) text += std::string(1 + random() % 40, ' ');
            else if (roll < 4) text += std::string(kMaxTextLength - 5 + random() % 10, 'w');
            else text += alphabet[random() % alphabet.size()];
        }
        bool plainMalformed = false;
        std::vector<std::string> expected = PlainReader(text).passes(&plainMalformed);
        std::vector<std::string> got;
        // The callback owns the list it gets and must release it. A result of 0 stands for
        // malformed text.
        int clean = ForEachDefinitionPass(text.data(), text.size(), 0, [&](Node* list) {
            got.push_back(describe(list));
            ReleaseChain(list);
        });
        // The plain reader pictures empty passes too; the real one hands on only lists.
        expected.erase(std::remove(expected.begin(), expected.end(), std::string()), expected.end());
        if (got != expected || (clean == 0) != plainMalformed) {
            // The texts can be long: show where they part.
            std::string a, b;
            auto shown = [](const std::vector<std::string>& lists) {
                std::string out;
                for (const std::string& list : lists) {
                    // Control characters are shown as a caret and their number, a carriage return
                    // as ^13, so that the message stays readable.
                    for (unsigned char c : list) out += c < 32 ? "^" + std::to_string(c) : std::string(1, char(c));
                    out += " | ";
                }
                return out;
            };
            a = shown(got);
            b = shown(expected);
            size_t at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
            ADD_FAILURE() << "round " << round << ": the reader gives \"" << a.substr(at > 40 ? at - 40 : 0, 80)
                          << "\", written plainly \"" << b.substr(at > 40 ? at - 40 : 0, 80) << "\"; malformed "
                          << (clean == 0) << " against " << plainMalformed << "; text \"" << shown({text.substr(0, 300)}) << "\"";
            break;
        }
    }
}

// Every byte value after words of every length up to two blocks of sixteen, and at the end
// of the text: where a word ends must be where the plain reader ends it.
TEST_F(DefinitionReaderTest, WordsEndAtTheSameCharacterAsInThePlainReader) {
    for (int byte = 0; byte < 256; ++byte) {
        // The lengths lie on and beside multiples of sixteen, with a few short ones, so the byte
        // under test falls in the first, a middle or the last place of a block.
        for (size_t before : {0, 1, 3, 8, 15, 16, 17, 31, 32, 40}) {
            for (bool atEnd : {false, true}) {
                // At the end of the text an item appears only if the byte itself ends one, as a
                // line end does. Otherwise 21 more letters and a value follow, so a word that runs
                // past the byte shows up in the name.
                std::string text = std::string(before, 'n') + char(byte) + (atEnd ? "" : std::string(21, 'm') + " = v\r\n");
                // Puts some texts inside a block, so that words are tried in a nested list and at
                // another offset. The text has the length before + 28, which divides by three for
                // 8, 17 and 32.
                if (!atEnd && text.size() % 3 == 0) text = "blokki {\r\n" + text + "}\r\n";
                bool plainMalformed = false;
                std::vector<std::string> expected = PlainReader(text).passes(&plainMalformed);
                expected.erase(std::remove(expected.begin(), expected.end(), std::string()), expected.end());
                std::vector<std::string> got;
                ForEachDefinitionPass(text.data(), text.size(), 0, [&](Node* list) {
                    got.push_back(describe(list));
                    ReleaseChain(list);
                });
                ASSERT_EQ(got, expected) << "byte " << byte << " after " << before << (atEnd ? " at the end" : "");
            }
        }
    }
}

}  // namespace
}  // namespace taskora
