/*
 * Exercises the buffered file layer from opening to closing, on real files in a scratch directory.
 * A mode given to OpenFile decides whether data goes straight to the file or to a temporary ending
 * in .ERR, whether it is scrambled, and whether reads come as blocks or lines. Writes gather in
 * the handle's buffer and their outcome is told by CloseFileChecked, so the tests look at the disk
 * after that call unless they are about the buffer or the temporary. The scrambling key depends on
 * the file's name and the byte's position, which is why names, seeks and buffer sizes are tested
 * together. Unique names and lock files are covered at the end.
 */
#include "core/file_layer.h"

#include "core/error_log.h"
#include "core/scrambler.h"
#include "tests/support/fifo_release.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace taskora {
namespace {

// Every test runs in a fresh directory of its own, which is also the working directory,
// with the error log in it.
class FileLayerTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        // The scrambler's keys are shared by the whole process, so each test starts by resetting
        // them.
        ResetScramblerKeys();
    }

    // Writes data through the layer; yields the CloseFileChecked result, -1 when the open failed.
    int writeThrough(const char* name, int mode, const std::string& data, uint32_t bufferSize = 1024) {
        FileHandle* file = OpenFile(name, mode, bufferSize);
        if (!file) return -1;
        // The write itself reports nothing here; a failure shows up only in the result of the
        // close.
        WriteFile(file, data.data(), uint32_t(data.size()));
        return CloseFileChecked(file);
    }

    // Collects the file in blocks of 300 bytes until a read yields 0. With a buffer of 1024 the
    // fourth block covers bytes 900 to 1199, so reads also run across a refill. It suits block
    // modes only, since in line modes the count includes the closing zero.
    std::string readThrough(const char* name, int mode, uint32_t bufferSize = 1024) {
        FileHandle* file = OpenFile(name, mode, bufferSize);
        if (!file) return "<no file>";
        std::string text;
        char block[300];
        while (uint32_t count = ReadFile(file, block, sizeof block)) text.append(block, count);
        CloseFile(file);
        return text;
    }
};

TEST_F(FileLayerTest, WriteModesPutTheirFilesInPlaceAsTheModeSays) {
    struct Case {
        int mode;
        const char* before;    // contents of abc.txt before, null: no such file
        int opened;            // 1 when the open succeeds
        const char* after;     // contents of abc.txt afterwards, null: no such file
        const char* temporary; // what abc.ERR holds afterwards, null: no such file
        int checked;           // CloseFileChecked
    };
    // Append needs an existing file and is the one mode here that turns LF into CR LF. Write-new
    // lets the open succeed over an existing file but then refuses the rename: the old text stays,
    // the new text is left in abc.ERR and the close yields 0. Create-only refuses at the open
    // already, so nothing is written at all.
    const Case cases[] = {
        {kModeAppend, nullptr, 0, nullptr, nullptr, -1},
        {kModeAppend, "old", 1, "oldone\r\ntwo", nullptr, 1},
        {kModeWriteNew, nullptr, 1, "one\ntwo", nullptr, 1},
        {kModeWriteNew, "old", 1, "old", "one\ntwo", 0},
        {kModeCreateOnly, nullptr, 1, "one\ntwo", nullptr, 1},
        {kModeCreateOnly, "old", 0, "old", nullptr, -1},
        {kModeReplace, nullptr, 1, "one\ntwo", nullptr, 1},
        {kModeReplace, "old", 1, "one\ntwo", nullptr, 1},
        {kModeWrite, "old", 1, "one\ntwo", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.before ? " over a file" : " on no file"));
        std::filesystem::remove("abc.txt");
        // A temporary left by an earlier case would otherwise be taken for one of this case.
        std::filesystem::remove("abc.ERR");
        if (c.before) writeFile("abc.txt", c.before);
        int result = writeThrough("abc.txt", c.mode, "one\ntwo");
        EXPECT_EQ(result, c.opened ? c.checked : -1);
        EXPECT_EQ(exists("abc.txt"), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(readFile("abc.txt"), c.after);
        }
        EXPECT_EQ(exists("abc.ERR"), c.temporary != nullptr);
        if (c.temporary) {
            EXPECT_EQ(readFile("abc.ERR"), c.temporary);
        }
    }
}

