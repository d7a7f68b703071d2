// The body figures the installation carries for the clinical editions: 8-bit pictures that
// load as the start-up loads them, each a closed human outline on white, front and back
// told apart by their details.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/latin1.h"
#include "output/pictures/bitmap_picture.h"
#include "platform/test_support.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

class BodyFiguresTest : public ShellTest {
protected:
    std::string staged(const char* name) {
        const char* binary = std::getenv("TASKORA_BINARY_DIR");
        return std::string(binary ? binary : "build") + "/installation/clinical/" + name;
    }
};

// The white pixels reached from the top-left corner without crossing ink.
std::vector<bool> outside(const Bitmap& b) {
    std::vector<bool> seen(size_t(b.width()) * b.height());
    std::vector<Point> todo{{0, 0}};
    while (!todo.empty()) {
        const Point p = todo.back();
        todo.pop_back();
        if (p.x < 0 || p.y < 0 || p.x >= b.width() || p.y >= b.height()) continue;
        const size_t at = size_t(p.y) * b.width() + p.x;
        if (seen[at] || b.pixel(p.x, p.y) != kWhite) continue;
        seen[at] = true;
        todo.insert(todo.end(), {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}});
    }
    return seen;
}

TEST_F(BodyFiguresTest, FrontAndBackAreClosedOutlinesOfEightBits) {
    std::vector<Bitmap> figures;
    for (const char* name : {"etuukko.bmp", "takaukko.bmp"}) {
        SCOPED_TRACE(name);
        const std::string file = staged(name);
        const std::string bytes = test::ReadBytes(file);
        ASSERT_GT(bytes.size(), 54u) << "build the taskora_installation target";
        EXPECT_EQ(bytes[28], 8) << "8 bits a pixel";
        BitmapPicture picture(ToLatin1(file).c_str());
        ASSERT_TRUE(picture.loaded());
        EXPECT_EQ(picture.width(), 200);
        EXPECT_EQ(picture.height(), 440);
        const Bitmap& b = picture.bitmap();
        const std::vector<bool> out = outside(b);
        // Inside the outline: the head, the chest, each hand and each foot are not reached
        // from the corner.
        for (Point inner : {Point{100, 20}, Point{100, 150}, Point{31, 276}, Point{169, 276}, Point{78, 424}, Point{122, 424}})
            EXPECT_FALSE(out[size_t(inner.y) * b.width() + inner.x]) << inner.x << "," << inner.y;
        // Between the legs and beside the trunk is outside.
        for (Point outer : {Point{100, 400}, Point{20, 150}, Point{180, 150}, Point{100, 2}})
            EXPECT_TRUE(out[size_t(outer.y) * b.width() + outer.x]) << outer.x << "," << outer.y;
        figures.push_back(b);
    }
    EXPECT_NE(figures[0], figures[1]) << "the front and the back differ";
    EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace taskora
