/*
 * Checks which names of a directory are offered for reading and what loading them leaves behind.
 * ListDirectory appends the visible regular files to a chain of nodes, ListReadableFiles also
 * leaves out locks, locked files and temporaries, and LoadDirectory reads files into the
 * definition tree under App().DefinitionRoot. The chains belong to the caller, so the tests
 * release each list, and the tree as well, when done.
 */
#include "core/file_list.h"

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "tests/support/work_dir_test.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace taskora {
namespace {

using MessageFilesTest = testing::WorkDirTest;

// Sorts the paths so that the order in which the directory gives its entries does not matter. An
// entry without a path becomes "?", since a string cannot be built from null, and an empty list
// gives an empty vector.
std::vector<std::string> pathsOf(Node* list) {
    std::vector<std::string> paths;
    for (Node* node = list; node; node = node->next) paths.push_back(EntryPath(node) ? EntryPath(node) : "?");
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A name is left out when it ends in .lck or .ERR, or when the same name with .lck added is there
// too, in any letter case. So "y.LCK" hides y but not x, and "abc.lck" does not hide ab. The point
// is part of the ending: "xerr" is an ordinary file.
TEST_F(MessageFilesTest, LocksHideTheirFilesAndTemporariesAreNeverListed) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> readable;
    } cases[] = {
        {"file and its lock", {"x", "x.lck"}, {}},
        {"lock alone", {"y.lck"}, {}},
        {"upper-case lock", {"x", "y", "y.LCK"}, {"d\\x"}},
        {"temporary being written and its lock", {"m.ERR", "m.lck"}, {}},
        {"temporary left by a failed write", {"n.ERR"}, {}},
        {"temporaries in other letter cases", {"x.err", "y.Err", "z.eRR", "w"}, {"d\\w"}},
        {"lock in mixed case", {"v", "v.Lck", "u"}, {"d\\u"}},
        {"a name that only holds the ending", {"err", "xerr", "lck"}, {"d\\err", "d\\lck", "d\\xerr"}},
        {"lock of a longer name", {"ab", "abc.lck"}, {"d\\ab"}},
        {"lock of a lock", {"x.lck", "x.lck.lck", "x"}, {}},
        {"plain files", {"a", "b.txt", L1("käyttäjät")}, {"d\\a", "d\\b.txt", "d\\" + L1("käyttäjät")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path("d"));
        makeDir("d");
        // Names are Latin-1 inside the program and UTF-8 on disk, so they are converted here and
        // expected back in Latin-1.
        for (const std::string& name : c.files) writeFile("d/" + ToUtf8(name), "x");
        Node* list = ListReadableFiles("d");
        std::vector<std::string> expected = c.readable;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pathsOf(list), expected);
        ReleaseFileList(list);
    }
}

TEST_F(MessageFilesTest, ListingSkipsHiddenNamesAndDirectoriesAndKeepsWhatWasThere) {
    makeDir("d/sub");
    writeFile("d/.hidden", "x");
    writeFile("d/file", "x");
    struct Case {
        const char* directory;
        const char* expected;
    } cases[] = {{"d", "d\\file"}, {"d\\", "d\\file"}, {"d\\\\", "d\\file"}};
    for (const Case& c : cases) {
        // The first call supplies one entry and the second appends to it, so the same path is
        // expected twice. The head stays the same, and extra backslashes after the directory fold
        // into one.
        Node* first = ListDirectory(nullptr, "d");  // an earlier list is appended to
        Node* list = ListDirectory(first, c.directory);
        EXPECT_EQ(list, first);
        EXPECT_EQ(pathsOf(list), (std::vector<std::string>{"d\\file", c.expected})) << c.directory;
        ReleaseFileList(list);
    }
    EXPECT_EQ(ListDirectory(nullptr, "missing"), nullptr);
    EXPECT_EQ(ListDirectory(nullptr, ""), nullptr);
}

