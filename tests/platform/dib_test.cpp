// Device-independent bitmaps turned into pictures, as bitmap files carry them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmap.h"

namespace taskora {
namespace {

BitmapInfoHeader headerOf(int width, int height, int bits) {
    BitmapInfoHeader h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = static_cast<uint16_t>(bits);
    return h;
}

TEST(DibTest, PalettedAndTrueColourRowsBecomeThePicture) {
    // Colour table entries are blue, green, red, unused.
    const unsigned char mono[] = {0, 0, 0, 0, 255, 255, 255, 0};
    const unsigned char sixteen[16 * 4] = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    struct Case {
        const char* what;
        BitmapInfoHeader header;
        const unsigned char* table;
        std::vector<unsigned char> bits;
        std::vector<std::pair<Point, Color>> expected;
    };
    const Case cases[] = {
        // 1 bit, 10 wide, 2 high, bottom-up: the last stored row is the top one.
        {"1 bit", headerOf(10, 2, 1), mono, {0x80, 0x40, 0, 0, 0xFF, 0xC0, 0, 0},
         {{{0, 1}, kWhite}, {{1, 1}, kBlack}, {{9, 1}, kWhite}, {{8, 1}, kBlack}, {{0, 0}, kWhite}, {{9, 0}, kWhite}, {{1, 0}, kWhite}}},
        {"4 bits", headerOf(3, 1, 4), sixteen, {0x12, 0x30, 0, 0},
         {{{0, 0}, RGB(255, 0, 0)}, {{1, 0}, RGB(0, 255, 0)}, {{2, 0}, RGB(0, 0, 255)}}},
        {"8 bits top-down", headerOf(2, -2, 8), sixteen, {1, 2, 0, 0, 3, 0, 0, 0},
         {{{0, 0}, RGB(255, 0, 0)}, {{1, 0}, RGB(0, 255, 0)}, {{0, 1}, RGB(0, 0, 255)}, {{1, 1}, kBlack}}},
        {"24 bits", headerOf(1, 1, 24), nullptr, {10, 20, 30, 0}, {{{0, 0}, RGB(30, 20, 10)}}},
    };
    for (const Case& c : cases) {
        Bitmap b = CreateDIBitmap(c.header, c.table, c.bits.data(), c.bits.size());
        ASSERT_EQ(b.width(), c.header.biWidth) << c.what;
        for (const auto& [at, colour] : c.expected) EXPECT_EQ(b.pixel(at.x, at.y), colour) << c.what << " " << at.x << "," << at.y;
    }
}

TEST(DibTest, HeadersThatDoNotFitGiveNoPicture) {
    const unsigned char table[256 * 4] = {};
    std::vector<unsigned char> bits(64, 0);
    BitmapInfoHeader compressed = headerOf(2, 2, 8);
    compressed.biCompression = 1;
    const BitmapInfoHeader cases[] = {
        headerOf(2, 2, 16), headerOf(2, 2, 32), headerOf(0, 2, 8), headerOf(2, 0, 8), headerOf(-2, 2, 8),
        headerOf(100, 100, 8),        // more rows than the bits hold
        headerOf(65535, 65535, 1),    // beyond what a picture may be
        compressed,
    };
    for (const auto& h : cases) EXPECT_TRUE(CreateDIBitmap(h, table, bits.data(), bits.size()).isEmpty()) << h.biWidth;
    EXPECT_TRUE(CreateDIBitmap(headerOf(2, 2, 8), nullptr, bits.data(), bits.size()).isEmpty());
}

TEST(DibTest, TheHeaderIsReadLittleEndian) {
    const unsigned char bytes[40] = {40, 0, 0, 0, 0x20, 0x01, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 8, 0};
    BitmapInfoHeader h = ReadBitmapInfoHeader(bytes);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 288);
    EXPECT_EQ(h.biHeight, -2);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
}

// A file's colour table may stop short of 2^bitCount entries (biClrUsed); indices beyond it
// read nothing outside the table and come out black.
TEST(DibTest, IndicesBeyondAShortColourTableAreBlack) {
    struct Case {
        const char* what;
        int bits;
        std::vector<unsigned char> row;  // one row, padded to 4 bytes
        size_t colours;                  // entries in the table
        std::vector<Color> expected;
    };
    const Case cases[] = {
        {"8 bits, two colours", 8, {0, 1, 200, 0}, 2, {RGB(1, 2, 3), RGB(4, 5, 6), kBlack}},
        {"4 bits, one colour", 4, {0x01, 0xF0, 0, 0}, 1, {RGB(1, 2, 3), kBlack, kBlack}},
        {"1 bit, no colours", 1, {0x80, 0, 0, 0}, 0, {kBlack, kBlack, kBlack}},
    };
    for (const Case& c : cases) {
        // Exactly the entries given, on the heap, so that a read past them is caught.
        std::vector<unsigned char> table;
        const unsigned char entries[2][4] = {{3, 2, 1, 0}, {6, 5, 4, 0}};
        for (size_t i = 0; i < c.colours; ++i) table.insert(table.end(), entries[i], entries[i] + 4);
        std::vector<unsigned char> bits = c.row;
        Bitmap b = CreateDIBitmap(headerOf(3, 1, c.bits), table.empty() ? entries[0] : table.data(), c.colours,
                                  bits.data(), bits.size());
        ASSERT_EQ(b.width(), 3) << c.what;
        for (int x = 0; x < 3; ++x) EXPECT_EQ(b.pixel(x, 0), c.expected[x]) << c.what << " " << x;
    }
}

}  // namespace
}  // namespace taskora
