#include "messaging/backup_bundle.h"

#include "core/latin1.h"
#include "tests/support/work_dir_test.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace taskora {
namespace {

using BundleTest = testing::WorkDirTest;

std::string record(const std::string& name, const std::string& data) {
    return testing::BundleRecordBytes(name, data);
}

TEST(BundleNameTest, SevenBase36Digits) {
    struct Case {
        uint64_t time;
        const char* name;
    } cases[] = {
        {0, "b0000000"},
        {35, "b000000z"},
        {36, "b0000010"},
        {1700000000, "b0s44we8"},
        {78364164095ull, "bzzzzzzz"},  // 36^7 - 1
    };
    for (const Case& c : cases) EXPECT_EQ(BundleName(c.time), c.name) << c.time;
}

TEST_F(BundleTest, FiveByteAndEmptyFileGiveTheDocumentedBytes) {
    makeDir("asiakas");
    makeDir("backup");
    writeFile("asiakas/a.txt", "12345");
    writeFile("asiakas/b", "");
    std::string bundlePath;
    ASSERT_EQ(BundleDirectory("asiakas", "backup", &bundlePath), 1);

    std::vector<std::string> made = names("backup");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].size(), 8u);
    EXPECT_EQ(made[0][0], 'b');
    EXPECT_EQ(bundlePath, "backup\\" + made[0]);

    std::string a = record("a.txt", "12345"), b = record("b", "");
    ASSERT_EQ(a.substr(0, 10), std::string("\x10\x00\x01\x00\x05\x00\x00\x00\x06\x00", 10));
    ASSERT_EQ(b.substr(0, 10), std::string("\x0c\x00\x01\x00\x00\x00\x00\x00\x02\x00", 10));
    std::string bytes = readFile("backup/" + made[0]);
    EXPECT_TRUE(bytes == a + b || bytes == b + a) << "bundle of " << bytes.size() << " bytes";
}