// The listing takes the file type the directory gives and looks only links up, so what a
// link points at decides, as for a file itself.
TEST_F(MessageFilesTest, OnlyRegularFilesAreListedWhateverLeadsToThem) {
    struct Case {
        const char* what;
        std::function<void(const std::string& at)> make;
        bool listed;
    } cases[] = {
        {"a file", [&](const std::string& at) { writeFile(at, "x"); }, true},
        {"a link to a file", [&](const std::string& at) { std::filesystem::create_symlink(path("target"), path(at)); }, true},
        {"a link to a directory", [&](const std::string& at) { std::filesystem::create_directory_symlink(path("d/sub"), path(at)); }, false},
        {"a link to nothing", [&](const std::string& at) { std::filesystem::create_symlink(path("none"), path(at)); }, false},
        {"a FIFO", [&](const std::string& at) { ASSERT_EQ(::mkfifo(path(at).c_str(), 0600), 0); }, false},
    };
    // The target lies outside d, so clearing d between cases does not remove it and it cannot show
    // up in the listing itself.
    writeFile("target", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path("d"));
        makeDir("d/sub");
        c.make("d/m");
        Node* list = ListDirectory(nullptr, "d");
        EXPECT_EQ(pathsOf(list), c.listed ? std::vector<std::string>{"d\\m"} : std::vector<std::string>{});
        ReleaseFileList(list);
    }
}

TEST_F(MessageFilesTest, LoadDirectoryReadsEveryReadableFileAndKeepsThem) {
    makeDir("talle");
    writeFile("talle/one", "dispositio {\r\n nimi = \"yksi\"\r\n}\r\n");
    writeFile("talle/two", "dispositio {\r\n nimi = \"kaksi\"\r\n}\r\n");
    writeFile("talle/three", "dispositio {\r\n nimi = \"kesken\"\r\n}\r\n");
    writeFile("talle/three.lck", "lukko");
    writeFile("talle/four.ERR", "dispositio {\r\n nimi = \"puoli");
    // Of the five files only one and two count: three is complete but locked, and four.ERR is a
    // temporary.
    EXPECT_EQ(LoadDirectory("talle", 0), 2);
    EXPECT_NE(FindDisposition(App().DefinitionRoot, "yksi"), nullptr);
    EXPECT_NE(FindDisposition(App().DefinitionRoot, "kaksi"), nullptr);
    EXPECT_EQ(FindDisposition(App().DefinitionRoot, "kesken"), nullptr);
    // Loading deletes nothing, so all five names are still there.
    EXPECT_EQ(names("talle").size(), 5u);
    // The root is shared by the whole application, so the loaded tree is released before another
    // test uses it.
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
}

TEST_F(MessageFilesTest, LoadDirectoryReadsScrambledFilesWhenAsked) {
    makeDir("talle");
    std::string text = "dispositio {\r\n nimi = \"salattu\"\r\n}\r\n";
    // The key text is "le\\s1", which takes in part of the directory, so the file has to be
    // written under the same path the listing will give.
    FileHandle* file = OpenFile("talle\\s1", kModeScrambledWrite, 1024);
    ASSERT_NE(file, nullptr);
    WriteFile(file, text.data(), uint32_t(text.size()));
    ASSERT_EQ(CloseFileChecked(file), 1);
    ASSERT_NE(readFile("talle/s1"), text);

    // The result counts files read, not definitions understood: scrambled bytes read as plain
    // still count as 1, and only the failed search shows that nothing usable came in.
    EXPECT_EQ(LoadDirectory("talle", 0), 1);
    EXPECT_EQ(FindDisposition(App().DefinitionRoot, "salattu"), nullptr);
    EXPECT_EQ(LoadDirectory("talle", 1), 1);
    EXPECT_NE(FindDisposition(App().DefinitionRoot, "salattu"), nullptr);
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
}

}  // namespace
}  // namespace taskora
