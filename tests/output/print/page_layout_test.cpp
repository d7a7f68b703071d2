// Where a page lands on a device: stretched over a window, kept in proportion on paper, and
// drawn without harm whatever numbers its definition holds.
#include "output/print/page_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "output/pictures/bitmap_picture.h"
#include "output/print/page_render.h"
#include "tests/output/pictures/dib_file_fixture.h"
#include "tests/output/print/print_page_fixture.h"

namespace taskora {
namespace {

TEST(PageLayout, WindowsStretchThePagePaperKeepsItsProportions) {
    struct Case {
        PageDevice device;
        double width, height;
        double xScale, yScale;
        const char* why;
    } cases[] = {
        {{false, 760, 380, 0, 0}, 190, 280, 4, 380 / 280.0, "a wide window: each direction on its own"},
        // On paper a unit is as many millimetres across as down: the smaller of the two
        // ratios of paper to page, at the device's pixels per millimetre in each direction.
        {{true, 2480, 3508, 210, 297}, 190, 280, 2480 / 210.0 * 297 / 280, 3508 / 280.0, "A4: the height fills, the width fits"},
        {{true, 3508, 2480, 297, 210}, 190, 280, 3508 / 297.0 * 210 / 280, 2480 / 280.0, "A4 across: the height still bounds"},
        {{true, 2480, 3508, 210, 297}, 210, 200, 2480 / 210.0, 3508 / 297.0, "a low page: the width fills"},
        {{true, 2400, 1000, 200, 200}, 100, 100, 24, 10, "pixels twice as wide as high: 2 mm a unit both ways"},
        {{false, 0, 0, 0, 0}, 190, 280, 2.5, 2.5, "an empty window: 2.5 pixels a unit"},
        {{true, 2480, 3508, 0, 0}, 190, 280, 2.5, 2.5, "a printer that reports no size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PageLayout l = LayOutPage(c.device, c.width, c.height, 4);
        EXPECT_NEAR(l.xScale, c.xScale, 1e-9);
        EXPECT_NEAR(l.yScale, c.yScale, 1e-9);
        EXPECT_EQ(l.y, 10);
        EXPECT_EQ(l.lineHeight, 0);
        EXPECT_EQ(l.textHeight, 4);
        EXPECT_EQ(l.pageWidth, c.width);
    }
}

class HostilePageTest : public test::PrintPageTest {};

// Numbers no page should hold still draw a page, in fonts and places a device can take.
TEST_F(HostilePageTest, AnyNumbersDrawWithoutHarm) {
    const char* pages[] = {
        "  sivuleveys = \"1e-300\"\n  sivukorkeus = \"1e-300\"\n",
        "  sivuleveys = \"-190\"\n  teksti_koko = \"-3\"\n",
        "  sivuleveys = \"1e308\"\n  sivukorkeus = \"1e308\"\n  teksti_koko = \"1e308\"\n",
        "  sivuleveys = \"1e999\"\n  teksti_koko = \"1e300\"\n",
    };
    const std::string areas =
        "  alue {\n   teksti = \"Sivu #\"\n   vasen x = \"1e300\"\n   ylä y = \"-1e300\"\n   tietokenttä {\n"
        "    nimi = \"a\"\n   }\n  }\n"
        "  alue {\n   teksti = \"Taulukko\"\n   taulukko = \"kerta\"\n   mittaustiedot = \"t\"\n   dataoffset = \"1e308\"\n  }\n"
        "  alue {\n   grafiikka = \"t\"\n   taulukko = \"kerta\"\n  }\n"
        "  alue {\n   kuva = \"etukuva\"\n   leveys = \"1e300\"\n  }\n";
    const char* definitions =
        "taulukko {\n määritys {\n  nimi = \"t\"\n"
        "  alue {\n   kuviotyyppi = \"palkki\"\n   datatieto = \"a\"\n   leveys = \"1e300\"\n   korkeus = \"1e300\"\n"
        "   countx = \"2000\"\n   incrx = \"1e-300\"\n   county = \"-5\"\n   incry = \"1e308\"\n   yotsikko = \"y\"\n  }\n"
        "  alue {\n   kuviotyyppi = \"palkki\"\n   datatieto = \"a\"\n   leveys = \"-50\"\n   korkeus = \"0.0001\"\n"
        "   countx = \"6\"\n   incrx = \"1\"\n   county = \"5\"\n   incry = \"-0\"\n   otsikko = \"T\"\n  }\n"
        "  alue {\n   kuviotyyppi = \"teksti\"\n   datatieto = \"a\"\n   lukumäärä = \"1e-308\"\n  }\n"
        // A sound chart of a record whose values came from far away: the bars would reach
        // 1e308 units up and down.
        "  alue {\n   kuviotyyppi = \"palkki\"\n   datatieto = \"a\"\n   leveys = \"100\"\n   korkeus = \"50\"\n"
        "   startx = \"1\"\n   incrx = \"1\"\n   countx = \"6\"\n   starty = \"10\"\n   incry = \"10\"\n   county = \"5\"\n  }\n"
        " }\n}\n"
        "potilas {\n a = \"1e308\"\n kerta {\n  a = \"1e308\"\n }\n kerta {\n  a = \"-1e308\"\n }\n"
        " bitmap = \"etukuva\"\n paikkatieto {\n  m {\n   merkki = \"X\"\n   x = \"1e308\"\n   y = \"nan\"\n  }\n }\n}\n";
    for (const char* keys : pages) {
        SCOPED_TRACE(keys);
        nextRun();
        const std::string figure = path("etu.bmp");
        test::WriteBytes(figure, test::DibBytes(test::DibFile{8, 8, 8, 40, 0, {kBlack}, {}}));
        App().FrontFigure = LoadPicture(figure.c_str());
        loadText(definitions);
        loadText(std::string("tulostesivu {\n sivu {\n  nimi = \"p\"\n") + keys + areas + " }\n}\n");
        DeviceContext& dc = memoryContext(400, 300);
        EXPECT_EQ(renderPage(kNoWindow, dc, top("potilas"), nullptr, "p"), 1);
        for (const DrawRecord& r : drawn().records()) {
            if (r.kind != DrawRecord::Text) continue;
            EXPECT_GE(r.font.height, 1) << r.text;
            EXPECT_LE(r.font.height, 32767) << r.text;
        }
        EXPECT_TRUE(hitTestPage(kNoWindow, dc, top("potilas"), nullptr, "p", {10, 10}).empty());
        EXPECT_FALSE(drawn().ofKind(DrawRecord::BitmapBlt).empty());
        App().FrontFigure = ReleasePicture(App().FrontFigure);
    }
}

}  // namespace
}  // namespace taskora