TEST_F(FileLayerTest, ScrambledModesStoreScrambledBytesThatReadBack) {
    const std::string data = "sovellus {\n  nimi \"zelva\"\n}\n";
    const int writeModes[] = {kModeScrambledWriteNew, kModeScrambledCreateOnly, kModeScrambledReplace, kModeScrambledWrite};
    for (int mode : writeModes) {
        SCOPED_TRACE(mode);
        // Write-new and create-only do not overwrite, so the file of the previous mode has to go
        // first.
        std::filesystem::remove("environ");
        ASSERT_EQ(writeThrough("environ", mode, data), 1);
        std::string raw = readFile("environ");
        // Scrambling replaces bytes one for one, so the length must stay equal while the contents
        // differ.
        ASSERT_EQ(raw.size(), data.size());
        EXPECT_NE(raw, data);
        EXPECT_EQ(readThrough("environ", kModeScrambledRead), data);
        EXPECT_FALSE(exists("environ.ERR"));
    }
    // Appending scrambled keys the new bytes by their real offset, so the whole file reads back.
    ASSERT_EQ(writeThrough("environ", kModeScrambledAppend, "more"), 1);
    EXPECT_EQ(readThrough("environ", kModeScrambledRead), data + "more");
}

TEST_F(FileLayerTest, NativeOpensKeyedByAnInstallationNameReadBackUnderThatName) {
    // What the tool writes as "environ" of an installation, the program reads as environ.
    std::filesystem::create_directory("stage");
    // The last argument gives the name the key is taken from, in place of the path. Keyed by its
    // own path, the file would get the key text "n.new"; keyed by "environ" it gets "viron", which
    // is also what "stage\\environ" yields when it is read after the rename.
    FileHandle* file = OpenNativeFile(m_dir + "/stage/environ.new", kModeScrambledReplace, 4096, "environ");
    ASSERT_NE(file, nullptr);
    WriteText(file, "sovellus { }");
    ASSERT_EQ(CloseFileChecked(file), 1);
    std::filesystem::rename("stage/environ.new", "stage/environ");
    EXPECT_EQ(readThrough("stage\\environ", kModeScrambledRead), "sovellus { }");
}

TEST_F(FileLayerTest, TemporaryNameCutsOnlyTheFileNameAtItsFirstPoint) {
    struct Case {
        const char* name;
        const char* temporary;
    };
    // Both kinds of slash end the directory part, and the name after the last one is cut at its
    // first point, so "f.a.b" becomes "f.ERR". Points in directory names are left alone, and the
    // slashes stay as they were given.
    const Case cases[] = {
        {"abc.txt", "abc.ERR"},
        {"environ", "environ.ERR"},
        {"data\\abc.txt", "data\\abc.ERR"},
        {"x.y\\f", "x.y\\f.ERR"},
        {"x.y/f.a.b", "x.y/f.ERR"},
        {"C:\\taskora.1\\data\\kysely.dat", "C:\\taskora.1\\data\\kysely.ERR"},
    };
    for (const Case& c : cases) EXPECT_EQ(TemporaryName(c.name), c.temporary) << c.name;

    // The temporary of a file in a directory with a point in its name is written beside the file.
    std::filesystem::create_directory("x.y");
    FileHandle* file = OpenFile("x.y\\f", kModeReplace, 1024);
    ASSERT_NE(file, nullptr);
    // The temporary is there from the open on, before a byte is written, and the target appears
    // under its own name only after the close.
    EXPECT_TRUE(exists("x.y/f.ERR"));
    EXPECT_FALSE(exists("x.ERR"));
    WriteText(file, "new");
    EXPECT_EQ(CloseFileChecked(file), 1);
    EXPECT_EQ(readFile("x.y/f"), "new");
    EXPECT_FALSE(exists("x.y/f.ERR"));

    // A file named like its own temporary is not emptied by opening the temporary.
    writeFile("abc.err", "old");
    // Names match without regard to letter case, so the temporary of ABC.ERR would be the existing
    // abc.err itself. A second .ERR is added instead, which keeps the old file whole; the close
    // yields 0 because write-new does not replace it.
    EXPECT_EQ(writeThrough("ABC.ERR", kModeWriteNew, "new"), 0);
    EXPECT_EQ(readFile("abc.err"), "old");
    EXPECT_EQ(readFile("ABC.ERR.ERR"), "new");
    // Replacing lands in the existing lower-case file, and the leftover temporary is gone
    // afterwards although its name was spelled in other capitals.
    EXPECT_EQ(writeThrough("abc.ERR", kModeReplace, "newer"), 1);
    EXPECT_EQ(readFile("abc.err"), "newer");
    EXPECT_FALSE(exists("ABC.ERR.ERR"));
}

