/*
 * Packs directories into bundle files and reads bundles back, checking names, bytes and reported
 * damage. The directory tests make source files in a work directory, run BundleDirectory and
 * compare the file that appears in backup with records built by a helper, or with what
 * ReadBundleRecords finds in it. The reader tests work in memory: they spoil record bytes and
 * compare the names found and the offsets reported. Two tests alter the source files while
 * bundling runs, through a hook set before the call and cleared after it.
 */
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

// A name is 'b' and the time in base 36, digits before letters, padded with zeros to seven places:
// 35 is the single digit z, and 36 carries to 10.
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
    // The path comes back with a backslash, though the tests open the same file with a forward
    // slash.
    EXPECT_EQ(bundlePath, "backup\\" + made[0]);

    std::string a = record("a.txt", "12345"), b = record("b", "");
    // Ten header bytes, low byte first: 16 for header and name together (10 + 6), kind 1, data
    // size 5, and name length 6 counting its closing zero. The explicit length 10 is needed
    // because the literal holds zero bytes.
    ASSERT_EQ(a.substr(0, 10), std::string("\x10\x00\x01\x00\x05\x00\x00\x00\x06\x00", 10));
    ASSERT_EQ(b.substr(0, 10), std::string("\x0c\x00\x01\x00\x00\x00\x00\x00\x02\x00", 10));
    std::string bytes = readFile("backup/" + made[0]);
    // The order in which the directory lists its files is not fixed, so both orders are right.
    EXPECT_TRUE(bytes == a + b || bytes == b + a) << "bundle of " << bytes.size() << " bytes";
}

TEST_F(BundleTest, RecordsReadBackByteForByte) {
    makeDir("data");
    makeDir("backup");
    std::string all;
    // Every byte value twenty times, 5120 bytes in all, so that zeros and line ends must pass
    // through unchanged.
    for (int i = 0; i < 256 * 20; ++i) all.push_back(char(i & 0xFF));
    struct File {
        std::string latin1Name;
        std::string bytes;
    } files[] = {{"all", all}, {L1("käyttäjät.txt"), "rivi\r\n"}, {"empty", ""}, {"piece", std::string(2048, 'x')}};
    // Names are Latin-1 inside the bundle but UTF-8 on disk, hence the conversion here and the
    // plain comparison with latin1Name below.
    for (const File& f : files) writeFile("data/" + ToUtf8(f.latin1Name), f.bytes);
    writeFile("data/half.ERR", "being written");
    ASSERT_EQ(BundleDirectory("data", "backup"), 1);

    std::string bytes = readFile("backup/" + names("backup").at(0));
    std::vector<BundleDamage> damage;
    std::vector<BundleRecord> records = ReadBundleRecords(bytes, &damage);
    EXPECT_TRUE(damage.empty());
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
    // Bundle names count seconds, so three in a row are taken: the call still meets a taken name
    // if the clock moves on a second or two before it runs.
    for (uint64_t t = now; t < now + 3; ++t) writeFile("backup/" + BundleName(t), "earlier backup");
    std::string bundlePath;
    ASSERT_EQ(BundleDirectory("asiakas", "backup", &bundlePath), 1);
    for (uint64_t t = now; t < now + 3; ++t) EXPECT_EQ(readFile("backup/" + BundleName(t)), "earlier backup");
    // Three earlier files and the new one; a lock file left behind would make five.
    EXPECT_EQ(names("backup").size(), 4u);
    std::string file = bundlePath.substr(7);  // after "backup\\"
    EXPECT_EQ(readFile("backup/" + file), record("x", "new"));
    EXPECT_FALSE(exists("backup/" + file + ".lck"));
}

// A file that changes size between the size read and the copy keeps its recorded size, so
// the records after it stay where their headers say.
std::string g_changing;
// The hook is a plain function, so the file to change reaches it through g_changing. It acts only
// on a path that ends in that name, which leaves "other" alone; the length is compared first so
// that the subtraction cannot wrap.
void changeFile(const char* path) {
    std::string p = path;
    if (p.size() >= g_changing.size() && p.compare(p.size() - g_changing.size(), g_changing.size(), g_changing) == 0)
        std::filesystem::resize_file(std::filesystem::current_path() / "data" / g_changing, g_changing == "shrinks" ? 3 : 5000);
}

