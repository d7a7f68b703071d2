// taskora-tool bundle on bundles the program wrote.
#include "core/latin1.h"
#include "messaging/backup_bundle.h"
#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/work_dir_test.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace taskora {
namespace {

using test::ReadBytes;
using test::RunTool;
using test::ToolRun;

// Each test in a scratch directory of its own, running the tool of this build.
class BundleToolTest : public test::ToolTest {
protected:
    // Makes the parent directories first, so a test can write "asiakas/a.txt" without creating
    // asiakas itself.
    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        writeFile(relative, bytes);
    }
};

// The bytes of one record. A bundle is such records laid end to end, so the tests build one with +
// and find a record's offset by adding up sizes.
std::string record(const std::string& name, const std::string& data) {
    return testing::BundleRecordBytes(name, data);
}



TEST_F(BundleToolTest, ListsAndRestoresEveryFileByteForByte) {
    std::string binary;
    // The low byte of i * 7 runs through all 256 values, because 7 is odd. The data therefore
    // holds zeros, line ends and high bytes, which any text handling on the way would change.
    for (int i = 0; i < 5000; ++i) binary.push_back(char(i * 7));
    // The record holds the name in Latin-1, one byte for each "ä"; the list and the restored
    // file's name below are expected in UTF-8, with the two bytes c3 a4.
    std::string latin = L1("käyttäjät.txt");
    write("b", record("a.txt", "12345") + record("empty", "") + record("data.bin", binary) + record(latin, "rivi"));

    ToolRun listed = RunTool({"bundle", "list", path("b")});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "a.txt\t5\nempty\t0\ndata.bin\t5000\nk\xc3\xa4ytt\xc3\xa4j\xc3\xa4t.txt\t4\n");

    ToolRun extracted = RunTool({"bundle", "extract", path("b"), path("out")});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(ReadBytes(path("out/a.txt")), "12345");
    EXPECT_EQ(ReadBytes(path("out/empty")), "");
    // An empty record must still make a file, so its existence is checked apart from its content.
    EXPECT_TRUE(std::filesystem::exists(path("out/empty")));
    EXPECT_EQ(ReadBytes(path("out/data.bin")), binary);
    EXPECT_EQ(ReadBytes(path("out/k\xc3\xa4ytt\xc3\xa4j\xc3\xa4t.txt")), "rivi");
}

TEST_F(BundleToolTest, BackupOfADirectoryRestoresIt) {
    std::string binary;
    // A period of 251 does not divide any power of two, so a block lost, doubled or swapped in
    // copying would shift the pattern and show up in the comparison.
    for (int i = 0; i < 9000; ++i) binary.push_back(char(i % 251));
    write("asiakas/a.txt", "12345");
    write("asiakas/b", "");
    write("asiakas/big", binary);
    write("asiakas/k\xc3\xa4ytt\xc3\xa4j\xc3\xa4", "nimi");
    std::filesystem::create_directory(path("backup"));
    std::string bundle;
    int made = BundleDirectory("asiakas", "backup", &bundle);  // in the working directory, the scratch one
    ASSERT_EQ(made, 1);
    // The bundle's name may come back with backslashes, but the tool takes native paths, where a
    // backslash is an ordinary character.
    std::replace(bundle.begin(), bundle.end(), '\\', '/');

    ToolRun extracted = RunTool({"bundle", "extract", path(bundle), path("restored")});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    for (const char* name : {"a.txt", "b", "big", "k\xc3\xa4ytt\xc3\xa4j\xc3\xa4"})
        EXPECT_EQ(ReadBytes(path(std::string("restored/") + name)), ReadBytes(path(std::string("asiakas/") + name))) << name;
    // Counting the entries shows that nothing besides the four files was left in the target, which
    // comparing them by name would miss.
    int restored = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path("restored"))) ++restored;
    EXPECT_EQ(restored, 4);
}