TEST_F(FileLayerTest, KeyTextIsTheLastFiveCharactersOrTheWholeShortName) {
    struct Case {
        const char* name;
        const char* key;
    };
    // A forward slash counts as a backslash before the last five characters are taken, so
    // "data/ab" and "data\\ab" give the same key and either spelling can read the file. A name of
    // five characters or fewer is used whole.
    const Case cases[] = {
        {"environ", "viron"}, {"abcd", "abcd"}, {"abcde", "abcde"}, {"abcdef", "bcdef"},
        {"data/ab", "ta\\ab"}, {"data\\ab", "ta\\ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyTextOf(c.name), c.key) << c.name;
    FileHandle* file = OpenFile("environ", kModeScrambledRead, 1024);
    EXPECT_EQ(file, nullptr);
    writeFile("environ", "x");
    file = OpenFile("environ", kModeScrambledRead, 1024);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->KeyText, "viron");
    CloseFile(file);
}

TEST_F(FileLayerTest, ScrambledFileReadsAlikeWithAnyBufferSizeAndFromAnySeekOffset) {
    std::string data;
    // The letters repeat every 26 bytes, because 7 and 26 share no factor. As 1024 leaves 10 when
    // divided by 26, data displaced by a whole buffer would not compare equal by chance.
    for (int i = 0; i < 10000; ++i) data += char('a' + (i * 7) % 26);
    ASSERT_EQ(writeThrough("data.txt", kModeScrambledReplace, data, 1024), 1);
    // The file was written with a buffer of 1024. Reading it with 777 shows that the key follows
    // the offset in the file and not the place in the buffer.
    for (uint32_t bufferSize : {1024u, 2048u, 4096u, 777u}) {
        SCOPED_TRACE(bufferSize);
        EXPECT_EQ(readThrough("data.txt", kModeScrambledRead, bufferSize), data);
        FileHandle* file = OpenFile("data.txt", kModeScrambledRead, bufferSize);
        ASSERT_NE(file, nullptr);
        // Twenty bytes from 1023 cross the edge of a 1024-byte buffer. At 9990 only ten bytes are
        // left, and both the read and substr stop there.
        for (uint32_t offset : {0u, 1u, 1023u, 1024u, 5000u, 9990u}) {
            char piece[20];
            ASSERT_EQ(SeekFile(file, offset), 1);
            uint32_t count = ReadFile(file, piece, sizeof piece);
            EXPECT_EQ(std::string(piece, count), data.substr(offset, sizeof piece)) << offset;
        }
        CloseFile(file);
    }
}

TEST_F(FileLayerTest, LineModesGiveOneLinePerCallInPiecesOfTheRoomLessOne) {
    const std::string text = "one\r\ntwo\n\nthree\rfour\r\n\r\nabcdefgh\r\nlast";
    struct Expect {
        uint32_t room;
        std::vector<std::string> lines;
    };
    // CR LF, a lone LF and a lone CR each end one line, so "\n\n" gives one empty line. With room
    // for 4, three characters and the closing zero fit: "three" comes as "thr" and "ee", while
    // "one" fills the room exactly and is not followed by an empty piece.
    const Expect expectations[] = {
        {100, {"one", "two", "", "three", "four", "", "abcdefgh", "last"}},
        {4, {"one", "two", "", "thr", "ee", "fou", "r", "", "abc", "def", "gh", "las", "t"}},
    };
    for (int mode : {kModeReadLines, kModeScrambledReadLines}) {
        bool scrambled = mode == kModeScrambledReadLines;
        // Both of these write modes store the mixed line ends untouched, which a text-mode append
        // would not.
        ASSERT_EQ(writeThrough("lines.txt", scrambled ? kModeScrambledWrite : kModeWrite, text), 1);
        for (const Expect& e : expectations) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " room " + std::to_string(e.room));
            FileHandle* file = OpenFile("lines.txt", mode, 8);  // a tiny buffer refills mid-line
            ASSERT_NE(file, nullptr);
            std::vector<std::string> lines;
            char line[100];
            while (uint32_t placed = ReadFile(file, line, e.room)) {
                // The count includes the closing zero, so an empty line yields 1 and only the end
                // of the file yields 0.
                EXPECT_EQ(placed, std::strlen(line) + 1);
                lines.push_back(line);
            }
            // The call that finds the end also empties the target, so no text of the last line
            // remains at its start.
            EXPECT_EQ(line[0], 0);
            EXPECT_EQ(lines, e.lines);
            CloseFile(file);
        }
    }
}

