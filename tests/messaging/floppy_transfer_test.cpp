/*
 * Runs MoveFiles on real files in a work directory, where an ordinary directory stands for the
 * floppy drive named "a:". Each test fills one side, moves, then compares the return value with
 * what is left on both sides. Since moved files get new names, they are recognised by content or
 * by the shape of the name. Two tests install a hook that MoveFiles calls with the source path
 * during the copy, to disturb the source or look at the locks.
 */
#include "messaging/floppy_transfer.h"

#include "core/native_path.h"
#include "tests/support/work_dir_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace taskora {
namespace {

class FloppyTransferTest : public testing::WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        makeDir("viesti");
        makeDir("floppy");
        SetFloppyDirectory(path("floppy"));
    }
    // The hook and the floppy directory outlive a test, so both are reset before the base class
    // takes the work directory down.
    void TearDown() override {
        SetMovePieceHook(nullptr);
        SetFloppyDirectory("");
        WorkDirTest::TearDown();
    }
    // A multiset, because the new names are unpredictable and two files with equal text must still
    // count as two.
    std::multiset<std::string> contents(const std::string& relative) const {
        std::multiset<std::string> found;
        for (const std::string& name : names(relative)) found.insert(readFile(relative + "/" + name));
        return found;
    }
};

bool isMovedName(const std::string& name) {
    if (name.size() != 8) return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

TEST_F(FloppyTransferTest, MovesUnlockedFilesUnderNewNamesAndLeavesLockedOnes) {
    writeFile("viesti/one", "first message");
    writeFile("viesti/two", std::string(1500, 'x'));  // several pieces
    writeFile("viesti/three", "");
    writeFile("viesti/held", "being written");
    writeFile("viesti/held.lck", "vastaanottaja");
    writeFile("viesti/part.ERR", "half");

    // The empty file counts as moved too. "held" stays because "held.lck" exists, and neither the
    // lock nor the .ERR file is itself carried over.
    EXPECT_EQ(MoveFiles("viesti", "a:"), 3);

    EXPECT_EQ(names("viesti"), (std::vector<std::string>{"held", "held.lck", "part.ERR"}));
    std::vector<std::string> moved = names("floppy");
    ASSERT_EQ(moved.size(), 3u);
    for (const std::string& name : moved) EXPECT_TRUE(isMovedName(name)) << name;
    EXPECT_EQ(contents("floppy"), (std::multiset<std::string>{"first message", std::string(1500, 'x'), ""}));
}

// Cuts the source to 10 bytes, so a 2000-byte file ends early under the copy; repeated calls
// change nothing more.
void shrinkSource(const char* sourcePath) {
    std::filesystem::resize_file(ResolvePath(sourcePath), 10);
}

TEST_F(FloppyTransferTest, SourceThatShrinksDuringTheCopyStaysAndItsCopyStaysLocked) {
    writeFile("viesti/long", std::string(2000, 'y'));
    SetMovePieceHook(&shrinkSource);

    EXPECT_EQ(MoveFiles("viesti", "a:"), 0);

    EXPECT_EQ(names("viesti"), std::vector<std::string>{"long"});  // its lock is dropped
    std::vector<std::string> target = names("floppy");
    ASSERT_EQ(target.size(), 2u);
    // Relies on names() being sorted, which puts a file just before its own lock.
    EXPECT_EQ(target[0] + ".lck", target[1]);
    EXPECT_EQ(readFile("floppy/" + target[1]), "korppukirjoitus");
}

// What a reader on either side would find while a piece is being copied.
std::vector<std::string> g_locksSeen;
void noteLocks(const char* sourcePath) {
    std::string source = ResolvePath(sourcePath);
    // The source lock is noted first, which fixes the order the test expects. The 13-byte message
    // is copied in one piece, so the hook adds exactly two entries.
    g_locksSeen.push_back(test::ReadBytes(source + ".lck"));
    for (const auto& entry : std::filesystem::directory_iterator("floppy"))
        if (entry.path().extension() == ".lck") g_locksSeen.push_back(test::ReadBytes(entry.path().string()));
}

TEST_F(FloppyTransferTest, BothSidesAreLockedWhileAFileIsCopied) {
    writeFile("viesti/one", "first message");
    g_locksSeen.clear();
    SetMovePieceHook(&noteLocks);
    EXPECT_EQ(MoveFiles("viesti", "a:"), 1);
    EXPECT_EQ(g_locksSeen, (std::vector<std::string>{"korppuluku", "korppukirjoitus"}));
    EXPECT_EQ(names("viesti"), std::vector<std::string>{});
    ASSERT_EQ(names("floppy").size(), 1u);  // the locks are gone with the move
}

TEST_F(FloppyTransferTest, MissingTargetMovesNothing) {
    writeFile("viesti/one", "stays");
    EXPECT_EQ(MoveFiles("viesti", "nowhere"), 0);
    EXPECT_EQ(names("viesti"), std::vector<std::string>{"one"});
    EXPECT_EQ(readFile("viesti/one"), "stays");
}

TEST_F(FloppyTransferTest, MovesBackFromTheFloppy) {
    writeFile("floppy/answers", "vastaukset");
    // Upper case and a trailing backslash reach the same directory as "a:" does.
    EXPECT_EQ(MoveFiles("A:\\", "viesti"), 1);
    EXPECT_EQ(names("floppy"), std::vector<std::string>{});
    EXPECT_EQ(contents("viesti"), std::multiset<std::string>{"vastaukset"});
}

}  // namespace
}  // namespace taskora
