// Whole files: a directory is no file to read, for the helper and for every reader that
// uses it, a write that cannot be done leaves the old file as it was, and a written file
// is as private as asked or as the file it replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
    // The length is given because the text holds a zero byte; without it the string would end
    // after "a". The CR LF shows that line ends are not translated.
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
        // Starts out filled, so each case also proves that the old content is dropped, even when
        // nothing could be read.
        std::string out = "left over";
        EXPECT_EQ(ReadFileBytes(path(c.name), out), c.status) << c.name;
        EXPECT_EQ(out, c.bytes) << c.name;
    }
}

TEST_F(WholeFileTest, ReadersRefuseADirectoryInsteadOfTakingItAsAnEmptyFile) {
    std::filesystem::create_directory(path("kansio"));
    Profile profile;
    EXPECT_EQ(profile.load(path("kansio")), -1);
    // Refusal must come before the target is created, or an empty file would be left behind.
    EXPECT_EQ(ExpandFile(path("kansio"), path("kohde.txt")), 0);
    EXPECT_FALSE(exists("kohde.txt"));
    auto* w = new TextFileWindow;
    ASSERT_EQ(w->create(nullptr, "Teksti", 0, 0, 300, 200), 1);
    EXPECT_EQ(w->open(path("kansio")), -1);
    EXPECT_EQ(w->path(), "") << "a save asks for a name instead of writing over what it could not read";
    // A missing file answers 0 and the window keeps its name for a later save, while the directory
    // above answered -1 and left the name empty.
    EXPECT_EQ(w->open(path("uusi.txt")), 0) << "no such file: a new one";
    EXPECT_EQ(w->path(), path("uusi.txt"));
}

TEST_F(WholeFileTest, AWriteThatFailsKeepsTheOldFile) {
    // The bytes are Latin-1. Each hex escape ends where it should because neither "l" nor the
    // closing quote is a hex digit.
    writeFile("vanha.txt", "vanha sis\xe4lt\xf6");
    EXPECT_EQ(WriteFileReplacing(path("vanha.txt"), "uusi"), 1);
    EXPECT_EQ(readFile("vanha.txt"), "uusi");
    // The file beside cannot be made (a directory holds its name): nothing changes.
    std::filesystem::create_directory(path("vanha.txt.tmp"));
    EXPECT_EQ(WriteFileReplacing(path("vanha.txt"), "kolmas"), 0);
    EXPECT_EQ(readFile("vanha.txt"), "uusi");
    // Missing parent directories are not made; the write just fails.
    EXPECT_EQ(WriteFileReplacing(path("ei/ole/x.txt"), "x"), 0);
    EXPECT_EQ(WriteFileReplacing("", "x"), 0);
}

// Keeps the permission bits only, without the file type. A file that cannot be examined gives -1,
// which no expected mode equals.
int modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST_F(WholeFileTest, AWrittenFileIsAsPrivateAsAskedOrAsTheOneItReplaced) {
    // The umask belongs to the whole process, so the old one is kept and put back at the end.
    // Under 022 a new shared file gets 0666 & ~022 = 0644, as the third case expects.
    mode_t saved = ::umask(022);
    struct Case {
        const char* what;
        int oldMode;  // -1: no file before
        FileAccess access;
        int mode;
    };
    // Replacing puts a new file in the old one's place, so the old mode has to be carried over:
    // otherwise the 0640 and 0600 files would come out as 0644 under this umask.
    const Case cases[] = {
        {"new, owner only", -1, FileAccess::OwnerOnly, 0600},
        {"readable by all, made owner only", 0644, FileAccess::OwnerOnly, 0600},
        {"new, shared: as the umask allows", -1, FileAccess::Shared, 0644},
        {"shared keeps a group's reading", 0640, FileAccess::Shared, 0640},
        {"shared never widens an owner-only file", 0600, FileAccess::Shared, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string target = path("siirto.dat");
        // The previous case left its file and mode here, which would turn a "new" case into a
        // replacement.
        std::filesystem::remove(target);
        // The mode is set by chmod, since the one a file is created with depends on the umask.
        if (c.oldMode >= 0) {
            writeFile("siirto.dat", "vanha");
            ::chmod(target.c_str(), static_cast<mode_t>(c.oldMode));
        }
        EXPECT_EQ(WriteFileReplacing(target, "user taskora salasana\r\n", c.access), 1);
        EXPECT_EQ(readFile("siirto.dat"), "user taskora salasana\r\n");
        EXPECT_EQ(modeOf(target), c.mode);
    }
    // Owner only also under a umask that would leave the owner out.
    ::umask(0277);
    // Creating with 0600 under this umask gives only 0600 & ~0277 = 0400, so the mode has to be
    // set explicitly after the file is made.
    EXPECT_EQ(WriteFileReplacing(path("salainen.dat"), "x", FileAccess::OwnerOnly), 1);
    EXPECT_EQ(modeOf(path("salainen.dat")), 0600);
    ::umask(saved);
}

TEST_F(WholeFileTest, ALinkInThePlaceOfTheFileBesideIsNotWrittenThrough) {
    writeFile("muu.txt", "muu");
    std::filesystem::create_symlink(path("muu.txt"), path("kohde.txt.tmp"));
    // The file beside is named after the target with ".tmp" added. Writing through the link would
    // put "uusi" into muu.txt, and renaming the link would leave kohde.txt a link; the checks
    // below rule out both.
    EXPECT_EQ(WriteFileReplacing(path("kohde.txt"), "uusi"), 1);
    EXPECT_EQ(readFile("kohde.txt"), "uusi");
    EXPECT_EQ(readFile("muu.txt"), "muu");
    EXPECT_FALSE(std::filesystem::is_symlink(path("kohde.txt")));
}

}  // namespace
}  // namespace taskora::test