TEST_F(FileLayerTest, ReadsAndWritesOutsideTheirModesDoNothing) {
    writeFile("abc.txt", "old");
    FileHandle* reader = OpenFile("abc.txt", kModeRead, 1024);
    ASSERT_NE(reader, nullptr);
    // A write on a reading handle is dropped without spoiling the close, which still yields 1.
    WriteFile(reader, "new", 3);
    EXPECT_EQ(CloseFileChecked(reader), 1);
    EXPECT_EQ(readFile("abc.txt"), "old");

    FileHandle* writer = OpenFile("abc.txt", kModeWrite, 1024);
    ASSERT_NE(writer, nullptr);
    char target[10] = "x";
    // A refused read still puts a zero at the start of the target, so the caller does not go on
    // with old text.
    EXPECT_EQ(ReadFile(writer, target, sizeof target), 0u);
    EXPECT_EQ(target[0], 0);
    EXPECT_EQ(SeekFile(writer, 0), 0);
    WriteFile(writer, nullptr, 5);
    CloseFile(writer);
    // The open in write mode already emptied the file, and the write from a null pointer added
    // nothing.
    EXPECT_EQ(readFile("abc.txt"), "");

    EXPECT_EQ(OpenFile(nullptr, kModeRead, 1024), nullptr);
    // The file exists, so these two opens fail on the mode number alone.
    EXPECT_EQ(OpenFile("abc.txt", 0, 1024), nullptr);
    EXPECT_EQ(OpenFile("abc.txt", 15, 1024), nullptr);
    EXPECT_EQ(ReadFile(nullptr, target, 10), 0u);
    EXPECT_EQ(CloseFile(nullptr), nullptr);
    EXPECT_EQ(CloseFileChecked(nullptr), 0);
}

TEST_F(FileLayerTest, AFullBufferIsWrittenAtOnce) {
    FileHandle* file = OpenFile("abc.txt", kModeWrite, 1024);
    ASSERT_NE(file, nullptr);
    std::string block(2500, 'x');
    // The first 1023 bytes stay in the buffer, and one more fills it and sends 1024 to disk.
    // Adding 2500 makes 3524 in all: three full buffers, 3072 bytes, are written, and the
    // remaining 452 wait for the close.
    WriteFile(file, block.data(), 1023);
    EXPECT_EQ(FileSize("abc.txt"), 0);
    WriteFile(file, block.data(), 1);
    EXPECT_EQ(FileSize("abc.txt"), 1024);
    WriteFile(file, block.data(), 2500);
    EXPECT_EQ(FileSize("abc.txt"), 3072);
    EXPECT_EQ(CloseFileChecked(file), 1);
    EXPECT_EQ(FileSize("abc.txt"), 3524);
}

TEST_F(FileLayerTest, FailedOpenIsLoggedWithTheNameItTried) {
    EXPECT_EQ(OpenFile("nowhere\\abc.txt", kModeReplace, 1024), nullptr);
    EXPECT_EQ(OpenFile("missing.txt", kModeRead, 1024), nullptr);
    // Replace opens its temporary first, so the log names abc.ERR, while a failed read names the
    // file asked for. The doubled CR comes from the log's text mode.
    EXPECT_EQ(readFile("log.txt"),
              "You can't open file nowhere\\abc.ERR\r\r\n"
              "You can't open file missing.txt\r\r\n");
}

