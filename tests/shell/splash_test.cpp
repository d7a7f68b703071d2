/*
 * Draws the splash screen into a memory bitmap with a recording attached, then checks the recorded
 * shapes and texts by kind and in the order they were drawn. The expected places of the big logo
 * come from the geometry functions. A second drawing without a text shows that the text is
 * optional.
 */
#include "shell/splash.h"

#include <gtest/gtest.h>

#include "platform/dc.h"
#include "platform/test_support.h"
#include "shell/logo_geometry.h"

namespace taskora {
namespace {

TEST(Splash, ThreeSmallLogosTheBigOneAndTheTextInsideIt) {
    test::StartTestPlatform();
    Bitmap screen(1024, 768);
    auto dc = CreateMemoryDC(screen);
    DrawRecording drawn;
    dc->setRecording(&drawn);
    DrawSplash(*dc, {1024, 768}, "Zelvanomatics Geodimeter");

    const auto triangles = drawn.ofKind(DrawRecord::Polygon);
    const auto squares = drawn.ofKind(DrawRecord::Rectangle);
    // Four logos of two triangles and one square each make 8 and 4. The big logo is drawn last, so
    // its shapes are triangles 6 and 7 and square 3.
    ASSERT_EQ(triangles.size(), 8u);
    ASSERT_EQ(squares.size(), 4u);
    const Color colours[] = {kLogoCyan, kLogoBlue};
    for (size_t i = 0; i < triangles.size(); ++i) EXPECT_EQ(triangles[i].brush.color, colours[i % 2]) << i;
    EXPECT_EQ(squares[0].brush.color, kLogoMagenta);
    EXPECT_EQ(squares[2].rect, (Rect{60, 60, 76, 76})) << "level 2 of the small logo";
    const BigLogo big = BigLogoOn({1024, 768});
    EXPECT_EQ(triangles[6].points[0], big.origin);
    EXPECT_EQ(squares[3].rect, LogoAt(0, big.origin, big.cell).magentaSquare);

    const auto texts = drawn.ofKind(DrawRecord::Text);
    // With no text recorded the loop below would pass without checking anything.
    ASSERT_FALSE(texts.empty());
    for (const DrawRecord& t : texts) {
        EXPECT_EQ(t.font.face, "Arial");
        EXPECT_EQ(t.font.height, 36);
        EXPECT_EQ(t.font.weight, 900);
        EXPECT_GE(t.rect.left, big.textRect.left) << t.text;
        EXPECT_LE(t.rect.right, big.textRect.right) << t.text;
        EXPECT_GE(t.rect.top, big.textRect.top) << t.text;
        // Centred: as far from the left edge as from the right, give or take a pixel.
        EXPECT_NEAR(t.rect.left - big.textRect.left, big.textRect.right - t.rect.right, 1) << t.text;
    }
    EXPECT_EQ(dc->GetBkMode(), OPAQUE) << "the context is left as it was";

    drawn.clear();
    DrawSplash(*dc, {1024, 768}, nullptr);
    EXPECT_TRUE(drawn.ofKind(DrawRecord::Text).empty());
}

}  // namespace
}  // namespace taskora
