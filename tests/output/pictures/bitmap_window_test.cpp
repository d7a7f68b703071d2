// The bitmap window of a "bitmapfile" entry: opened by the dispatcher through the shell's
// hook, placed at the top left as large as its picture, and painted at the picture's
// natural size with the raster operation the display's colours call for.
#include "output/pictures/bitmap_window.h"

#include <gtest/gtest.h>

#include "core/app_context.h"
#include "output/output_functions.h"
#include "output/pictures/bitmap_picture.h"
#include "platform/dc.h"
#include "platform/mdi.h"
#include "platform/test_support.h"
#include "shell/dispatcher.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"
#include "tests/output/pictures/dib_file_fixture.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

class BitmapWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterOutputFunctions();
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
    }
    // Runs the one entry of a disposition whose "bitmapfile" is file; yields the window.
    BitmapWindow* runEntry(const char* file) {
        loadText(std::string("dispositio {\n nimi = \"kuvat\"\n kappale {\n  teksti = \"Kuva\"\n  bitmapfile = \"") +
                 file + "\"\n }\n}\n");
        DispoWindow* d = OpenDisposition(m_frame, "Kuvat", App().DefinitionRoot, nullptr, "kuvat", true);
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        RunEntry(*d, 0);
        test::RunUntilIdle();
        for (WindowHandle child : m_frame->children())
            if (auto* w = dynamic_cast<BitmapWindow*>(WindowFromHandle(child))) return w;
        return nullptr;
    }
    MdiFrame* m_frame = nullptr;
};

TEST_F(BitmapWindowTest, AnEntryShowsItsBitmapFileAtNaturalSize) {
    // A wide picture: left half red, right half blue, so its frame cannot hide the split.
    test::DibFile f{200, 120, 8, 40, 0, {RGB(255, 0, 0), RGB(0, 0, 255)}, {}};
    for (int y = 0; y < 120; ++y) {
        f.rows.emplace_back(200, 0);
        for (int x = 100; x < 200; ++x) f.rows.back()[x] = 1;
    }
    test::WriteBytes(path("kuva.bmp"), test::DibBytes(f));
    BitmapWindow* w = runEntry("kuva.bmp");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetWindowText(w->hwnd()), "BITMAP");
    EXPECT_EQ(GetClassName(w->hwnd()), "BitmapWindow");
    const Rect outer = GetWindowRect(w->hwnd());
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.width(), 200);
    EXPECT_EQ(outer.height(), 120);
    EXPECT_EQ(w->rasterOperation(), SRCCOPY) << "the display has more than two colours";

    DrawRecording& drawn = test::StartRecording(w->hwnd());
    InvalidateRect(w->hwnd());
    UpdateWindow(w->hwnd());
    const auto blits = drawn.ofKind(DrawRecord::BitmapBlt);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].rect, (Rect{0, 0, 200, 120}));
    EXPECT_EQ(blits[0].rop, static_cast<int>(SRCCOPY));
    const Bitmap image = test::WindowImage(w->hwnd());
    ASSERT_GT(image.width(), 100);
    ASSERT_GT(image.height(), 0);
    EXPECT_EQ(image.pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(image.pixel(99, image.height() - 1), RGB(255, 0, 0));
    EXPECT_EQ(image.pixel(100, 0), RGB(0, 0, 255));
}

// A missing file opens an empty window without a word in the log; a damaged one is logged.
TEST_F(BitmapWindowTest, AMissingFileIsSilentAndADamagedOneLogged) {
    BitmapWindow* missing = runEntry("puuttuu.bmp");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->loaded());
    DrawRecording& drawn = test::StartRecording(missing->hwnd());
    InvalidateRect(missing->hwnd());
    UpdateWindow(missing->hwnd());
    EXPECT_TRUE(drawn.ofKind(DrawRecord::BitmapBlt).empty());
    EXPECT_EQ(log().find("puuttuu"), std::string::npos) << log();

    nextRun();
    RegisterOutputFunctions();
    m_frame = openMdiFrame();
    ASSERT_NE(m_frame, nullptr);
    test::DibFile fiveBits;
    fiveBits.width = fiveBits.height = 4;
    fiveBits.bits = 5;
    test::WriteBytes(path("rikki.bmp"), test::DibBytes(fiveBits));
    BitmapWindow* damaged = runEntry("rikki.bmp");
    ASSERT_NE(damaged, nullptr);
    EXPECT_FALSE(damaged->loaded());
    EXPECT_NE(log().find("cannot read file rikki.bmp"), std::string::npos) << log();
}

TEST_F(BitmapWindowTest, TwoColourDisplaysShowThePictureInverted) {
    struct Case {
        int colours;
        uint32_t rop;
    } cases[] = {{2, NOTSRCCOPY}, {1, NOTSRCCOPY}, {16, SRCCOPY}, {256, SRCCOPY}, {-1, SRCCOPY}, {0, SRCCOPY}};
    for (const Case& c : cases) EXPECT_EQ(BitmapRasterOperation(c.colours), c.rop) << c.colours;
}

TEST_F(BitmapWindowTest, TheOutputPartFillsThePictureHooks) {
    EXPECT_NE(ShellHooks().bitmapWindow, nullptr);
    ASSERT_NE(ShellHooks().loadPicture, nullptr);
    ASSERT_NE(ShellHooks().releasePicture, nullptr);
    test::WriteBytes(path("etuukko.bmp"), test::DibBytes({3, 2, 1, 40, 0, {kWhite, kBlack}, {{0, 1, 0}, {1, 0, 1}}}));
    BitmapPicture* front = ShellHooks().loadPicture("etuukko.bmp");
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->loaded());
    EXPECT_EQ(front->width(), 3);
    EXPECT_EQ(ShellHooks().releasePicture(front), nullptr);
}

}  // namespace
}  // namespace taskora