// A reader takes regular files only, and never waits: a FIFO would block it for ever, a
// device or a directory is no file of the program's.
TEST_F(FileLayerTest, ReadModesRefuseWhatIsNoRegularFileWithoutWaiting) {
    std::filesystem::create_directory("dir");
    test::FifoRelease fifo(m_dir + "/fifo");
    // /dev/null would open and read without any wait, so its refusal shows that the kind of file
    // decides, not only whether it blocks.
    const char* names[] = {"fifo", "dir", "/dev/null"};
    const int modes[] = {kModeRead, kModeReadLines, kModeScrambledRead, kModeScrambledReadLines};
    for (const char* name : names)
        for (int mode : modes) {
            EXPECT_EQ(OpenFile(name, mode, 1024), nullptr) << name << " mode " << mode;
            EXPECT_EQ(OpenNativeFile(name, mode, 1024), nullptr) << name << " mode " << mode;
        }
    // Something stands at the name, so it is a file that cannot be read, not a missing one.
    std::string text = "unchanged";
    EXPECT_EQ(ReadWholeText("fifo", kModeRead, text), 0);
    EXPECT_EQ(ReadWholeText("dir", kModeRead, text), 0);
    EXPECT_EQ(ReadWholeText("nothing-here", kModeRead, text), -1);
    EXPECT_FALSE(fifo.readerWaited());
    EXPECT_NE(readFile("log.txt").find("You can't open file fifo"), std::string::npos);
}

TEST_F(FileLayerTest, FileSizeAndReadWholeFile) {
    writeFile("five.txt", "12345");
    std::filesystem::create_directory("dir");
    EXPECT_EQ(FileSize("five.txt"), 5);
    EXPECT_EQ(FileSize("dir"), -1);
    EXPECT_EQ(FileSize("missing"), -1);
    EXPECT_EQ(FileSize(nullptr), -1);

    struct Case {
        const char* name;
        uint32_t size;
        int result;
    };
    // The size is the number of bytes wanted: 3 of the 5 may be asked for, but 6 is more than the
    // file has and gives 0, as does a size of zero.
    const Case cases[] = {
        {"five.txt", 5, 1}, {"five.txt", 3, 1}, {"five.txt", 6, 0}, {"five.txt", 0, 0},
        {"five.txt", 64001, 0}, {"missing", 5, 0},
    };
    std::vector<char> target(64001);
    for (const Case& c : cases) {
        EXPECT_EQ(ReadWholeFile(c.name, target.data(), c.size), c.result) << c.name << " " << c.size;
        if (c.result) {
            EXPECT_EQ(std::string(target.data(), c.size), std::string("12345").substr(0, c.size));
        }
    }
    // 64,000 bytes is the largest accepted.
    writeFile("big", std::string(64000, 'b'));
    EXPECT_EQ(ReadWholeFile("big", target.data(), 64000), 1);
}

TEST_F(FileLayerTest, UniqueNamesAreFreshNamesOfEightCharacters) {
    std::filesystem::create_directory("error");
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        char name[512];
        // The name is built with a backslash after the directory, whereas the file is created
        // below through a forward slash.
        ASSERT_EQ(UniqueName("error", name, sizeof name, ".txt"), 1);
        std::string text = name;
        ASSERT_EQ(text.size(), std::string("error\\12345678.txt").size()) << text;
        EXPECT_EQ(text.substr(0, 6), "error\\");
        // The search starts after the six characters of "error\\", so eight valid ones put the
        // first other character, the point, at 14.
        EXPECT_EQ(text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz", 6), 14u) << text;
        EXPECT_TRUE(names.insert(text).second) << text;
        // The name is taken on disk as well, so later draws meet a directory that fills up.
        writeFile("error/" + text.substr(6), "");
    }
    char name[512];
    // A directory that already ends in a backslash gets no second one, and an empty directory
    // gives the bare eight characters.
    ASSERT_EQ(UniqueName("error\\", name), 1);
    EXPECT_EQ(std::string(name).find("error\\\\"), std::string::npos);
    ASSERT_EQ(UniqueName("", name), 1);
    EXPECT_EQ(std::strlen(name), 8u);
    char small[10];
    // Six characters of directory, eight of name and the closing zero need 15 bytes, so a target
    // of 10 is refused.
    EXPECT_EQ(UniqueName("error", small, sizeof small), 0);
}

