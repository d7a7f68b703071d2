/*
 * Checks how DOS-style Latin-1 paths from definition files become UTF-8 native paths, and how such
 * paths find files on disk whatever their letter case. The conversion and the lookup are tried
 * first on bare strings, then through the file layer, where a file is opened, written, closed and
 * read back. Names that are already native take a separate route that keeps their exact spelling.
 * The tests share the floppy directory setting and use relative paths inside a scratch directory.
 */
#include "core/native_path.h"

#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace taskora {
namespace {

// The floppy directory outlives a single test, so teardown sets it back before the base class
// finishes; otherwise a later test could see this one's directory.
class NativePathTest : public test::ScratchDirTest {
protected:
    void TearDown() override {
        SetFloppyDirectory("");
        ScratchDirTest::TearDown();
    }
};

TEST_F(NativePathTest, DefinitionFilePathsBecomeNativePaths) {
    SetFloppyDirectory("/media/usb0");
    struct Case {
        std::string given;  // Latin-1
        std::string native; // UTF-8
    };
    // Drive A maps to the floppy directory, while other drive letters are dropped and the rest is
    // rooted, so "d:x" gives "/x" even without a backslash. Each Latin-1 "ä" grows to two bytes:
    // "käyttäjät.txt" goes from 13 bytes to 16.
    const Case cases[] = {
        {"data\\asiakas.txt", "data/asiakas.txt"},
        {"environ", "environ"},
        {"A:\\viesti\\x.msg", "/media/usb0/viesti/x.msg"},
        {"a:x.msg", "/media/usb0/x.msg"},
        {"A:", "/media/usb0"},
        {"C:\\taskora\\environ", "/taskora/environ"},
        {"d:x", "/x"},
        {"C:\\", "/"},
        {"/home/user/data/x", "/home/user/data/x"},
        {L1("käyttäjät.txt"), "käyttäjät.txt"},
        {L1("data\\Hämeenlinna\\ÄÖ.dat"), "data/Hämeenlinna/ÄÖ.dat"},
    };
    for (const Case& c : cases) EXPECT_EQ(NativePath(c.given), c.native) << c.given;
    EXPECT_EQ(FloppyDirectory(), "/media/usb0");
    SetFloppyDirectory("");
    EXPECT_EQ(NativePath("A:\\x"), "/media/floppy/x");
}

TEST_F(NativePathTest, FilesOnDriveAAreWrittenToTheFloppyDirectory) {
    // The directory is upper case but the path below asks for "viesti", so the write succeeds only
    // if the drive mapping is followed by the lookup that ignores case.
    std::filesystem::create_directories("stick/VIESTI");
    SetFloppyDirectory(m_dir + "/stick");
    FileHandle* file = OpenFile("A:\\viesti\\x.msg", kModeReplace, 1024);
    ASSERT_NE(file, nullptr);
    WriteText(file, "viesti");
    EXPECT_EQ(CloseFileChecked(file), 1);
    EXPECT_EQ(readFile("stick/VIESTI/x.msg"), "viesti");
    EXPECT_EQ(FileSize("a:VIESTI\\X.MSG"), 6);
}

TEST_F(NativePathTest, ExistingNamesAreFoundWhateverTheirLetterCase) {
    std::filesystem::create_directories("Data/Asiakas");
    writeFile("Data/Asiakas/Virtanen.TXT", "tiedot");
    writeFile(ToUtf8(L1("Käyttäjät.txt")), "k");
    struct Case {
        std::string given;
        std::string resolved;
    };
    const Case cases[] = {
        {"data\\asiakas\\virtanen.txt", "Data/Asiakas/Virtanen.TXT"},
        {"DATA\\ASIAKAS\\VIRTANEN.TXT", "Data/Asiakas/Virtanen.TXT"},
        {"Data/Asiakas/Virtanen.TXT", "Data/Asiakas/Virtanen.TXT"},
        {"data\\asiakas\\uusi.txt", "Data/Asiakas/uusi.txt"},       // about to be made
        {"data\\uusi\\x.txt", "Data/uusi/x.txt"},
        {L1("KÄYTTÄJÄT.TXT"), "Käyttäjät.txt"},
        {"data\\.\\asiakas\\..\\asiakas\\virtanen.txt", "Data/./Asiakas/../Asiakas/Virtanen.TXT"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.given), c.resolved) << c.given;
    EXPECT_EQ(ResolvePath(m_dir + "/DATA/asiakas"), m_dir + "/Data/Asiakas");

    // Through the file layer: reading finds the file, replacing writes over the same file.
    char text[20];
    ASSERT_EQ(ReadWholeFile("DATA\\asiakas\\virtanen.txt", text, 6), 1);
    // The length is passed because only the six bytes asked for are read, with no terminator to
    // rely on.
    EXPECT_EQ(std::string(text, 6), "tiedot");
    FileHandle* file = OpenFile("data\\asiakas\\VIRTANEN.txt", kModeReplace, 1024);
    ASSERT_NE(file, nullptr);
    // Shorter than the old "tiedot", so a leftover tail would show up as "uudett".
    WriteText(file, "uudet");
    EXPECT_EQ(CloseFileChecked(file), 1);
    EXPECT_EQ(readFile("Data/Asiakas/Virtanen.TXT"), "uudet");
    int files = 0;
    // Counts a second spelling of the name or a temporary left behind, either of which would make
    // the total 2.
    for (auto& entry : std::filesystem::directory_iterator("Data/Asiakas")) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

// Names beyond Latin-1 (or not UTF-8 at all) would all fold to '?' in Latin-1; they match
// only themselves, so no name is ever taken for another.
TEST_F(NativePathTest, NamesBeyondLatin1MatchOnlyThemselves) {
    writeFile("日本.dxf", "a");
    writeFile("\xff\xfe.txt", "b");  // not UTF-8
    writeFile("Ärrä.txt", "c");
    struct Case {
        std::string given;  // native
        std::string resolved;
    };
    const Case cases[] = {
        {"测试.dxf", "测试.dxf"},
        {"日本.dxf", "日本.dxf"},
        {"日本.DXF", "日本.DXF"},
        {"??.dxf", "??.dxf"},
        {"\xfe\xff.txt", "\xfe\xff.txt"},
        {"ärrä.TXT", "Ärrä.txt"},  // Latin-1 letters still match without regard to case
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveNativePath(c.given), c.resolved) << c.given;
    EXPECT_EQ(ResolvePath("??.dxf"), "??.dxf");
}

// A native path is opened as it stands: writing OUT.TXT never replaces out.txt, and reading
// SMALL.TXT does not find small.txt.
TEST_F(NativePathTest, NativePathsAreOpenedAsTheyStand) {
    // Needs a file system that tells letter case apart, since out.txt and OUT.TXT must exist side
    // by side.
    writeFile("out.txt", "keep");
    writeFile("abc.err", "keep too");
    FileHandle* file = OpenNativeFile("OUT.TXT", kModeReplace, 1024);
    ASSERT_NE(file, nullptr);
    WriteText(file, "new");
    EXPECT_EQ(CloseFileChecked(file), 1);
    EXPECT_EQ(readFile("out.txt"), "keep");
    EXPECT_EQ(readFile("OUT.TXT"), "new");
    file = OpenNativeFile("abc.ERR", kModeReplace, 1024);  // its own temporary: abc.ERR.ERR
    ASSERT_NE(file, nullptr);
    WriteText(file, "x");
    EXPECT_EQ(CloseFileChecked(file), 1);
    EXPECT_EQ(readFile("abc.err"), "keep too");
    EXPECT_EQ(readFile("abc.ERR"), "x");
    EXPECT_EQ(OpenNativeFile("OUT.txt", kModeRead, 1024), nullptr);
    EXPECT_EQ(NativeTemporaryPath("dir/Out.Txt"), "dir/Out.ERR");
}

TEST_F(NativePathTest, Latin1NamesAreUtf8OnDiskAndBackInListings) {
    std::string name = L1("käyttäjät.txt");
    FileHandle* file = OpenFile(name.c_str(), kModeWrite, 1024);
    ASSERT_NE(file, nullptr);
    WriteText(file, "x");
    CloseFile(file);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path("käyttäjät.txt")));
    EXPECT_EQ(FileSize(name.c_str()), 1);
    std::string listed;
    // The loop keeps the last name it sees, which is enough because the log is skipped and the
    // test makes just one file.
    for (auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename() != "log.txt") listed = LatinPath(entry.path().filename().string());
    EXPECT_EQ(listed, name);
}

TEST_F(NativePathTest, NamesCompareWithoutLetterCaseInLatin1) {
    struct Case {
        std::string a, b;
        int same;
    };
    // 0xD7 and 0xF7 lie 0x20 apart, just like "Ä" (0xC4) and "ä" (0xE4), so folding by that
    // distance alone would wrongly pair them.
    const Case cases[] = {
        {"environ", "ENVIRON", 1}, {L1("ä"), L1("Ä"), 1}, {L1("Þ"), L1("þ"), 1},
        {"\xd7", "\xf7", 0},  // multiplication and division signs are no letter pair
        {"abc", "abd", 0}, {"abc", "ab", 0}, {"", "", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace taskora
