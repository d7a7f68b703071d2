// The container behind the program file: the build's program carries every file of the
// installation, and the search takes only a whole, rightly tagged block at an offset
// divisible by 4 that lies after the program's own image.
#include "shell/installer/container.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/lz_expand.h"
#include "shell/installer/carried_files.h"
#include "shell/installer/container_writer.h"
#include "shell/installer/program_image.h"
#include "tests/shell/installer/installer_fixture.h"

namespace taskora {
namespace {

class ContainerTest : public InstallerTest {};

std::string buildProgram(const char* name) {
    const char* binary = std::getenv("TASKORA_BINARY_DIR");
    return std::string(binary ? binary : "build") + "/app/" + name;
}

uint64_t imageEnd(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const uint64_t size = static_cast<uint64_t>(std::ftell(f));
    const uint64_t end = ProgramImageEnd(f, size);
    std::fclose(f);
    return end;
}

TEST_F(ContainerTest, TheBuiltProgramCarriesEveryFileByteForByteBehindItsImage) {
    const std::string setup = buildProgram("taskora-setup");
    const std::string plain = buildProgram("taskora");
    ASSERT_TRUE(test::Exists(setup)) << "the build makes " << setup;
    // The plain program's whole file is its image: the container starts right behind it.
    EXPECT_EQ(imageEnd(setup), test::ReadBytes(plain).size());
    EXPECT_EQ(imageEnd(plain), test::ReadBytes(plain).size());

    const std::vector<FixtureBlock> blocks = StagedBlocks();
    for (size_t i = 0; i < CarriedFiles().size(); ++i) {
        const CarriedFile& file = CarriedFiles()[i];
        const std::string target = path("block" + std::to_string(file.block));
        ASSERT_EQ(ExtractBlock(target, setup, file.block), 1) << file.block;
        EXPECT_EQ(readFile("block" + std::to_string(file.block)), blocks[i].data) << file.block;
        if (file.compressed()) {
            ASSERT_EQ(ExpandFile(target, target + ".expanded"), 1) << file.block;
            EXPECT_EQ(test::ReadBytes(target + ".expanded"), InstalledBytes(file)) << file.block;
        }
    }
    std::string data;
    EXPECT_EQ(ReadBlock(plain, 1, data), BlockStatus::NotFound) << "the plain program carries nothing";
    EXPECT_EQ(ReadBlock(setup, 12, data), BlockStatus::NotFound) << "blocks 1 to 11 only";
}

// A block as bytes, with any tag (the right one unless told).
std::string rawBlock(int number, const std::string& data, const std::string& tag = kBlockTag, uint32_t length = UINT32_MAX) {
    std::string out;
    out += static_cast<char>(number);
    out += "\x51\x7A\x5A";
    std::string field = tag;
    field.resize(kBlockTagField, '\0');
    out += field;
    const uint32_t l = length == UINT32_MAX ? static_cast<uint32_t>(data.size()) : length;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((l >> (8 * i)) & 0xFF);
    return out + data;
}

std::string pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

TEST_F(ContainerTest, OnlyAWholeRightlyTaggedAlignedBlockIsExtracted) {
    struct Case {
        const char* what;
        std::string file;  // the "program file": no ELF header, so all of it is searched
        int number;
        BlockStatus status;
        std::string data;  // when found
    };
    std::string two;
    AppendBlock(two, 1, "eka");
    AppendBlock(two, 3, "kolmas");
    std::string decoyFirst = rawBlock(5, "väärä", "Pemako Oy 1994");
    AppendBlock(decoyFirst, 5, "oikea");
    std::string shifted = "x" + rawBlock(4, "siirretty");
    std::string cut = rawBlock(6, "vain osa", kBlockTag, 1000);
    std::string exact32000, exact64000;
    AppendBlock(exact32000, 7, pattern(32000));
    AppendBlock(exact64000, 8, pattern(64000));
    // The marker ends a 32000-byte piece; the tag and the length lie in the next one.
    std::string straddling(31996, '*');
    straddling += rawBlock(9, "rajalla");
    std::string empty;
    AppendBlock(empty, 10, "");
    const Case cases[] = {
        {"a block number that is not there", two, 2, BlockStatus::NotFound, ""},
        {"the number asked for among others", two, 3, BlockStatus::Found, "kolmas"},
        {"a wrong tag does not end the search", decoyFirst, 5, BlockStatus::Found, "oikea"},
        {"a wrong tag alone", rawBlock(5, "väärä", "Pemako Oy 1994"), 5, BlockStatus::NotFound, ""},
        {"a tag that goes on past its zero", rawBlock(5, "x", "Pemako Oy 19955"), 5, BlockStatus::NotFound, ""},
        {"a marker at an offset not divisible by 4", shifted, 4, BlockStatus::NotFound, ""},
        {"a length that runs past the end of the file", cut, 6, BlockStatus::CutShort, ""},
        {"a header cut after the marker", rawBlock(6, "").substr(0, 12), 6, BlockStatus::NotFound, ""},
        {"exactly 32000 bytes", exact32000, 7, BlockStatus::Found, pattern(32000)},
        {"exactly 64000 bytes", exact64000, 8, BlockStatus::Found, pattern(64000)},
        {"a header across two pieces", straddling, 9, BlockStatus::Found, "rajalla"},
        {"an empty block at the very end", empty, 10, BlockStatus::Found, ""},
        {"block number 0", two, 0, BlockStatus::NotFound, ""},
        {"block number 257 (as a byte it would be 1)", two, 257, BlockStatus::NotFound, ""},
    };
    for (const Case& c : cases) {
        writeBytes("ohjelma", c.file);
        writeBytes("kohde", "vanha");
        std::string data = "roskaa";
        EXPECT_EQ(ReadBlock(path("ohjelma"), c.number, data), c.status) << c.what;
        EXPECT_EQ(data, c.status == BlockStatus::Found ? c.data : "") << c.what;
        const int extracted = ExtractBlock(path("kohde"), path("ohjelma"), c.number);
        EXPECT_EQ(extracted, c.status == BlockStatus::Found ? 1 : 0) << c.what;
        // A block that cannot be copied whole leaves the target as it was.
        EXPECT_EQ(readFile("kohde"), c.status == BlockStatus::Found ? c.data : "vanha") << c.what;
        EXPECT_FALSE(exists("kohde.tmp")) << c.what;
    }
    EXPECT_NE(log().find("block 6 of"), std::string::npos) << log();
    EXPECT_NE(log().find("is cut short"), std::string::npos) << log();
    EXPECT_NE(log().find("block 2 is not in"), std::string::npos) << log();

    std::string data;
    EXPECT_EQ(ReadBlock(path("puuttuva"), 1, data), BlockStatus::NoSource);
    EXPECT_EQ(ExtractBlock(path("uusi"), path("puuttuva"), 1), 0);
    EXPECT_FALSE(exists("uusi")) << "a missing source creates no target";
}

void put(std::string& s, size_t at, uint64_t value, int width, bool big) {
    for (int i = 0; i < width; ++i) s[at + (big ? width - 1 - i : i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An ELF file of imageSize bytes whose end is named by its section header table (at the
// end) or by one segment covering it all; a rightly tagged decoy block lies inside it.
std::string elfWithDecoy(bool wide, bool big, bool bySegment, size_t imageSize) {
    std::string s(imageSize, '\0');
    s.replace(0, 4, "\x7f" "ELF");
    s[4] = wide ? 2 : 1;
    s[5] = big ? 2 : 1;
    s[6] = 1;
    const size_t phentsize = wide ? 56 : 32, shentsize = wide ? 64 : 40;
    const size_t headerSize = wide ? 64 : 52;
    if (bySegment) {
        put(s, wide ? 0x20 : 0x1C, headerSize, wide ? 8 : 4, big);  // e_phoff
        put(s, wide ? 0x36 : 0x2A, phentsize, 2, big);
        put(s, wide ? 0x38 : 0x2C, 1, 2, big);
        const size_t ph = headerSize;
        put(s, ph, 1, 4, big);                                        // PT_LOAD
        put(s, ph + (wide ? 0x08 : 0x04), 0, wide ? 8 : 4, big);      // p_offset
        put(s, ph + (wide ? 0x20 : 0x10), imageSize, wide ? 8 : 4, big);  // p_filesz
    } else {
        put(s, wide ? 0x28 : 0x20, imageSize - shentsize, wide ? 8 : 4, big);  // e_shoff
        put(s, wide ? 0x3A : 0x2E, shentsize, 2, big);
        put(s, wide ? 0x3C : 0x30, 1, 2, big);
    }
    const std::string decoy = rawBlock(1, "koodia");
    s.replace(160, decoy.size(), decoy);
    return s;
}

TEST_F(ContainerTest, TheSearchStartsAfterTheProgramsOwnImage) {
    struct Case {
        const char* what;
        bool wide, big, bySegment;
    } cases[] = {
        {"64-bit, little-endian, ended by its section headers", true, false, false},
        {"64-bit, ended by a segment", true, false, true},
        {"32-bit, big-endian, ended by its section headers", false, true, false},
        {"32-bit, ended by a segment", false, false, true},
    };
    for (const Case& c : cases) {
        std::string file = elfWithDecoy(c.wide, c.big, c.bySegment, 1000);
        AppendBlock(file, 1, "liite");
        writeBytes("ohjelma", file);
        std::string data;
        EXPECT_EQ(ReadBlock(path("ohjelma"), 1, data), BlockStatus::Found) << c.what;
        EXPECT_EQ(data, "liite") << c.what << ": the marker inside the program is not the block";
        EXPECT_EQ(imageEnd(path("ohjelma")), 1000u) << c.what;
    }
    // Without its ELF header the same bytes are searched from the start and the decoy wins:
    // the image's end is what tells the two apart.
    std::string file = elfWithDecoy(true, false, false, 1000);
    file[1] = 'X';
    AppendBlock(file, 1, "liite");
    writeBytes("ohjelma", file);
    std::string data;
    EXPECT_EQ(ReadBlock(path("ohjelma"), 1, data), BlockStatus::Found);
    EXPECT_EQ(data, "koodia");
    // Headers that name more than the file holds make the whole file image: nothing found,
    // nothing read from beyond it.
    file = elfWithDecoy(true, false, false, 1000);
    put(file, 0x28, 1u << 30, 8, false);
    AppendBlock(file, 1, "liite");
    writeBytes("ohjelma", file);
    EXPECT_EQ(ReadBlock(path("ohjelma"), 1, data), BlockStatus::NotFound);
}

}  // namespace
}  // namespace taskora