TEST_F(BundleTest, FileChangingSizeDuringCopyKeepsRecordsInStep) {
    // Both files start with ten bytes, and that size is already in the header when the hook runs.
    // Cut to 3, the file gives "abc" and seven zero bytes, and a log line; grown to 5000, it gives
    // its first ten bytes and nothing is logged.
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
        // Both directories are made afresh for each case, so that the first name in backup is this
        // case's bundle.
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
        std::vector<BundleDamage> damage;
        std::vector<BundleRecord> records = ReadBundleRecords(bytes, &damage);
        EXPECT_TRUE(damage.empty());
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
    // The name starts after the last backslash; with none, npos + 1 wraps to 0 and the whole path
    // is taken.
    std::string kept = std::string(path).substr(std::string(path).rfind('\\') + 1);
    for (const auto& entry : std::filesystem::directory_iterator("data"))
        if (entry.path().filename() != kept) std::filesystem::remove(entry.path());
}

TEST_F(BundleTest, FilesThatVanishBeforeTheirSizeIsReadAreLeftOut) {
    makeDir("data");
    makeDir("backup");
    for (const char* name : {"one", "two", "three"}) writeFile(std::string("data/") + name, std::string(name) + "!");
    SetBundleFileHook(&removeTheOthers);
    // The result is asserted only after the hook is cleared, because a failing ASSERT leaves the
    // test at once and the hook would stay set for later tests.
    int made = BundleDirectory("data", "backup");
    SetBundleFileHook(nullptr);
    ASSERT_EQ(made, 1);
    std::vector<std::string> left = names("data");
    ASSERT_EQ(left.size(), 1u);
    // Which file survives depends on the listing order, so the expected record is built from the
    // name that is left; each file holds its own name and "!".
    EXPECT_EQ(readFile("backup/" + names("backup").at(0)), record(left[0], left[0] + "!"));
}

