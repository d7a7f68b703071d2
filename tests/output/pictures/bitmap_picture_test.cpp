// Bitmap files loaded into pictures and drawn: the kinds of file that load, pixel for
// pixel, and the kinds and damage that load as nothing, with what the error log says.
#include "output/pictures/bitmap_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dc.h"
#include "platform/test_support.h"
#include "tests/output/pictures/dib_file_fixture.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

using test::DibFile;

class BitmapPictureTest : public ShellTest {
protected:
    void write(const std::string& name, const DibFile& file) { test::WriteBytes(path(name), test::DibBytes(file)); }
};

std::vector<Color> greyRamp(int count) {
    std::vector<Color> palette;
    for (int i = 0; i < count; ++i) palette.push_back(RGB(i * 255 / (count - 1), (i * 37) % 256, 255 - i * 255 / (count - 1)));
    return palette;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

Color inverse(Color c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

// Draws the picture at scale onto a fresh memory bitmap and compares every pixel with the
// colour of its index (inverted for NOTSRCCOPY).
void expectDrawn(const BitmapPicture& picture, const DibFile& f, int scale) {
    Bitmap target(f.width * scale, f.height * scale, RGB(1, 2, 3));
    auto dc = CreateMemoryDC(target);
    picture.draw(*dc, 0, 0, f.width * scale, f.height * scale);
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const int index = f.rows[y / scale][x / scale];
            const Color want = picture.rasterOperation() == NOTSRCCOPY ? inverse(f.palette[index]) : f.palette[index];
            ASSERT_EQ(target.pixel(x, y), want) << f.bits << " bits, scale " << scale << " at " << x << "," << y;
        }
}

TEST_F(BitmapPictureTest, OneFourAndEightBitPicturesAreDrawnPixelForPixel) {
    const DibFile cases[] = {
        // 10 wide: a row of 1-bit pixels padded to 4 bytes.
        {10, 3, 1, 40, 0, {RGB(10, 20, 30), RGB(200, 100, 50)},
         {{0, 1, 1, 0, 1, 0, 0, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}},
        {5, 2, 4, 40, 0, greyRamp(16), {{0, 15, 7, 8, 1}, {14, 2, 13, 3, 12}}},
        {3, 3, 8, 40, 0, greyRamp(256), {{0, 255, 128}, {1, 254, 127}, {64, 192, 32}}},
    };
    for (const DibFile& f : cases) {
        SCOPED_TRACE(std::to_string(f.bits) + " bits");
        write("kuva.bmp", f);
        BitmapPicture picture("kuva.bmp");
        ASSERT_TRUE(picture.loaded());
        EXPECT_EQ(picture.width(), f.width);
        EXPECT_EQ(picture.height(), f.height);
        EXPECT_EQ(picture.rasterOperation(), SRCCOPY);
        expectDrawn(picture, f, 1);
        expectDrawn(picture, f, 3);  // stretched
        picture.setRasterOperation(NOTSRCCOPY);
        expectDrawn(picture, f, 1);
    }
    EXPECT_EQ(log(), "") << "nothing to report";
}

// The rows are read from directly after the full colour table, whatever the file header
// claims, and bytes after them are not looked at.
TEST_F(BitmapPictureTest, RowsFollowTheColourTableWhateverTheBitsOffsetSays) {
    DibFile f{2, 2, 4, 40, 0, greyRamp(16), {{1, 2}, {3, 4}}};
    f.bitsOffset = 14 + 40 + 64 + 100;
    f.extra = 300;
    write("siirretty.bmp", f);
    BitmapPicture picture;
    ASSERT_EQ(picture.load("siirretty.bmp"), 1);
    expectDrawn(picture, f, 1);
}

TEST_F(BitmapPictureTest, FilesOfOtherKindsAndDamagedFilesLoadAsNothing) {
    struct Case {
        const char* what;
        DibFile file;
        bool logged;  // damaged (logged) rather than of another kind
    } cases[] = {
        {"true colour", {4, 4, 24}, false},
        {"an OS/2 core header", {4, 4, 8, 12}, false},
        {"a 32-bit header", {4, 4, 32}, false},
        {"no bits", {4, 4, 0}, true},
        {"2 bits", {4, 4, 2}, true},
        {"3 bits", {4, 4, 3}, true},
        {"5 bits", {4, 4, 5}, true},
        {"6 bits", {4, 4, 6}, true},
        {"7 bits", {4, 4, 7}, true},
        {"width 0", {0, 4, 8}, true},
        {"height 0", {4, 0, 8}, true},
        {"rows stored top-down", {4, -4, 8}, true},
        {"a negative width", {-4, 4, 8}, true},
        {"wider than 32,767", {32768, 1, 1}, true},
        {"higher than 32,767", {1, 32768, 1}, true},
        // Its rows would take gigabytes; the file holds a megabyte of them.
        {"32,767 square", {32767, 32767, 8}, true},
        {"compressed", {4, 4, 8, 40, 1}, true},
        {"one byte short", {4, 4, 8, 40, 0, {}, {}, 0, 1}, true},
        {"the colour table cut", {4, 4, 8, 40, 0, {}, {}, 0, 1000}, true},
        {"the info header cut", {4, 4, 8, 40, 0, {}, {}, 0, 1060}, true},
        {"the file header alone", {4, 4, 8, 40, 0, {}, {}, 0, 1080}, true},
        {"an empty file", {4, 4, 8, 40, 0, {}, {}, 0, 2000}, true},
    };
    const DibFile good{2, 1, 8, 40, 0, {kWhite, kBlack}, {{0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextRun();
        write("hyva.bmp", good);
        write("rikki.bmp", c.file);
        BitmapPicture fresh("rikki.bmp");
        EXPECT_FALSE(fresh.loaded());
        EXPECT_EQ(fresh.width(), 0);
        EXPECT_EQ(fresh.height(), 0);
        // An empty picture draws nothing at all.
        Bitmap target(8, 8, RGB(1, 2, 3));
        auto dc = CreateMemoryDC(target);
        fresh.draw(*dc, 0, 0, 8, 8);
        EXPECT_EQ(target, Bitmap(8, 8, RGB(1, 2, 3)));

        BitmapPicture kept("hyva.bmp");
        EXPECT_EQ(kept.load("rikki.bmp"), 0);
        EXPECT_TRUE(kept.loaded()) << "the earlier picture stays";
        EXPECT_EQ(kept.width(), 2);
        EXPECT_EQ(occurrences(log(), "cannot read file rikki.bmp"), c.logged ? 2u : 0u) << log();
    }
}

TEST_F(BitmapPictureTest, TheWidestPictureThatFitsLoads) {
    const DibFile f{32767, 1, 1, 40, 0, {kWhite, kBlack}, {}};
    write("leve.bmp", f);
    BitmapPicture picture("leve.bmp");
    EXPECT_TRUE(picture.loaded());
    EXPECT_EQ(picture.width(), 32767);
}

TEST_F(BitmapPictureTest, AMissingFileIsLoggedAndTheHooksGiveAnEmptyPicture) {
    BitmapPicture* picture = LoadPicture("etuukko.bmp");
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->loaded());
    EXPECT_EQ(occurrences(log(), "file etuukko.bmp missing"), 1u) << log();
    EXPECT_EQ(ReleasePicture(picture), nullptr);
}

}  // namespace
}  // namespace taskora
