// The parse, names, scramble, descramble and message commands of the built taskora-tool,
// run as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

using taskora::test::ReadBytes;
using taskora::test::RunTool;
using taskora::test::ToolRun;

class ParseToolTest : public taskora::test::ToolTest {
protected:
    // Returns the full path, ready to be used as an argument of the tool.
    std::string file(const std::string& name, const std::string& contents) {
        writeFile(name, contents);
        return path(name);
    }
    // Takes a full path, unlike readFile, which takes a name within the scratch directory.
    static std::string contentsOf(const std::string& path) { return ReadBytes(path); }
    static ToolRun run(const std::vector<std::string>& args) { return RunTool(args); }
};

TEST_F(ParseToolTest, ParsePrintsTheMergedTree) {
    std::string first = file("eka.txt", "sovellus {\n nimi = \"A\"\n}\nloose = \"1\"\n");
    std::string second = file("toka.txt", "sovellus {\r\n nimi = \"B\"\r\n}\r\n");
    std::string latin = file("latin.txt", "k\xe4ytt\xe4j\xe4 { nimi = \"\xc4rr\xe4\" }\n");
    std::string helpText = file("ohje.txt", "a = 1\n}\nrivi = \"x\"\n");
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    // The two blocks named sovellus stay separate but are printed together, ahead of the first
    // file's loose entry. Output always has CRLF line ends and no spaces around the equals sign,
    // even where the input had bare linefeeds. Latin-1 bytes pass through unchanged. With --list
    // the text up to the lone closing brace is left out, so only rivi is printed.
    const Case cases[] = {
        {{"parse", first, second}, "sovellus {\r\n nimi=\"A\"\r\n}\r\nsovellus {\r\n nimi=\"B\"\r\n}\r\nloose=\"1\"\r\n"},
        {{"parse", "--origin", "1", first}, "sovellus {\r\n nimi=\"A\"\r\n}\r\nloose=\"1\"\r\n"},
        {{"parse", latin}, "k\xe4ytt\xe4j\xe4 {\r\n nimi=\"\xc4rr\xe4\"\r\n}\r\n"},
        {{"parse", "--list", helpText}, "rivi=\"x\"\r\n"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 0) << c.args.back() << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
}

TEST_F(ParseToolTest, ScrambledFilesAreKeyedByTheirNames) {
    // Written exactly as the parse command prints a tree, with CRLF and no spaces around the
    // equals sign, so that the output can be compared with it byte for byte.
    std::string text = "sovellus {\r\n nimi=\"A\"\r\n running=\"YES\"\r\n}\r\n";
    std::string plain = file("plain.txt", text);
    struct Case {
        const char* scrambledName;
        std::vector<std::string> scrambleKey;  // extra arguments of the scramble command
        std::vector<std::string> parseKey;
    };
    // Without --name the key comes from the file's own name: the output's when scrambling, the
    // input's when parsing. The third file is called copy.txt but keyed as "environ", so both
    // commands have to be told.
    const Case cases[] = {
        {"environ", {}, {}},
        {"abc", {}, {}},                                   // a name shorter than a key text
        {"copy.txt", {"--name", "environ"}, {"--name", "environ"}},
    };
    for (const Case& c : cases) {
        std::string scrambled = path(c.scrambledName);
        std::vector<std::string> scramble = {"scramble"};
        scramble.insert(scramble.end(), c.scrambleKey.begin(), c.scrambleKey.end());
        scramble.insert(scramble.end(), {plain, scrambled});
        ASSERT_EQ(run(scramble).status, 0) << c.scrambledName;
        // Without this check a scramble command that merely copied its input could go unnoticed.
        ASSERT_NE(contentsOf(scrambled), text);
        std::vector<std::string> parse = {"parse", "--scrambled"};
        parse.insert(parse.end(), c.parseKey.begin(), c.parseKey.end());
        parse.push_back(scrambled);
        ToolRun r = run(parse);
        EXPECT_EQ(r.status, 0) << c.scrambledName << r.err;
        EXPECT_EQ(r.out, text) << c.scrambledName;
    }
}

TEST_F(ParseToolTest, NamesPrintsTheNameTableInOrderOfFirstAppearance) {
    // Blocks and entries share one numbering. The second nimi gets no number of its own, so
    // dispositio is followed by nothing and stands at 4.
    std::string path = file("environ.txt", "sovellus {\n teksti = \"x\"\n nimi = \"A\"\n}\ndispositio { nimi = \"B\" }\n");
    ToolRun r = run({"names", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 sovellus\n2 teksti\n3 nimi\n4 dispositio\n");
}

TEST_F(ParseToolTest, FailuresAndWrongUsage) {
    std::string good = file("hyva.txt", "a { b = 1 }\n");
    // A single line of 70000 characters inside a block is more than the parser takes. Plain parse
    // answers by naming the file, --list by saying that something is too large.
    std::string tooLong = file("pitka.txt", "iso {\n" + std::string(70000, 'x') + "\n}\n");
    std::string missing = path("puuttuu.txt");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* errorWord;  // a word the message must hold
    };
    // Status 1 goes with a message naming the file that failed, status 2 with the usage text. A
    // message number that is not a number counts as wrong usage, whereas a missing catalogue is a
    // failed file.
    const Case cases[] = {
        {{"parse", missing}, 1, "puuttuu.txt"},
        {{"parse", good, missing}, 1, "puuttuu.txt"},
        {{"parse", tooLong}, 1, "pitka.txt"},
        {{"parse", "--list", tooLong}, 1, "large"},
        {{"names", missing}, 1, "puuttuu.txt"},
        {{"parse"}, 2, "usage"},
        {{"parse", "--origin"}, 2, "usage"},
        {{"parse", "--origin", "x", good}, 2, "usage"},
        {{"parse", "--list", good, good}, 2, "usage"},
        {{"parse", "--bogus", good}, 2, "usage"},
        {{"parse", "--name", "environ", good}, 2, "usage"},  // a key only for scrambled files
        {{"names"}, 2, "usage"},
        {{"scramble", good}, 2, "usage"},
        {{"descramble", "--name", "environ", good}, 2, "usage"},
        {{"scramble", "--bogus", good, path("out")}, 2, "usage"},
        {{"scramble", "--name", "environ", missing, path("out")}, 1, "puuttuu.txt"},
        {{"scramble", "--name", "environ", good, path("no/such/dir/out")}, 1, "no/such/dir/out"},
        {{"message"}, 2, "usage"},
        {{"message", "abc"}, 2, "usage"},
        {{"message", "1", "2"}, 2, "usage"},
        {{"message", "--catalogue"}, 2, "usage"},
        {{"message", "--catalogue", missing, "100"}, 1, "puuttuu.txt"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        std::string what = c.args.size() > 1 ? c.args[1] : c.args[0];
        EXPECT_EQ(r.status, c.exitCode) << what;
        EXPECT_NE(r.err.find(c.errorWord), std::string::npos) << what << ": " << r.err;
        if (c.exitCode) {
            // A failure must leave standard output empty, even where a good file came before the
            // missing one, so a caller never takes part of a tree for the whole.
            EXPECT_EQ(r.out, "") << what;
        }
    }
}

// Scrambling and descrambling are inverses keyed by the installation name: the scrambled
// bytes differ with the name, and each reads back only under its own.
TEST_F(ParseToolTest, DescrambleGivesBackWhatScrambleWasGiven) {
    // The 5000 equal characters make the text much longer than any key used here, and the last
    // line holds a byte outside ASCII, which has to survive the round trip.
    std::string text = "sovellus {\r\n nimi=\"A\"\r\n}\r\n" + std::string(5000, 'x') + "\xe4\r\n";
    std::string plain = file("plain.txt", text);
    struct Case {
        const char* name;
        const char* readAs;  // the name descramble is given
        bool same;
    };
    const Case cases[] = {
        {"environ", "environ", true},
        {"abc", "abc", true},
        {"environ", "viron", true},   // only the last five characters key the file
        {"environ", "datafile", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " read as " + c.readAs);
        ASSERT_EQ(run({"scramble", "--name", c.name, plain, path("s")}).status, 0);
        EXPECT_NE(contentsOf(path("s")), text);
        // Scrambling changes bytes in place and adds none, so the length stays the same.
        EXPECT_EQ(contentsOf(path("s")).size(), text.size());
        ToolRun r = run({"descramble", "--name", c.readAs, path("s"), path("back")});
        // Descrambling under the wrong name still reports success: the tool cannot tell that the
        // key was wrong, and only the contents show it.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(contentsOf(path("back")) == text, c.same);
    }
}

// Only a file read to its end is converted: anything else is a failure that leaves OUT as it
// was, never an empty file reported as done.
TEST_F(ParseToolTest, ScramblingWhatCannotBeReadWholeLeavesTheOutputAlone) {
    std::filesystem::create_directory(path("dir"));
    // The known contents make it visible if the output is opened for writing, and so emptied,
    // before the input has been read.
    writeFile("out", "kept");
    for (const char* command : {"scramble", "descramble"}) {
        SCOPED_TRACE(command);
        ToolRun r = run({command, "--name", "environ", path("dir"), path("out")});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("dir"), std::string::npos) << r.err;
        EXPECT_EQ(readFile("out"), "kept");
    }
    // A leftover temporary converted under the name it stands in for: it is OUT's own
    // temporary, which writing OUT would empty before it is read.
    writeFile("environ.ERR", "scrambled bytes");
    ToolRun r = run({"descramble", "--name", "environ", path("environ.ERR"), path("environ.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("environ.ERR"), std::string::npos) << r.err;
    EXPECT_EQ(readFile("environ.ERR"), "scrambled bytes");
    EXPECT_FALSE(exists("environ.txt"));
    // Under another name it converts as any file does.
    EXPECT_EQ(run({"descramble", "--name", "environ", path("environ.ERR"), path("copy.txt")}).status, 0);
    EXPECT_EQ(readFile("environ.ERR"), "scrambled bytes");
    // These bytes were never scrambled, so their descrambled form has no meaning to compare. The
    // length is kept by the conversion and can be checked.
    EXPECT_EQ(readFile("copy.txt").size(), std::string("scrambled bytes").size());
}

// A name or an OUT too long to use is what the message names, not IN, which is fine.
TEST_F(ParseToolTest, ScrambleSaysWhichArgumentIsTooLong) {
    std::string in = file("in.txt", "x = 1\r\n");
    // The long name and the long OUT are too long even to serve as a key. The 300 characters of
    // the third are accepted as a key but exceed the 255 bytes Linux allows a file name, so that
    // case fails only when the file is opened.
    const std::string longName(131000, 'n');
    const std::string longOut = path(std::string(131000, 'o'));
    const std::string longFileName = path(std::string(300, 'o'));
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // With --name given, the key no longer depends on OUT, so the same overlong OUT is reported as
    // a file that cannot be written instead of as a bad key. In the last case the arguments are
    // fine and the missing input is named.
    const Case cases[] = {
        {{"scramble", "--name", longName, in, path("out.txt")}, "the --name the scrambling is keyed by is too long"},
        {{"descramble", "--name", longName, in, path("out.txt")}, "the --name the scrambling is keyed by is too long"},
        {{"scramble", in, longOut}, "the file name of OUT the scrambling is keyed by is too long"},
        {{"scramble", "--name", "x", in, longOut}, "cannot write " + longOut.substr(0, 20)},
        {{"scramble", in, longFileName}, "File name too long"},
        {{"descramble", "--name", "x", path("missing.txt"), path("out.txt")}, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 300);
        // Applies to the cases that pass the readable input; the last one names a missing file and
        // is left out.
        if (std::find(c.args.begin(), c.args.end(), in) != c.args.end()) {
            EXPECT_EQ(r.err.find("cannot read"), std::string::npos) << r.err.substr(0, 300);
        }
    }
}

// The text of an entry as the program fetches it, printed in the terminal's UTF-8.
TEST_F(ParseToolTest, MessagePrintsOneCatalogueEntry) {
    const char* source = std::getenv("TASKORA_SOURCE_DIR");
    // The shipped catalogues are read from the source tree, so without its location there is
    // nothing to look up.
    if (!source) GTEST_SKIP() << "TASKORA_SOURCE_DIR is not set";
    std::string finnish = std::string(source) + "/installation/error100.fi";
    std::string english = std::string(source) + "/installation/error100.dat";
    std::string own = file("own.dat", "1=\"yksi\"\r\n2=\"\"\r\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
    };
    // Texts are printed as stored: the % formats are not filled in, and a backslash followed by n
    // stays two characters. An entry with empty text is found and prints a bare line end with
    // status 0, while an absent number prints nothing and gives status 1.
    const Case cases[] = {
        {{"message", "--catalogue", finnish, "32074"}, 0, "Minkähän ihmeen sovelluksen SINÄ olet käynnistänyt\n"},
        {{"message", "--catalogue", english, "1004"}, 0, "%6ld address 0x%lx size %ld bytes\n"},
        {{"message", "--catalogue", english, "32080"}, 0, "If you really want to quit,\\n  choose YES\n"},
        {{"message", "--catalogue", own, "2"}, 0, "\n"},
        {{"message", "--catalogue", own, "999"}, 1, ""},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
}

// The catalogue is scanned piece by piece: a catalogue far larger than the memory the
// tool may take is looked up at its start and at its end alike.
TEST_F(ParseToolTest, MessageReadsACatalogueLargerThanMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more than the limit";
#endif
#endif
    // The file grows to 512 MiB of zero bytes behind its first line, twice the 256 MiB the tool is
    // allowed below, so reading it whole could not succeed.
    const off_t hole = off_t(512) << 20;
    std::string catalogue = file("large.dat", "1=\"first\"\r\n");
    std::filesystem::resize_file(catalogue, uintmax_t(hole));  // sparse: no disk taken
    {
        std::FILE* out = std::fopen(catalogue.c_str(), "ab");
        ASSERT_NE(out, nullptr);
        // The leading line end closes the long run of zero bytes, so that entry 99999 begins a
        // line of its own. Append mode puts it after the hole, and the file is closed before the
        // tool runs so that the text has left the buffer.
        std::fputs("\r\n99999=\"last\"\r\n", out);
        std::fclose(out);
    }
    const size_t limit = size_t(256) << 20;
    struct Case {
        const char* number;
        int status;
        const char* out;
    };
    // Number 1 stands before the hole and 99999 behind it. The absent 4711 makes the tool go
    // through the whole file and must end as an ordinary miss with status 1, still within the
    // limit.
    const Case cases[] = {{"1", 0, "first\n"}, {"99999", 0, "last\n"}, {"4711", 1, ""}};
    for (const Case& c : cases) {
        ToolRun r = taskora::test::RunToolWithMemoryLimit({"message", "--catalogue", catalogue, c.number}, limit);
        EXPECT_EQ(r.status, c.status) << c.number << " " << r.err;
        EXPECT_EQ(r.out, c.out) << c.number;
    }
}

}  // namespace