// Each station is a process of its own: one started (or forked) beside another must not
// draw the other's names.
TEST_F(FileLayerTest, ProcessesStartedTogetherDrawDifferentNames) {
    char first[512];
    ASSERT_EQ(UniqueName("", first), 1);  // this process has drawn before its children start
    std::vector<std::string> drawn;
    for (int i = 0; i < 2; ++i) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // A child starts with a copy of this process's memory. If names came from a copied state
        // alone, both children and the parent's next draw would yield the same one.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            char name[512] = "";
            // _exit ends the child without running the exit handlers or flushing the stdio buffers
            // it inherited from the test program.
            if (!UniqueName("", name)) _exit(1);
            ssize_t written = write(fds[1], name, std::strlen(name));
            _exit(written > 0 ? 0 : 1);
        }
        // The parent must drop its own write end before reading; otherwise a child that ends
        // without writing would leave the read waiting for ever.
        close(fds[1]);
        char name[64];
        ssize_t count = read(fds[0], name, sizeof name);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(status, 0);
        drawn.emplace_back(name, count > 0 ? size_t(count) : 0);
    }
    char next[512];
    ASSERT_EQ(UniqueName("", next), 1);
    EXPECT_EQ(drawn[0].size(), 8u);
    EXPECT_NE(drawn[0], drawn[1]);
    EXPECT_NE(drawn[0], next);
    EXPECT_NE(drawn[1], next);
}

TEST_F(FileLayerTest, LocksAreExclusiveAndHoldTheirText) {
    EXPECT_EQ(CreateLock("viesti\\asiakas", "lukko"), 0);  // no such directory
    std::filesystem::create_directory("viesti");
    // The lock is a file named by adding .lck, and the given text becomes its whole contents.
    EXPECT_EQ(CreateLock("viesti\\asiakas", "vastaanottaja"), 1);
    EXPECT_EQ(readFile("viesti/asiakas.lck"), "vastaanottaja");
    EXPECT_EQ(LockExists("viesti\\asiakas"), 1);
    // A second attempt fails and must leave the holder's text in place, not its own.
    EXPECT_EQ(CreateLock("viesti\\asiakas", "lukko"), 0);
    EXPECT_EQ(readFile("viesti/asiakas.lck"), "vastaanottaja");
    EXPECT_EQ(RemoveLock("viesti\\asiakas"), 1);
    EXPECT_EQ(LockExists("viesti\\asiakas"), 0);
    // Removing a lock that is no longer there yields 0, so a caller can tell whether it was the
    // one that removed it.
    EXPECT_EQ(RemoveLock("viesti\\asiakas"), 0);
    EXPECT_EQ(CreateLock("viesti\\asiakas", "lukko"), 1);
    // A lock another station wrote in capitals is the same lock.
    writeFile("viesti/RYHMA.LCK", "x");
    EXPECT_EQ(CreateLock("viesti\\ryhma", "lukko"), 0);
    EXPECT_EQ(RemoveLock("viesti\\ryhma"), 1);
    EXPECT_FALSE(exists("viesti/RYHMA.LCK"));
    // Taking a held lock is the normal case, not an error.
    EXPECT_EQ(readFile("log.txt"), "");
}

TEST_F(FileLayerTest, NewFilesFollowTheUmask) {
    mode_t old = umask(027);
    ASSERT_EQ(writeThrough("abc.txt", kModeReplace, "x"), 1);
    ASSERT_EQ(CreateLock("abc", "x"), 1);
    umask(old);
    struct stat info;
    ASSERT_EQ(stat("abc.txt", &info), 0);
    // The mask 027 clears write for the group and everything for others, so read and write for all
    // comes out as 0640.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    ASSERT_EQ(stat("abc.lck", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace taskora
