/*
 * Checks the translation between the backslash names a peer uses and real paths below one working
 * directory, against directories and links made on disk. The fixture builds that tree afresh for
 * either test. One test maps peer file names to native paths, the other covers directory names and
 * the reverse mapping for outgoing names. A refused lookup gives an empty string, so an empty
 * expectation in the tables means refusal.
 */
#include "output/link/modem_paths.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace taskora {
namespace {

namespace fs = std::filesystem;

class ModemPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected strings start with this root, so links in the scratch path are resolved
        // first; otherwise a resolved result could differ in its prefix alone.
        root = fs::canonical(m_scratch.path()).string();
        work = root + "/work";
        fs::create_directories(work + "/viesti");
        fs::create_directories(work + "/Data");
        fs::create_directories(root + "/secret");
        // The target exists, so refusing escape\x depends on where the link leads, not on a
        // missing directory.
        fs::create_symlink(root + "/secret", work + "/escape");
        fs::create_symlink(work + "/viesti", work + "/inside");
    }
    test::ScratchDir m_scratch{"modem-paths", false};
    std::string root, work;
};

TEST_F(ModemPathsTest, PeerFilePathsResolveInsideTheWorkingDirectory) {
    struct Case {
        std::string peer;
        std::string expected;  // relative to work; empty: refused
    };
    // The length rows sit on the limit: 72 letters, 79 characters with the directory, pass and 73
    // are refused. The explicit length 10 keeps the zero byte inside its string.
    const Case cases[] = {
        {"viesti\\a", "viesti/a"},
        {"\\viesti\\a", "viesti/a"},
        {"C:\\viesti\\a", "viesti/a"},
        {"a:viesti\\a", "viesti/a"},
        {"viesti/a", "viesti/a"},
        {"DATA\\x.txt", "Data/x.txt"},    // an existing directory in another letter case
        {"inside\\a", "viesti/a"},        // a link that stays inside is followed
        {"environ", "environ"},
        {"database", "database"},
        {"viesti\\a.lck.txt", "viesti/a.lck.txt"},
        {"viesti\\a.lck", ""},          // a lock would hide viesti\a from its readers
        {"viesti\\A.LCK", ""},
        {"viesti\\a.ERR", ""},          // a temporary is a file still being written
        {"viesti\\a.err", ""},
        {".lck", ""},
        {"viesti\\\xe4.txt", "viesti/\xc3\xa4.txt"},  // Latin-1 names are UTF-8 on disk
        {"..\\environ", ""},
        {"viesti\\..\\..\\environ", ""},
        {"/etc/passwd", ""},
        {"C:/etc/passwd", ""},
        {"escape\\x", ""},
        {"nowhere\\x", ""},
        {"viesti", ""},
        {"\\", ""},
        {"viesti\\a\nb", ""},
        {std::string("viesti\\a\0b", 10), ""},
        {"", ""},
        {"viesti\\" + std::string(72, 'n'), "viesti/" + std::string(72, 'n')},
        {"viesti\\" + std::string(73, 'n'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peer);
        std::string got = confinedFilePath(work, c.peer);
        // A refusal must compare with a plain empty string, since work + "/" would be a path.
        EXPECT_EQ(got, c.expected.empty() ? std::string() : work + "/" + c.expected);
    }
}

TEST_F(ModemPathsTest, PeerDirectoriesAndTheNamesThisStationSends) {
    EXPECT_EQ(confinedDirectoryPath(work, "\\viesti"), work + "/viesti");
    // As directory names, the empty text and a lone backslash mean the working directory itself,
    // though both are refused as file names.
    EXPECT_EQ(confinedDirectoryPath(work, ""), work);
    EXPECT_EQ(confinedDirectoryPath(work, "\\"), work);
    EXPECT_EQ(confinedDirectoryPath(work, "\\escape"), "");
    EXPECT_EQ(confinedDirectoryPath(work, ".."), "");
    EXPECT_EQ(confinedDirectoryPath(work, root + "/secret"), "");
    EXPECT_EQ(confinedDirectoryPath(work, "\\temp"), "");  // missing

    struct Case {
        std::string native;
        std::string sent;
    };
    // Names below work lose that prefix and one trailing dot; a path elsewhere keeps its full
    // length with the slashes turned. The two UTF-8 bytes c3 a4 go out as the single Latin-1 byte
    // e4.
    const Case cases[] = {
        {work + "/viesti/abc", "viesti\\abc"},
        {work + "/viesti/abc.", "viesti\\abc"},
        {work + "/environ", "environ"},
        {"/elsewhere/file.txt", "\\elsewhere\\file.txt"},
        {work + "/viesti/\xc3\xa4", "viesti\\\xe4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(peerPathOf(work, c.native), c.sent);
    }
}

}  // namespace
}  // namespace taskora
