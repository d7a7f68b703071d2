// Whole files: a directory is no file to read, for the helper and for every reader that
// uses it, and a write that cannot be done leaves the old file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/lz_expand.h"
#include "platform/profile.h"
#include "platform/text_window.h"
#include "platform/whole_file.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using WholeFileTest = PlatformTest;

TEST_F(WholeFileTest, ReadsRegularFilesOnly) {
    writeFile("full.txt", std::string("a\0b\r\n", 5));
    writeFile("empty.txt", "");
    std::filesystem::create_directory(path("folder"));
    struct Case {
        const char* name;
        int status;
        std::string bytes;
    };
    const Case cases[] = {
        {"full.txt", 1, std::string("a\0b\r\n", 5)},
        {"empty.txt", 1, ""},
        {"missing.txt", 0, ""},
        {"folder", -1, ""},
    };
    for (const Case& c : cases) {
        std::string out = "left over";
        EXPECT_EQ(ReadFileBytes(path(c.name), out), c.status) << c.name;
        EXPECT_EQ(out, c.bytes) << c.name;
    }
}

TEST_F(WholeFileTest, ReadersRefuseADirectoryInsteadOfTakingItAsAnEmptyFile) {
    std::filesystem::create_directory(path("kansio"));
    Profile profile;
    EXPECT_EQ(profile.load(path("kansio")), -1);
    EXPECT_EQ(ExpandFile(path("kansio"), path("kohde.txt")), 0);
    EXPECT_FALSE(exists("kohde.txt"));
    auto* w = new TextFileWindow;
    ASSERT_EQ(w->create(nullptr, "Teksti", 0, 0, 300, 200), 1);
    EXPECT_EQ(w->open(path("kansio")), 0);
}

TEST_F(WholeFileTest, AWriteThatFailsKeepsTheOldFile) {
    writeFile("vanha.txt", "vanha sis\xe4lt\xf6");
    EXPECT_EQ(WriteFileReplacing(path("vanha.txt"), "uusi"), 1);
    EXPECT_EQ(readFile("vanha.txt"), "uusi");
    // The file beside cannot be made (a directory holds its name): nothing changes.
    std::filesystem::create_directory(path("vanha.txt.tmp"));
    EXPECT_EQ(WriteFileReplacing(path("vanha.txt"), "kolmas"), 0);
    EXPECT_EQ(readFile("vanha.txt"), "uusi");
    EXPECT_EQ(WriteFileReplacing(path("ei/ole/x.txt"), "x"), 0);
    EXPECT_EQ(WriteFileReplacing("", "x"), 0);
}

}  // namespace
}  // namespace taskora::test