TEST_F(BundleTest, RecordsReadBackByteForByte) {
    makeDir("data");
    makeDir("backup");
    std::string all;
    for (int i = 0; i < 256 * 20; ++i) all.push_back(char(i & 0xFF));
    struct File {
        std::string latin1Name;
        std::string bytes;
    } files[] = {{"all", all}, {L1("käyttäjät.txt"), "rivi\r\n"}, {"empty", ""}, {"piece", std::string(2048, 'x')}};
    for (const File& f : files) writeFile("data/" + ToUtf8(f.latin1Name), f.bytes);
    writeFile("data/half.ERR", "being written");
    ASSERT_EQ(BundleDirectory("data", "backup"), 1);

    std::string bytes = readFile("backup/" + names("backup").at(0));
    uint64_t stoppedAt = 0;
    std::string problem = "unset";
    std::vector<BundleRecord> records = ReadBundleRecords(bytes, &stoppedAt, &problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(stoppedAt, bytes.size());
    ASSERT_EQ(records.size(), std::size(files));  // the temporary is not bundled
    for (const File& f : files) {
        auto found = std::find_if(records.begin(), records.end(),
                                  [&](const BundleRecord& r) { return r.name == f.latin1Name; });
        ASSERT_NE(found, records.end()) << f.latin1Name;
        EXPECT_EQ(bytes.substr(found->offset, found->size), f.bytes) << f.latin1Name;
    }
}

TEST_F(BundleTest, BundleOfATakenSecondGetsTheNextFreeName) {
    makeDir("asiakas");
    makeDir("backup");
    writeFile("asiakas/x", "new");
    uint64_t now = uint64_t(std::time(nullptr));
    for (uint64_t t = now; t < now + 3; ++t) writeFile("backup/" + BundleName(t), "earlier backup");
    std::string bundlePath;
    ASSERT_EQ(BundleDirectory("asiakas", "backup", &bundlePath), 1);
    for (uint64_t t = now; t < now + 3; ++t) EXPECT_EQ(readFile("backup/" + BundleName(t)), "earlier backup");
    EXPECT_EQ(names("backup").size(), 4u);
    std::string file = bundlePath.substr(7);  // after "backup\\"
    EXPECT_EQ(readFile("backup/" + file), record("x", "new"));
    EXPECT_FALSE(exists("backup/" + file + ".lck"));
}

// A file that changes size between the size read and the copy keeps its recorded size, so
// the records after it stay where their headers say.
std::string g_changing;
void changeFile(const char* path) {
    std::string p = path;
    if (p.size() >= g_changing.size() && p.compare(p.size() - g_changing.size(), g_changing.size(), g_changing) == 0)
        std::filesystem::resize_file(std::filesystem::current_path() / "data" / g_changing, g_changing == "shrinks" ? 3 : 5000);
}

TEST_F(BundleTest, FileChangingSizeDuringCopyKeepsRecordsInStep) {
    struct Case {
        const char* name;
        std::string expectedData;
        bool logged;
    } cases[] = {
        {"shrinks", std::string("abc") + std::string(7, '\0'), true},
        {"grows", "abcdefghij", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path("data"));
        std::filesystem::remove_all(path("backup"));
        makeDir("data");
        makeDir("backup");
        writeFile(std::string("data/") + c.name, "abcdefghij");
        writeFile("data/other", "tail");
        g_changing = c.name;
        SetBundleFileHook(&changeFile);
        ASSERT_EQ(BundleDirectory("data", "backup"), 1);
        SetBundleFileHook(nullptr);
        std::string bytes = readFile("backup/" + names("backup").at(0));
        uint64_t stoppedAt = 0;
        std::string problem;
        std::vector<BundleRecord> records = ReadBundleRecords(bytes, &stoppedAt, &problem);
        EXPECT_EQ(problem, "");
        ASSERT_EQ(records.size(), 2u);
        for (const BundleRecord& r : records) {
            std::string data = bytes.substr(r.offset, r.size);
            EXPECT_EQ(data, r.name == "other" ? std::string("tail") : c.expectedData);
        }
        EXPECT_EQ(log().find(c.name) != std::string::npos, c.logged) << log();
    }
}

// The first file bundled takes every other file away before their sizes are read, as a
// user tidying the directory would: they are left out, and the bundle stays whole.
void removeTheOthers(const char* path) {
    std::string kept = std::string(path).substr(std::string(path).rfind('\\') + 1);
    for (const auto& entry : std::filesystem::directory_iterator("data"))
        if (entry.path().filename() != kept) std::filesystem::remove(entry.path());
}

TEST_F(BundleTest, FilesThatVanishBeforeTheirSizeIsReadAreLeftOut) {
    makeDir("data");
    makeDir("backup");
    for (const char* name : {"one", "two", "three"}) writeFile(std::string("data/") + name, std::string(name) + "!");
    SetBundleFileHook(&removeTheOthers);
    int made = BundleDirectory("data", "backup");
    SetBundleFileHook(nullptr);
    ASSERT_EQ(made, 1);
    std::vector<std::string> left = names("data");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(readFile("backup/" + names("backup").at(0)), record(left[0], left[0] + "!"));
}

TEST(BundleReadTest, DamagedBundleYieldsWholeRecordsAndWhereItStopped) {
    std::string first = record("one", "11111"), second = record("two", "2222222");
    std::string whole = first + second;
    struct Case {
        const char* what;
        std::string bytes;
        size_t records;
        uint64_t stoppedAt;
        bool whole = false;
    } cases[] = {
        {"whole", whole, 2, whole.size(), true},
        {"empty", "", 0, 0, true},
        {"cut in second header", whole.substr(0, first.size() + 5), 1, first.size()},
        {"cut in second name", whole.substr(0, first.size() + 12), 1, first.size()},
        {"cut in second data", whole.substr(0, whole.size() - 1), 1, first.size()},
        {"wrong kind", first + std::string("\x0e\x00\x02\x00", 4) + second.substr(4), 1, first.size()},
        {"lengths disagree", std::string("\x20\x00", 2) + whole.substr(2), 0, 0},
        {"name not terminated", first.substr(0, 13) + "X" + first.substr(14) + second, 0, 0},
    };
    for (const Case& c : cases) {
        uint64_t stoppedAt = 99;
        std::string problem;
        std::vector<BundleRecord> records = ReadBundleRecords(c.bytes, &stoppedAt, &problem);
        EXPECT_EQ(records.size(), c.records) << c.what;
        EXPECT_EQ(stoppedAt, c.stoppedAt) << c.what;
        EXPECT_EQ(problem.empty(), c.whole) << c.what;
        if (!records.empty()) {
            EXPECT_EQ(c.bytes.substr(records[0].offset, records[0].size), "11111") << c.what;
        }
    }
}

TEST(BundleReadTest, OnlyPlainNamesMayBeRestored) {
    struct Case {
        std::string name;
        int safe;
    } cases[] = {
        {"a.txt", 1}, {L1("käyttäjät.txt"), 1}, {"", 0},     {".", 0},          {"..", 0},
        {"../x", 0},  {"a/b", 0},                {"a\\b", 0}, {"c:x", 0},        {"x..y", 0},
        {"tab\tx", 0}, {".hidden", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeBundleName(c.name), c.safe) << c.name;
}

TEST_F(BundleTest, MissingDirectoriesWriteNothing) {
    makeDir("asiakas");
    writeFile("asiakas/x", "data");
    EXPECT_EQ(BundleDirectory("asiakas", "backup"), 0);
    EXPECT_FALSE(exists("backup"));
    makeDir("backup");
    EXPECT_EQ(BundleDirectory("myyntitilaus", "backup"), 0);
    EXPECT_EQ(names("backup"), std::vector<std::string>{});
    makeDir("myyntitilaus");  // an empty directory is an empty bundle
    EXPECT_EQ(BundleDirectory("myyntitilaus", "backup"), 1);
    ASSERT_EQ(names("backup").size(), 1u);
    EXPECT_EQ(readFile("backup/" + names("backup")[0]), "");
}

}  // namespace
}  // namespace taskora