TEST_F(BundleToolTest, NeverOverwritesUnlessAskedAndRefusesPaths) {
    // Four outcomes in one bundle: a name already in the target, a path upwards, a name with a
    // backslash, and a plain new name that must be restored in spite of the others.
    write("b", record("keep", "new") + record("../escape", "x") + record("sub\\x", "y") + record("ok", "fine"));
    write("out/keep", "old");
    ToolRun refused = RunTool({"bundle", "extract", path("b"), path("out")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(ReadBytes(path("out/keep")), "old");
    EXPECT_EQ(ReadBytes(path("out/ok")), "fine");
    // From out, "../escape" would land in the scratch directory itself, so that is where the test
    // looks.
    EXPECT_FALSE(std::filesystem::exists(path("escape")));
    EXPECT_NE(refused.err.find("exists"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("../escape"), std::string::npos) << refused.err;

    ToolRun overwritten = RunTool({"bundle", "extract", "--overwrite", path("b"), path("out")});
    EXPECT_EQ(overwritten.status, 1);  // the unsafe names are still refused
    EXPECT_EQ(ReadBytes(path("out/keep")), "new");
    // rfind with position 0 matches only at the start, so this tests for names that begin with
    // ".bundle".
    for (const auto& entry : std::filesystem::directory_iterator(path("out")))
        EXPECT_EQ(entry.path().filename().string().rfind(".bundle", 0), std::string::npos) << "temporary left";
}

TEST_F(BundleToolTest, DamagedBundleRestoresWhatIsWholeAndSaysWhere) {
    std::string first = record("one", "11111");
    std::string whole = first + record("two", "2222222");
    // Three bytes are cut from the end, so the second record announces 7 bytes of data and has
    // only 4.
    write("b", whole.substr(0, whole.size() - 3));
    ToolRun listed = RunTool({"bundle", "list", path("b")});
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out, "one\t5\n");
    // The reported offset is where the damaged record begins, not where the bytes run out: here
    // the length of the first record.
    EXPECT_NE(listed.err.find("offset " + std::to_string(first.size())), std::string::npos) << listed.err;

    ToolRun extracted = RunTool({"bundle", "extract", path("b"), path("out")});
    EXPECT_EQ(extracted.status, 1);
    EXPECT_EQ(ReadBytes(path("out/one")), "11111");
    // The 4 bytes that are there must not appear as a shortened file.
    EXPECT_FALSE(std::filesystem::exists(path("out/two")));
    EXPECT_NE(extracted.err.find("offset " + std::to_string(first.size())), std::string::npos) << extracted.err;
}

TEST_F(BundleToolTest, WrongUsageAndMissingFiles) {
    // Status 2 stands for a command line that cannot be used (no verb, too few arguments, an
    // unknown option), status 1 for a correct one whose bundle cannot be read.
    struct Case {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"bundle"}, 2},
        {{"bundle", "list"}, 2},
        {{"bundle", "extract", "x"}, 2},
        {{"bundle", "extract", "--force", "a", "b"}, 2},
        {{"bundle", "list", path("missing")}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(RunTool(c.arguments).status, c.status) << c.arguments.back();
}

// The peak memory (kilobytes) of one run of the tool, with its exit status.
long peakKilobytes(const std::vector<std::string>& args, int& status) {
    const pid_t child = test::StartTool(args);
    // Stays -1 when the tool does not start or is ended by a signal. The 0 returned for a failed
    // start would pass any upper limit, so callers must check the status as well.
    status = -1;
    if (child < 0) return 0;
    int raw = 0;
    struct rusage usage {};
    ::wait4(child, &raw, 0, &usage);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // wait4 reports on this child alone, so neither the test program nor earlier runs of the tool
    // count. Linux gives the figure in kilobytes.
    return usage.ru_maxrss;
}

// A bundle of any size is walked where it lies: a gigabyte record is listed, and passed
// over on restore, without the bundle ever being held in memory.
TEST_F(BundleToolTest, ALargeBundleIsReadRecordByRecord) {
    const uint64_t big = uint64_t(1) << 30;
    std::string head = record("../iso", "");
    // Bytes 4 to 7 are the data size, lowest byte first: 0x40 in the top one gives 0x40000000 =
    // 1,073,741,824, the same as big.
    head[4] = 0, head[5] = 0, head[6] = 0, head[7] = 0x40;  // size 1 GiB, its bytes left sparse
    write("b", head);
    // Lengthening the file leaves a hole that reads as zeros, so the gigabyte takes next to no
    // disk space.
    std::filesystem::resize_file(path("b"), head.size() + big);
    {
        std::ofstream tail(path("b"), std::ios::binary | std::ios::app);
        // Appended right after the hole, where the size in the first record says the next one
        // begins. Finding it proves that the walk stepped over the whole gigabyte.
        tail << record("pieni", "x");
    }
    int status = -1;
    long listed = peakKilobytes({"bundle", "list", path("b")}, status);
    EXPECT_EQ(status, 0);
    // The limit is 307,200 kilobytes, under a third of the 1,048,576 that the big record alone
    // would take in memory.
    EXPECT_LT(listed, 300 * 1024) << "kilobytes";
    ToolRun shown = RunTool({"bundle", "list", path("b")});
    EXPECT_EQ(shown.out, "../iso\t" + std::to_string(big) + "\npieni\t1\n");

    long restored = peakKilobytes({"bundle", "extract", path("b"), path("out")}, status);
    EXPECT_EQ(status, 1);  // the unsafe name is refused
    EXPECT_LT(restored, 300 * 1024) << "kilobytes";
    EXPECT_EQ(ReadBytes(path("out/pieni")), "x");
}

TEST_F(BundleToolTest, ADirectoryOrAFifoIsNoBundle) {
    std::filesystem::create_directories(path("hakemisto"));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here: a tool
    // that simply opened it would hang instead of failing.
    ASSERT_EQ(::mkfifo(path("putki").c_str(), 0600), 0);
    for (const char* name : {"hakemisto", "putki"})
        for (const char* verb : {"list", "extract"}) {
            SCOPED_TRACE(std::string(verb) + " " + name);
            std::vector<std::string> args = {"bundle", verb, path(name)};
            // Without a target the command line itself would be wrong, and the status would be 2
            // instead of the 1 expected below.
            if (std::string(verb) == "extract") args.push_back(path("out"));
            ToolRun run = RunTool(args);
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("cannot read bundle"), std::string::npos) << run.err;
        }
}

// Restore goes on after a damaged record and restores every whole one around it; a record
// whose size does not agree with where the next begins is reported, not restored.
TEST_F(BundleToolTest, DamagedRecordsAreReportedAndEveryWholeOneIsRestored) {
    std::string bytes;
    std::vector<size_t> at;
    for (int i = 1; i <= 10; ++i) {
        at.push_back(bytes.size());
        // Every record differs in size and letter (f1 is 101 times "b", f10 is 110 times "k"), so
        // data restored under the wrong name or shifted by a byte cannot compare equal.
        bytes += record("f" + std::to_string(i), std::string(size_t(100 + i), char('a' + i)));
    }
    // Byte 2 of a record is its kind and byte 4 the lowest byte of its size. Record 5 holds 105
    // bytes: with 106 it would end one byte inside record 6, with 104 one byte before it.
    struct Case {
        const char* what;
        size_t offset;
        char value;
        int lost;
    } cases[] = {
        {"kind of record 6 flipped", at[5] + 2, 9, 6},
        {"size of record 5 one too large", at[4] + 4, char(105 + 1), 5},
        {"size of record 5 one too small", at[4] + 4, char(105 - 1), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = bytes;
        damaged[c.offset] = c.value;
        write("b", damaged);
        // Files left by the previous case would be refused as existing, and would hide that a
        // record was not restored.
        std::filesystem::remove_all(path("out"));
        ToolRun extracted = RunTool({"bundle", "extract", path("b"), path("out")});
        EXPECT_EQ(extracted.status, 1);
        EXPECT_NE(extracted.out.find("9 files restored"), std::string::npos) << extracted.out;
        // lost counts records from 1, while at counts from 0.
        std::string lost = "offset " + std::to_string(at[size_t(c.lost - 1)]);
        EXPECT_NE(extracted.err.find(lost), std::string::npos) << extracted.err;
        for (int i = 1; i <= 10; ++i) {
            std::string file = path("out/f" + std::to_string(i));
            if (i == c.lost) EXPECT_FALSE(std::filesystem::exists(file));
            else EXPECT_EQ(ReadBytes(file), std::string(size_t(100 + i), char('a' + i))) << file;
        }
        ToolRun listed = RunTool({"bundle", "list", path("b")});
        EXPECT_EQ(listed.status, 1);
        // The list has one line for each whole record, so nine lines mean that just the damaged
        // one is missing.
        EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 9) << listed.out;
        EXPECT_NE(listed.err.find(lost), std::string::npos) << listed.err;
    }
}

// Names holding ".." inside them are plain names and restore; control characters in a name
// are shown escaped, so that a crafted name cannot forge a line of the list.
TEST_F(BundleToolTest, NamesRestoreAndListAsTheyAre) {
    write("b", record("report..txt", "r") + record("v1..2", "v") + record("x\t99\nforged", "f") + record("..", "p"));
    ToolRun listed = RunTool({"bundle", "list", path("b")});
    // Listing only shows names and does not judge them: even ".." is listed with status 0, and it
    // is extract that refuses it.
    EXPECT_EQ(listed.status, 0) << listed.err;
    // The tab becomes \x09 and the line feed \x0a, so "\x0999" is the escaped tab followed by the
    // name's own "99".
    EXPECT_EQ(listed.out, "report..txt\t1\nv1..2\t1\nx\\x0999\\x0aforged\t1\n..\t1\n");

    ToolRun extracted = RunTool({"bundle", "extract", path("b"), path("out")});
    // Two refused names make the status 1, although both names with inner dots were restored.
    EXPECT_EQ(extracted.status, 1);
    EXPECT_EQ(ReadBytes(path("out/report..txt")), "r");
    EXPECT_EQ(ReadBytes(path("out/v1..2")), "v");
    EXPECT_NE(extracted.err.find("refused record name \"x\\x0999\\x0aforged\""), std::string::npos) << extracted.err;
    EXPECT_NE(extracted.err.find("refused record name \"..\""), std::string::npos) << extracted.err;
}

}  // namespace
}  // namespace taskora
