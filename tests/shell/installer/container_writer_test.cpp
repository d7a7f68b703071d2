// The build's side of the container: the block layout, the compressor's output checked
// by the platform's expander on random and real files, and a pack that cannot be made
// leaving the old program file alone.
#include "shell/installer/container_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/lz_expand.h"
#include "shell/installer/carried_files.h"
#include "shell/installer/container.h"
#include "tests/shell/installer/installer_fixture.h"

namespace taskora {
namespace {

namespace fs = std::filesystem;

class ContainerWriterTest : public InstallerTest {};

// "abc" is padded with one zero to 4 bytes, then come the number and signature (4), the name field
// (16), the length (4), "hello" (5) and three zeros, 36 bytes in all. The next block therefore
// starts aligned.
TEST_F(ContainerWriterTest, ABlockStartsAndEndsOnAMultipleOfFour) {
    std::string out = "abc";
    AppendBlock(out, 7, "hello");
    // The pieces are built with explicit lengths because a std::string made from a plain literal
    // stops at the first zero byte, and the zeros are part of the layout.
    const std::string expected = std::string("abc\0", 4) + "\x07" "QzZ" + std::string("Pemako Oy 1995\0\0", 16) +
                                 std::string("\x05\0\0\0", 4) + "hello" + std::string(3, '\0');
    EXPECT_EQ(out, expected);
    AppendBlock(out, 255, std::string(300, 'x'));
    EXPECT_EQ(out.size() % 4, 0u);
    // The length field sits 20 bytes into a block, after the number, signature and name. 300 is
    // 0x012C, so its low byte 2C comes first.
    EXPECT_EQ(out.substr(expected.size() + 20, 4), std::string("\x2c\x01\0\0", 4)) << "300, little-endian";
    AppendFiller(out);
    EXPECT_EQ(out.substr(out.size() - 16), std::string(16, '*'));
}

// mt19937 gives the same sequence for a given seed on each platform, so a failing case can be run
// again. Bytes like these hold few repeats and exercise the literal path of the compressor.
std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
}

// Few distinct bytes in long runs, so that matches reach back far into the window and
// across its wrap.
std::string runsOf(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string s;
    while (s.size() < size) s.append(1 + random() % 40, "ab \n"[random() % 4]);
    // The last run may go past size by up to 39 bytes, so the text is cut back to the exact length
    // that the boundary cases depend on.
    s.resize(size);
    return s;
}

TEST_F(ContainerWriterTest, TheCompressorsOutputExpandsBackOnRandomAndRealFiles) {
    struct Case {
        std::string what;
        std::string plain;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"one byte", "x"},
        {"blanks, as the window starts", std::string(5000, ' ')},
        {"every byte value", [] {
             std::string s;
             for (int i = 0; i < 512; ++i) s += static_cast<char>(i & 0xFF);
             return s;
         }()},
    };
    // The sizes sit just below, on and just above the 4096-byte window, and 9000 goes round it
    // more than twice. The size is also the seed, so the cases differ from each other but not from
    // run to run.
    for (size_t size : {17u, 4095u, 4096u, 4097u, 9000u}) {
        cases.push_back({"random, " + std::to_string(size) + " bytes", randomBytes(size, static_cast<unsigned>(size))});
        cases.push_back({"runs, " + std::to_string(size) + " bytes", runsOf(size, static_cast<unsigned>(size))});
    }
    for (const CarriedFile& file : CarriedFiles()) cases.push_back({file.staged, InstalledBytes(file)});
    // Files as other programs write them, when the shared test data is here.
    if (const char* shared = std::getenv("TASKORA_SHARED_DIR"); shared && fs::is_directory(std::string(shared) + "/testdata")) {
        for (const auto& entry : fs::recursive_directory_iterator(std::string(shared) + "/testdata"))
            if (entry.is_regular_file()) cases.push_back({entry.path().string(), test::ReadBytes(entry.path().string())});
    }
    // Each text goes through the compressor and then the platform's expander, an independent
    // reader of the format. The character 'b' has to come back from the header, where it stands
    // for the last letter of the file's name.
    for (const Case& c : cases) {
        std::string packed;
        ASSERT_EQ(CompressChecked(c.plain, 'b', packed), 1) << c.what;
        std::string back;
        ASSERT_EQ(ExpandBytes(packed, back), 1) << c.what;
        EXPECT_EQ(back, c.plain) << c.what;
        EXPECT_EQ(CompressedNameChar(packed), 'b') << c.what;
    }
    std::string packed;
    ASSERT_EQ(CompressChecked(InstalledBytes(CarriedFiles()[7]), 't', packed), 1);
    // The round trips above would also pass if the compressor stored plain literals, so this is
    // the check that matches are really found.
    EXPECT_LT(packed.size(), InstalledBytes(CarriedFiles()[7]).size()) << "a help text gets smaller";
}

TEST_F(ContainerWriterTest, APackThatCannotBeMadeLeavesTheOldProgramFile) {
    // One case below deletes a carried file, so the test works on its own copy and leaves the
    // build's staged installation whole for the other tests.
    fs::copy(StagedDir(), path("staged"), fs::copy_options::recursive);
    writeBytes("taskora-setup", "vanha");
    std::string error;
    ASSERT_EQ(PackProgram("/usr/bin/sleep", path("staged"), path("taskora-setup"), error), 1) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path("taskora-setup").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "executable as the program is";
    for (const CarriedFile& file : CarriedFiles()) {
        std::string data;
        EXPECT_EQ(ReadBlock(path("taskora-setup"), file.block, data), BlockStatus::Found) << file.block;
    }

    // The good pack made above now plays the old program file: a failed pack must leave exactly
    // these bytes.
    const std::string packed = readFile("taskora-setup");
    struct Case {
        const char* what;
        const char* program;
        const char* removed;  // from the staged installation
        const char* inError;
    } cases[] = {
        {"a carried file missing", "/usr/bin/sleep", "staged/zelva/doc/print.txt", "print.txt"},
        {"no program", "/ei/ole", nullptr, "/ei/ole"},
    };
    // The file removed in the first case stays removed in the second, whose error must still name
    // the missing program. Clearing error keeps the text of one case from satisfying the next.
    for (const Case& c : cases) {
        if (c.removed) fs::remove(path(c.removed));
        error.clear();
        EXPECT_EQ(PackProgram(c.program, path("staged"), path("taskora-setup"), error), 0) << c.what;
        EXPECT_NE(error.find(c.inError), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(readFile("taskora-setup"), packed) << c.what;
        EXPECT_FALSE(exists("taskora-setup.part")) << c.what;
    }
}

}  // namespace
}  // namespace taskora