// Every whole record is found around damage; the damage is reported with where it begins,
// and a record whose size does not agree with where the next record begins is not taken.
TEST(BundleReadTest, DamagedBundleYieldsEveryWholeRecordAndWhereTheDamageIs) {
    std::string first = record("one", "11111"), second = record("two", "2222222");
    std::string whole = first + second;
    std::vector<std::string> ten;
    // at[i] is where record i + 1 begins, so at[5] is the start of record 6 and at[10] the end of
    // the bytes.
    std::vector<size_t> at{0};
    std::string tenBytes;
    for (int i = 1; i <= 10; ++i) {
        // Record i holds 3 * i copies of one letter, f1 "bbb" and f10 thirty times 'k', so a wrong
        // offset or size shows in the data.
        ten.push_back(record("f" + std::to_string(i), std::string(size_t(i * 3), char('a' + i))));
        tenBytes += ten.back();
        at.push_back(tenBytes.size());
    }
    auto withByte = [](std::string bytes, size_t offset, char value) {
        bytes[offset] = value;
        return bytes;
    };
    std::vector<std::string> allTen;
    for (int i = 1; i <= 10; ++i) allTen.push_back("f" + std::to_string(i));
    // Counts from one, like the record names: allBut(6) drops "f6".
    auto allBut = [&allTen](int n) {
        std::vector<std::string> names = allTen;
        names.erase(names.begin() + (n - 1));
        return names;
    };
    // The cases spoil fields by their place in the record: +0 length of header and name, +2 kind,
    // +4 low byte of the data size, +8 length of the name. Offset 13 in the first record is the
    // zero after "one" (10 + 3). Record 5 has 15 bytes of data, so 16 and 14 both put its end
    // where no record begins. Junk after record 2 costs that record too, since nothing valid
    // follows at its stated end.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
        // One entry for each damaged stretch, not for each lost record: with the header of record
        // 3 overwritten, records 2 and 3 are both lost, but only at[1] is reported.
        std::vector<uint64_t> damageAt;
    } cases[] = {
        {"whole", whole, {"one", "two"}, {}},
        {"empty", "", {}, {}},
        {"cut in second header", whole.substr(0, first.size() + 5), {"one"}, {first.size()}},
        {"cut in second name", whole.substr(0, first.size() + 12), {"one"}, {first.size()}},
        {"cut in second data", whole.substr(0, whole.size() - 1), {"one"}, {first.size()}},
        {"wrong kind", first + std::string("\x0e\x00\x02\x00", 4) + second.substr(4), {"one"}, {first.size()}},
        {"lengths disagree", std::string("\x20\x00", 2) + whole.substr(2), {"two"}, {0}},
        {"name not terminated", first.substr(0, 13) + "X" + first.substr(14) + second, {"two"}, {0}},
        {"kind of record 6 of 10 flipped", withByte(tenBytes, at[5] + 2, 7), allBut(6), {at[5]}},
        {"size of record 5 one too large", withByte(tenBytes, at[4] + 4, char(5 * 3 + 1)), allBut(5), {at[4]}},
        {"size of record 5 one too small", withByte(tenBytes, at[4] + 4, char(5 * 3 - 1)), allBut(5), {at[4]}},
        {"size of the last record one too small", withByte(tenBytes, at[9] + 4, char(10 * 3 - 1)), allBut(10), {at[9]}},
        // Nothing tells where record 2 ends: it is not taken either.
        {"header of record 3 overwritten", withByte(withByte(tenBytes, at[2], 'x'), at[2] + 8, 'y'),
         {"f1", "f4", "f5", "f6", "f7", "f8", "f9", "f10"}, {at[1]}},
        {"cut in the header of record 10", tenBytes.substr(0, at[9] + 6), {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"}, {at[9]}},
        {"junk between records 2 and 3", tenBytes.substr(0, at[2]) + "junk!" + tenBytes.substr(at[2]), allBut(2), {at[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BundleDamage> damage;
        std::vector<BundleRecord> records = ReadBundleRecords(c.bytes, &damage);
        std::vector<std::string> names;
        for (const BundleRecord& r : records) {
            names.push_back(r.name);
            // Only the ten numbered records have data that can be worked out from their names;
            // "one" and "two" are checked by name alone.
            if (r.name[0] == 'f') {
                int n = std::stoi(r.name.substr(1));
                EXPECT_EQ(c.bytes.substr(r.offset, r.size), std::string(size_t(n * 3), char('a' + n))) << r.name;
            }
        }
        EXPECT_EQ(names, c.names);
        std::vector<uint64_t> damageAt;
        for (const BundleDamage& d : damage) {
            damageAt.push_back(d.offset);
            EXPECT_FALSE(d.what.empty());
        }
        EXPECT_EQ(damageAt, c.damageAt);
    }
    // The offset points at the data, not at the header: 10 + 4 = 14, and five bytes more reach the
    // end of the first record at 19.
    EXPECT_EQ(ReadBundleRecords(whole)[0].offset + 5, first.size());
}

TEST(BundleReadTest, OnlyPlainNamesMayBeRestored) {
    // Dots matter only when they are the whole name: "." and ".." are refused, while "x..y" and
    // "..." pass. A slash, backslash, colon or tab refuses the name, which also covers "x/..".
    struct Case {
        std::string name;
        int safe;
    } cases[] = {
        {"a.txt", 1}, {L1("käyttäjät.txt"), 1}, {"", 0},     {".", 0},          {"..", 0},
        {"../x", 0},  {"a/b", 0},                {"a\\b", 0}, {"c:x", 0},        {"x..y", 1},
        {"tab\tx", 0}, {".hidden", 1},          {"report..txt", 1}, {"v1..2", 1}, {"...", 1},
        {"..\\x", 0}, {"x/..", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeBundleName(c.name), c.safe) << c.name;
}

TEST(BundleReadTest, ShownNamesCannotForgeALine) {
    // Control characters, those from 0x80 up included, become \x and two hex digits, while letters
    // such as 0xE4 turn into UTF-8. The backslash is escaped as well, so that a shown \x09 can
    // only stand for a real tab.
    struct Case {
        std::string name;
        const char* shown;
    } cases[] = {
        {"a.txt", "a.txt"},
        {L1("käyttäjät"), "k\xc3\xa4ytt\xc3\xa4j\xc3\xa4t"},
        {"x\tsize\ny\t9", "x\\x09size\\x0ay\\x099"},
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {"\x9b" "31m", "\\x9b31m"},
        {"back\\slash\x7f", "back\\x5cslash\\x7f"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownBundleName(c.name), c.shown) << c.shown;
}

TEST_F(BundleTest, MissingDirectoriesWriteNothing) {
    makeDir("asiakas");
    writeFile("asiakas/x", "data");
    // A missing target directory is not created; the call gives 0.
    EXPECT_EQ(BundleDirectory("asiakas", "backup"), 0);
    EXPECT_FALSE(exists("backup"));
    makeDir("backup");
    // A missing source also gives 0 and leaves no empty bundle behind, which would look like the
    // backup of an empty directory.
    EXPECT_EQ(BundleDirectory("myyntitilaus", "backup"), 0);
    EXPECT_EQ(names("backup"), std::vector<std::string>{});
    makeDir("myyntitilaus");  // an empty directory is an empty bundle
    EXPECT_EQ(BundleDirectory("myyntitilaus", "backup"), 1);
    ASSERT_EQ(names("backup").size(), 1u);
    EXPECT_EQ(readFile("backup/" + names("backup")[0]), "");
}

}  // namespace
}  // namespace taskora
