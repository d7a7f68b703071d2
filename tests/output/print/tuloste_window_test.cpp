// The print page window through its drawing record: the page's geometry in a window and on
// paper, its texts, tables, charts and figures, the lines a click opens, and its keys, menu
// and printing.
#include "output/print/tuloste_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/tree_edits.h"
#include "output/pictures/bitmap_picture.h"
#include "output/print/page_render.h"
#include "output/print/pain_marks.h"
#include "output/print/print_page_hooks.h"
#include "platform/mdi.h"
#include "platform/printer.h"
#include "platform/profile.h"
#include "platform/test_support.h"
#include "shell/shell_hooks.h"
#include "tests/output/pictures/dib_file_fixture.h"
#include "tests/output/print/print_page_fixture.h"

namespace taskora {
namespace {

// Filled by the two recording hooks below, in the order the calls come. Tests compare the whole
// vector, so a missing, extra or swapped call fails. SetUp empties it, and a test that clicks
// several times empties it before each click.
std::vector<std::string> g_opened;

// Stands in for the shell's list window: it notes the title, then whether the caller is choosing
// and whether data came along. A plain opening with data reads "list Kyselyt with data". It
// returns kNoWindow, so no real list window is made.
WindowHandle listOpened(WindowHandle, WindowHandle owner, const char* title, Node*, Node* data, bool choosing) {
    g_opened.push_back(std::string("list ") + title + (choosing ? " choosing" : "") + (data ? " with data" : ""));
    return kNoWindow;
}

// The same for forms: " on record" is added only when a record is handed over, which is how a test
// sees that the current record went along.
WindowHandle queryOpened(WindowHandle, const char* title, Node*, Node* record) {
    g_opened.push_back(std::string("query ") + title + (record ? " on record" : ""));
    return kNoWindow;
}

// Opens print pages inside a real MDI frame while lists and forms are only noted. The recorders
// are set after RegisterPrintPageHooks, so they stay in place whatever the registration put in the
// hooks.
class TulosteWindowTest : public test::PrintPageTest {
protected:
    void SetUp() override {
        test::PrintPageTest::SetUp();
        g_opened.clear();
        RegisterPrintPageHooks();
        ShellHooks().listWindow = &listOpened;
        ShellHooks().queryWindow = &queryOpened;
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
    }
    void TearDown() override {
        // The figure hangs on the application context, not on the window, so it is let go here
        // before the base class takes the rest down. The result is stored back so that the context
        // does not keep the old pointer.
        App().FrontFigure = ReleasePicture(App().FrontFigure);
        test::PrintPageTest::TearDown();
    }
    // Goes through the shell hook as the program does, then empties the message queue so that the
    // window has settled. The cast gives null when the handle belongs to another kind of window,
    // which is why the tests assert the result first.
    TulosteWindow* open(const char* page, Node* first = nullptr, Node* second = nullptr) {
        const WindowHandle h = ShellHooks().printPageWindow(m_frame->hwnd(), "Potilas", page, first, second);
        test::RunUntilIdle();
        return dynamic_cast<TulosteWindow*>(WindowFromHandle(h));
    }
    // Recording must start before the window is invalidated. UpdateWindow then paints at once,
    // without waiting for the queue, so the recording is complete when it is returned.
    const DrawRecording& repaint(TulosteWindow* w) {
        DrawRecording& r = test::StartRecording(w->hwnd());
        InvalidateRect(w->hwnd());
        UpdateWindow(w->hwnd());
        return r;
    }
    // Sizes the window so that its client area is width x height.
    void setClient(TulosteWindow* w, int width, int height) {
        // The frame's share is outer minus client size; adding it to the wanted size gives the
        // outer size to ask for. If the frame took 8 pixels across, a client width of 380 would
        // need 388. A failed assertion here ends only this helper, not the test that called it.
        const Rect outer = GetWindowRect(w->hwnd()), client = GetClientRect(w->hwnd());
        MoveWindow(w->hwnd(), outer.left, outer.top, width + outer.width() - client.width(),
                   height + outer.height() - client.height());
        test::RunUntilIdle();
        ASSERT_EQ(GetClientRect(w->hwnd()).width(), width);
        ASSERT_EQ(GetClientRect(w->hwnd()).height(), height);
    }
    MdiFrame* m_frame = nullptr;
};

// Compares places alone; a text's width and height depend on the font and on the words.
Point corner(const Rect& r) { return {r.left, r.top}; }

// Builds a definition with the single page "potilas". The keys come before the areas, and both
// strings must bring their own line ends, since nothing is added between them.
std::string onePage(const std::string& keys, const std::string& areas) {
    return "tulostesivu {\n sivu {\n  nimi = \"potilas\"\n" + keys + areas + " }\n}\n";
}

// The extra lines are inserted as they are after "teksti" and must end with a newline themselves.
// Without them the area has no place of its own and falls back to (10, 10).
std::string textArea(const char* text, const char* more = "") {
    return std::string("  alue {\n   teksti = \"") + text + "\"\n" + more + "  }\n";
}

TEST_F(TulosteWindowTest, OpensAtAnEighthOfTheScreenAndStretchesTheDefaultPage) {
    loadText(onePage("", textArea("Ensimmäinen") + textArea("Toinen")));
    TulosteWindow* w = open("pot");
    ASSERT_NE(w, nullptr) << "found by the beginning of its name";
    EXPECT_EQ(GetClassName(w->hwnd()), "TulosteWindow");
    EXPECT_EQ(GetWindowText(w->hwnd()), "Potilas");
    EXPECT_EQ(w->windowClass().icon, "ICON_9");
    EXPECT_EQ(w->windowClass().cursor, IDC_CROSS);
    EXPECT_EQ(w->windowClass().background, kWhite);
    EXPECT_TRUE(w->windowClass().style & CS_DBLCLKS);
    EXPECT_FALSE(IsIconic(w->hwnd()));
    // Opened directly instead of through the helper, because the helper has no way to pass the
    // flag.
    const WindowHandle minimised = OpenTulosteWindow(m_frame->hwnd(), "Potilas", "potilas", nullptr, nullptr, 0);
    test::RunUntilIdle();
    EXPECT_TRUE(IsIconic(minimised)) << "flag 0 starts it minimised";
    const Rect outer = GetWindowRect(w->hwnd());
    // An eighth of a 1024 x 768 screen is 128 across and 96 down. The window takes six eighths of
    // it: 768 x 576.
    EXPECT_EQ(outer.left, 128);
    EXPECT_EQ(outer.top, 96);
    EXPECT_EQ(outer.width(), 768);
    EXPECT_EQ(outer.height(), 576);

    // Without "sivuleveys" and "sivukorkeus", or with "0", the page is 190 x 280 units
    // stretched over the client area; two areas without a place both stand at (10, 10).
    struct Case {
        const char* keys;
        double width, height;
    } cases[] = {
        {"", 190, 280},
        {"  sivuleveys = \"0\"\n  sivukorkeus = \"0\"\n", 190, 280},
        {"  sivuleveys = \"95\"\n", 95, 280},
    };
    // The last case gives only the width, so the height must keep its default of 280: the two are
    // defaulted separately.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        nextRun();
        loadText(onePage(c.keys, textArea("Ensimmäinen") + textArea("Toinen")));
        TulosteWindow* page = open("potilas");
        ASSERT_NE(page, nullptr);
        const Rect client = GetClientRect(page->hwnd());
        // The two scales are worked out separately from the client area the window really got,
        // because the window is not resized in this test.
        const double xs = client.width() / c.width, ys = client.height() / c.height;
        const DrawRecording& drawn = repaint(page);
        const DrawRecord* first = drawn.findText(L1("Ensimmäinen"));
        const DrawRecord* second = drawn.findText("Toinen");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Places are cut to whole pixels, not rounded, so the expected values are cut the same
        // way.
        EXPECT_EQ(first->rect.left, static_cast<int>(10 * xs));
        EXPECT_EQ(first->rect.top, static_cast<int>(10 * ys));
        EXPECT_EQ(corner(second->rect), corner(first->rect)) << "the two overlap";
        EXPECT_EQ(first->font.height, static_cast<int>(3 * ys)) << "teksti_koko 3 by default";
        // The letter width comes from the vertical scale too. Stretching the window sideways moves
        // texts apart but does not widen their letters.
        EXPECT_NEAR(first->font.width, 3 * ys * 0.382, 1);
        EXPECT_EQ(first->font.face, "Arial");
        EXPECT_EQ(first->font.quality, PROOF_QUALITY);
        EXPECT_EQ(first->font.pitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    }
}

TEST_F(TulosteWindowTest, AWideWindowStretchesThePageAndPaperKeepsItsProportions) {
    loadText(onePage("", textArea("Kohta", "   vasen x = \"50\"\n   ylä y = \"100\"\n")));
    TulosteWindow* w = open("potilas");
    ASSERT_NE(w, nullptr);
    // A shape far from the page's own, so that the scales differ clearly: 760 / 190 is 4 across,
    // 380 / 280 is about 1.36 down. A shared scale would fail one of the checks below.
    setClient(w, 760, 380);
    const DrawRecord* text = repaint(w).findText("Kohta");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->rect.left, static_cast<int>(50 * 760 / 190.0)) << "4 pixels a unit across";
    // 100 * 380 / 280 is 135.7, which is cut to 135.
    EXPECT_EQ(text->rect.top, static_cast<int>(100 * 380 / 280.0)) << "about 1.36 down";

    // On A4 paper one unit is as wide as it is high, and the page fills the paper in one
    // direction and fits it in the other.
    const std::string pdf = path("sivu.pdf");
    // The third part of the entry is the port, here the file that the PDF goes to.
    std::unique_ptr<PrintJob> job = PrintJob::Start(ParsePrinterEntry("PDF,PDF," + pdf), "sivu");
    ASSERT_NE(job, nullptr);
    DrawRecording onPaper;
    job->dc().setRecording(&onPaper);
    // The window is still passed, but the scale must follow the paper's device context: the 760 x
    // 380 client area would give unequal scales.
    EXPECT_EQ(renderPage(w->hwnd(), job->dc(), nullptr, nullptr, "potilas"), 1);
    const DrawRecord* printed = onPaper.findText("Kohta");
    ASSERT_NE(printed, nullptr);
    // The scale is worked back from where the text landed, at 50 across and 100 down. The landing
    // place is in whole pixels, so the result is slightly off and the checks below leave some
    // room.
    const double xs = printed->rect.left / 50.0, ys = printed->rect.top / 100.0;
    EXPECT_NEAR(xs / ys, 1.0, 0.02);
    const int width = job->dc().GetDeviceCaps(HORZRES), height = job->dc().GetDeviceCaps(VERTRES);
    // The room left is one pixel for each page unit: 190 across and 280 down.
    EXPECT_LE(190 * xs, width + 190);
    EXPECT_LE(280 * ys, height + 280);
    // Either direction may be the one that fills the paper, depending on the paper's shape, so one
    // of them coming close is enough.
    EXPECT_TRUE(std::abs(190 * xs - width) < 190 || std::abs(280 * ys - height) < 280);
    EXPECT_EQ(job->EndDoc(), 1);
}

TEST_F(TulosteWindowTest, RecordValuesAndFieldsFollowTheirText) {
    // The two "käynti" blocks hold different doctors, so the text drawn tells which block was
    // read.
    loadText(
        "potilas {\n sukunimi = \"Virtanen\"\n"
        " käynti {\n  lääkäri = \"Lahti\"\n }\n käynti {\n  lääkäri = \"Koski\"\n }\n}\n");
    // Three ways a value can go: drawn as a text of its own beside the label, put in place of "#"
    // within the label, or missing from the record. The text size is set on the page, not on the
    // areas.
    loadText(onePage("  teksti_koko = \"5\"\n",
                     textArea("Nimi", "   datatieto = \"sukunimi\"\n   ylä y = \"20\"\n") +
                         textArea("Lääkäri: #", "   ylä y = \"30\"\n   tietokenttä {\n    taso = \"potilas\"\n"
                                               "    nimi = \"lääkäri\"\n    taso = \"käynti\"\n   }\n") +
                         textArea("Ei arvoa", "   datatieto = \"puuttuu\"\n   dataoffset = \"70\"\n")));
    TulosteWindow* w = open("potilas", top("potilas"));
    ASSERT_NE(w, nullptr);
    setClient(w, 380, 560);  // 2 pixels a unit each way
    const DrawRecording& drawn = repaint(w);
    const DrawRecord* label = drawn.findText("Nimi");
    const DrawRecord* value = drawn.findText("Virtanen");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(corner(label->rect), (Point{20, 40}));
    // The offset counts from the page's left edge, not from the label: 40 units are 80 pixels.
    // Counted from the label at 10 it would be 100.
    EXPECT_EQ(corner(value->rect), (Point{80, 40})) << "dataoffset 40 by default";
    // Size 5 from the page's "teksti_koko", at 2 pixels a unit.
    EXPECT_EQ(label->font.height, 10);
    const DrawRecord* field = drawn.findText(L1("Lääkäri: Koski"));
    ASSERT_NE(field, nullptr) << "from the last block of that name";
    EXPECT_EQ(corner(field->rect), (Point{20, 60}));
    EXPECT_NE(drawn.findText("Ei arvoa"), nullptr);
    // The three labels, one of them with its field filled in, and "Virtanen".
    EXPECT_EQ(drawn.texts().size(), 4u) << "a missing value prints nothing";
}

// A table of two rows with different column counts. The value columns share 160 units, so the date
// row's 4 columns are 40 units apart and the score row's 6 are 160 / 6, about 26.7. Dates and
// scores of the same block therefore do not stand under each other.
const char* kTableDefinitions =
    "taulukko {\n"
    " määritys {\n  nimi = \"oswestry\"\n"
    "  alue {\n   kuviotyyppi = \"teksti\"\n   datatieto = \"kyselypäivä\"\n   lukumäärä = \"4\"\n  }\n"
    "  alue {\n   kuviotyyppi = \"palkki\"\n   datatieto = \"pisteet\"\n   countx = \"6\"\n   incry = \"10\"\n  }\n"
    " }\n"
    "}\n";

// Changes are measured from the first block, not from the one before. From 20, a score of 25 is
// +25% and 15 is -25%; measured from 25, the last would be -40%. The first cell shows no change.
TEST_F(TulosteWindowTest, TableRowsShowTheBlocksAndTheChangeFromTheFirst) {
    loadText(kTableDefinitions);
    loadText(
        "potilas {\n"
        " kerta {\n  kyselypäivä = \"1.2.1995\"\n  pisteet = \"20\"\n }\n"
        " kerta {\n  kyselypäivä = \"1.3.1995\"\n  pisteet = \"25\"\n }\n"
        " kerta {\n  kyselypäivä = \"1.4.1995\"\n  pisteet = \"15\"\n }\n"
        "}\n");
    loadText(onePage("", textArea("Oswestry", "   taulukko = \"kerta\"\n   mittaustiedot = \"oswestry\"\n"
                                               "   vasen x = \"5\"\n   ylä y = \"40\"\n")));
    TulosteWindow* w = open("potilas", top("potilas"));
    ASSERT_NE(w, nullptr);
    setClient(w, 380, 560);
    const DrawRecording& drawn = repaint(w);
    const DrawRecord* title = drawn.findText("Oswestry");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(corner(title->rect), (Point{10, 80}));
    const int line = title->rect.height();  // one line in page units is this many pixels
    // Row names stand at the area's own x of 5, and the values start at 30. The second score is at
    // 30 + 26.67 = 56.67 units, which is 113.3 pixels and cut to 113.
    struct Cell {
        const char* text;
        double x;  // page units
        int row;   // lines below the title
    } cells[] = {
        {"kyselypäivä", 5, 1}, {"1.2.1995", 30, 1}, {"1.3.1995", 70, 1}, {"1.4.1995", 110, 1},
        {"pisteet", 5, 2},     {"20.0", 30, 2},     {"25.0 +25%", 30 + 160 / 6.0, 2},
        {"15.0 -25%", 30 + 2 * 160 / 6.0, 2},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.text);
        const DrawRecord* t = drawn.findText(L1(c.text));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rect.left, static_cast<int>(c.x * 2));
        // The line height read from the title is already in whole pixels, so a row may be off by
        // one.
        EXPECT_NEAR(t->rect.top, 80 + c.row * line, 1);
    }
}

// With "haku" a cell is the sum divided by its count, with the count in brackets: 30 / 2 gives
// "15.0 (2)" and 36 / 3 gives "12.0 (3)". A sum of 0 still gets its cell, and no change in percent
// is shown.
TEST_F(TulosteWindowTest, SummaryRowsShowTheMeansWithTheirCounts) {
    loadText(kTableDefinitions);
    loadText(
        "ryhmäyhteenveto {\n"
        " kerta {\n  summa-arvo {\n   pisteet = \"30.0000\"\n   n-luku = \"2.0000\"\n  }\n }\n"
        " kerta {\n  summa-arvo {\n   pisteet = \"0\"\n   n-luku = \"2.0000\"\n  }\n }\n"
        " kerta {\n  summa-arvo {\n   pisteet = \"36\"\n   n-luku = \"3.0000\"\n  }\n }\n"
        "}\n");
    loadText(onePage("", textArea("Ryhmä", "   taulukko = \"kerta\"\n   mittaustiedot = \"oswestry\"\n   haku\n")));
    TulosteWindow* w = open("potilas", top("ryhmäyhteenveto"));
    ASSERT_NE(w, nullptr);
    const DrawRecording& drawn = repaint(w);
    for (const char* cell : {"15.0 (2)", "0.0 (2)", "12.0 (3)"}) EXPECT_NE(drawn.findText(cell), nullptr) << cell;

    // Without "haku" a first value of 0 leaves the later cells without a change.
    nextRun();
    // A change from 0 would mean dividing by 0, so the second cell is expected as the bare "5.0".
    loadText(kTableDefinitions);
    loadText("potilas {\n kerta {\n  pisteet = \"0\"\n }\n kerta {\n  pisteet = \"5\"\n }\n}\n");
    loadText(onePage("", textArea("T", "   taulukko = \"kerta\"\n   mittaustiedot = \"oswestry\"\n")));
    TulosteWindow* plain = open("potilas", top("potilas"));
    ASSERT_NE(plain, nullptr);
    const DrawRecording& again = repaint(plain);
    EXPECT_NE(again.findText("0.0"), nullptr);
    EXPECT_NE(again.findText("5.0"), nullptr);
}

TEST_F(TulosteWindowTest, ChartAreasDrawTheirBarsWhereTheDefinitionPlacesThem) {
    loadText(
        "taulukko {\n määritys {\n  nimi = \"kaavio\"\n"
        "  alue {\n   kuviotyyppi = \"teksti\"\n  }\n"
        "  alue {\n   kuviotyyppi = \"palkki\"\n   datatieto = \"pisteet\"\n   leveys = \"100\"\n"
        "   korkeus = \"50\"\n   vasen x = \"10\"\n   ylä y = \"5\"\n   startx = \"1\"\n   incrx = \"1\"\n"
        "   countx = \"6\"\n   starty = \"10\"\n   incry = \"10\"\n   county = \"5\"\n  }\n"
        " }\n}\n");
    std::string record = "potilas {\n";
    // Seven blocks with 5, 10, ... 35, one more than the six columns of the chart, so that one has
    // to be left out.
    for (int i = 1; i <= 7; ++i) record += " kerta {\n  pisteet = \"" + std::to_string(i * 5) + "\"\n }\n";
    loadText(record + "}\n");
    loadText(onePage("", "  alue {\n   grafiikka = \"kaavio\"\n   taulukko = \"kerta\"\n   vasen x = \"20\"\n"
                         "   ylä y = \"30\"\n  }\n"));
    TulosteWindow* w = open("potilas", top("potilas"));
    ASSERT_NE(w, nullptr);
    setClient(w, 380, 560);
    // The first rectangle is the chart's frame; the bars follow it from left to right.
    const auto boxes = repaint(w).ofKind(DrawRecord::Rectangle);
    ASSERT_EQ(boxes.size(), 7u) << "one chart (its \"teksti\" area draws nothing) with six bars";
    // The chart's place in its definition is added to the area's place on the page: 30 and 35
    // units are 60 and 70 pixels, and the size adds 200 and 100.
    EXPECT_EQ(boxes[0].rect, (Rect{60, 70, 260, 170})) << "(20 + 10, 30 + 5) units, 100 x 50";
    // Seven blocks: the bars show the 2nd to the 7th (10 ... 35); a bar's unit is 1.2 pixels.
    EXPECT_EQ(boxes[1].rect.bottom, 150);
    // Bar heights count from zero although "starty" is 10: a score of 10 is still 12 pixels high,
    // and 35 is 42.
    EXPECT_EQ(boxes[1].rect.top, 150 - 12);
    EXPECT_EQ(boxes[6].rect.top, 150 - 42);
}

TEST_F(TulosteWindowTest, FiguresShowTheMarksOfTheRecordThatDrewOnThem) {
    const std::string file = path("etu.bmp");
    // The picture is 40 x 80 while its area is 60 x 120 units, so drawing it has to stretch it.
    test::WriteBytes(file, test::DibBytes(test::DibFile{40, 80, 8, 40, 0, {kBlack}, {}}));
    App().FrontFigure = LoadPicture(file.c_str());
    ASSERT_TRUE(App().FrontFigure && App().FrontFigure->loaded());
    loadText(
        "potilas {\n sukunimi = \"Virtanen\"\n}\n"
        // As the pen questionnaire records them: a "paikkatieto" block for each mark (X), and
        // marks gathered as sub-blocks of one block (O, and one without a mark).
        "kipukuva {\n bitmap = \"etukuva\"\n mittauskerta = \"M1\"\n"
        " paikkatieto {\n  merkki = \"X\"\n  x = \"20\"\n  y = \"40\"\n }\n"
        " paikkatieto {\n  piste {\n   merkki = \"O\"\n  }\n  tyhjä {\n   x = \"3\"\n  }\n }\n}\n");
    // The first area asks for the front figure and the second for the back one; only the front one
    // is loaded.
    loadText(onePage("", "  alue {\n   kuva = \"etukuva\"\n   vasen x = \"50\"\n   ylä y = \"20\"\n"
                         "   leveys = \"60\"\n   korkeus = \"120\"\n  }\n"
                         "  alue {\n   kuva = \"takakuva\"\n   vasen x = \"120\"\n  }\n"));
    TulosteWindow* w = open("potilas", top("potilas"), top("kipukuva"));
    ASSERT_NE(w, nullptr);
    setClient(w, 380, 560);
    const DrawRecording& drawn = repaint(w);
    const auto blits = drawn.ofKind(DrawRecord::BitmapBlt);
    ASSERT_EQ(blits.size(), 1u) << "no back figure is loaded";
    // 60 x 120 units make 120 x 240 pixels, starting from (100, 40).
    EXPECT_EQ(blits[0].rect, (Rect{100, 40, 220, 280}));
    const DrawRecord* x = drawn.findText("X");
    const DrawRecord* o = drawn.findText("O");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(o, nullptr);
    // A mark's x and y are page units from the corner of the area: 20 and 40 become 40 and 80
    // pixels. They do not follow the stretching of the picture, which would put the mark at 60 and
    // 120.
    EXPECT_NEAR((x->rect.left + x->rect.right) / 2.0, 100 + 40, 1) << "centred on the mark";
    EXPECT_NEAR((x->rect.top + x->rect.bottom) / 2.0, 40 + 80, 1);
    EXPECT_NEAR((o->rect.left + o->rect.right) / 2.0, 100 + 2, 1) << "x and y 1 by default";
    EXPECT_EQ(x->font.height, static_cast<int>(8 * 2)) << "marks are 8 units high";
    // The count also shows that the sub-block without "merkki" leaves no mark, though it has an x.
    EXPECT_EQ(drawn.texts().size(), 2u) << "the back figure's record drew nothing";

    // The same record as the first one marks the figure too; none marks it without "bitmap".
    EXPECT_EQ(MarkedRecord("etukuva", top("kipukuva"), nullptr), top("kipukuva"));
    EXPECT_EQ(MarkedRecord("etukuva", top("potilas"), nullptr), nullptr);
    // Here the second record has a "bitmap", but it names the other figure, so having the key is
    // not enough.
    EXPECT_EQ(MarkedRecord("takakuva", top("potilas"), top("kipukuva")), nullptr);
}

// An area's link is matched against "listan nimi". One definition serves both kinds of link, with
// a title for the list and another for the form.
const char* kLinks =
    "resource {\n listan nimi = \"kysely#lista\"\n listan otsikko = \"Kyselyt\"\n datatieto = \"kysely\"\n"
    " kyselyn otsikko = \"Kysely\"\n}\n";

// Tops at 50, 70, 90 and 110 units are 100, 140, 180 and 220 pixels in a 380 x 560 client area.
// The last area has a working link as well as a record value, so only the value can be what stops
// its click.
std::string linkPage() {
    return onePage("", textArea("Kyselyt", "   ylä y = \"50\"\n   käynnistä = \"kysely#lista\"\n") +
                           textArea("Uusi kysely", "   ylä y = \"70\"\n   käynnistä kysely = \"kysely#lista\"\n") +
                           textArea("Ei mitään", "   ylä y = \"90\"\n   käynnistä = \"puuttuva#lista\"\n") +
                           textArea("Arvo", "   ylä y = \"110\"\n   datatieto = \"x\"\n   käynnistä = \"kysely#lista\"\n"));
}

TEST_F(TulosteWindowTest, AClickAnywhereOnALineOpensWhatTheLineNames) {
    loadText(kLinks);
    loadText(linkPage());
    loadText("potilas {\n sukunimi = \"Virtanen\"\n}\n");
    // A form's line hands on the current record of the application, so it has to be set for the
    // "on record" case.
    App().CurrentRecord = top("potilas");
    TulosteWindow* w = open("potilas", top("potilas"));
    ASSERT_NE(w, nullptr);
    setClient(w, 380, 560);
    const DrawRecord* line = repaint(w).findText("Kyselyt");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->rect.top, 100);
    const int height = line->rect.height();
    // A line takes clicks across the whole width but only strictly between its top and bottom:
    // from 101 to 100 + height - 1 for the first one. The last three clicks fall 5 pixels below
    // the tops of their lines.
    struct Case {
        Point at;
        std::vector<std::string> opened;
        const char* why;
    } cases[] = {
        {{370, 101}, {"list Kyselyt with data"}, "far to the right of the text, just below its top"},
        {{2, 100 + height - 1}, {"list Kyselyt with data"}, "at the left edge, just above the bottom"},
        {{200, 100}, {}, "the top itself is not inside"},
        {{200, 100 + height}, {}, "nor the bottom"},
        {{200, 145}, {"query Kysely on record"}, "a form's line opens the form for the current record"},
        {{200, 185}, {}, "a list no definition has opens nothing"},
        {{200, 225}, {}, "an area with a record value takes no click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g_opened.clear();
        test::Click(w->hwnd(), c.at);
        EXPECT_EQ(g_opened, c.opened);
    }
    // The context outlives this test's use of the record, so the pointer is not left behind.
    App().CurrentRecord = nullptr;
}

// Area B names both a list and a form, and only its list opens, so two lists and no form are
// noted. Data goes along even though this window was opened without a record.
TEST_F(TulosteWindowTest, LinesThatOverlapAllAct) {
    loadText(kLinks);
    loadText(onePage("", textArea("A", "   käynnistä = \"kysely#lista\"\n") +
                             textArea("B", "   käynnistä kysely = \"kysely#lista\"\n   käynnistä = \"kysely#lista\"\n")));
    TulosteWindow* w = open("potilas");
    ASSERT_NE(w, nullptr);
    setClient(w, 380, 560);
    // Both lines start at 20 pixels, so 23 is inside both.
    test::Click(w->hwnd(), {300, 23});
    EXPECT_EQ(g_opened, (std::vector<std::string>{"list Kyselyt with data", "list Kyselyt with data"}))
        << "both areas stand at (10, 10); a list goes before a form";
}

// At namespace scope so that the hook's lambda can reach it without capturing anything. The test
// empties it before use.
std::vector<WindowHandle> g_screenPrints;

TEST_F(TulosteWindowTest, KeysMenuAndCommands) {
    loadText(onePage("", textArea("Sivu")));
    ShellHooks().printScreen = [](WindowHandle w) { g_screenPrints.push_back(w); };
    g_screenPrints.clear();
    for (uint32_t key : {VK_BACK, VK_RETURN, VK_ESCAPE, VK_SPACE}) {
        SCOPED_TRACE(key);
        TulosteWindow* w = open("potilas");
        ASSERT_NE(w, nullptr);
        // The handle is kept because the window object must not be touched once the key has closed
        // it; IsWindow needs only the handle.
        const WindowHandle h = w->hwnd();
        test::SendKey(h, key);
        test::RunUntilIdle();
        EXPECT_FALSE(IsWindow(h));
    }
    TulosteWindow* w = open("potilas");
    ASSERT_NE(w, nullptr);
    const WindowHandle h = w->hwnd();
    test::SendKey(h, VK_F7);
    EXPECT_EQ(g_screenPrints, std::vector<WindowHandle>{h});

    // The choice has to be scripted before the click, because the menu comes up while the click is
    // being handled.
    test::ScriptMenuChoice(kCmdToFloppy);
    test::Click(h, {40, 50}, test::Button::Right);
    ASSERT_EQ(test::ShownMenus().size(), 1u);
    // The click is in client coordinates, while the menu is placed in screen coordinates.
    EXPECT_EQ(test::ShownMenus()[0].at, ClientToScreen(h, {40, 50}));
    EXPECT_EQ(test::ShownMenus()[0].menu.textOf(kCmdPrintPage), "Print");
    EXPECT_EQ(test::ShownMenus()[0].menu.textOf(kCmdPrinterSetup), "Printer setup...");
    test::SendCommand(h, kCmdFromFloppy);
    EXPECT_TRUE(IsWindow(h)) << "Korpulle and Korpulta do nothing here";
    test::SendCommand(h, kCmdExitPage);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(TulosteWindowTest, PrintingDrawsThePageThroughTheWindowsPrinter) {
    ::setenv("TASKORA_PROFILE", path("win.ini").c_str(), 1);
    // The order matters: the profile is read again from the new file and given its printer before
    // the window opens, because the window takes its printer when it is made.
    ReloadUserProfile();
    UserProfile().set("windows", "device", "PDF,PDF," + path("tuloste.pdf"));
    loadText(onePage("", textArea("Sivu")));
    TulosteWindow* w = open("potilas");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->printer().printer().port, path("tuloste.pdf")) << "the printer object is made with the window";
    // The file is read right after the key, so printing has to be finished, file included, by the
    // time SendKey returns.
    test::SendKey(w->hwnd(), VK_SNAPSHOT);
    const std::string pdf = test::ReadBytes(path("tuloste.pdf"));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    EXPECT_TRUE(test::ShownMessageBoxes().empty()) << "no Print Error";

    // Page Up and command 102 both show the printer set-up.
    test::SendKey(w->hwnd(), VK_PRIOR);
    test::SendCommand(w->hwnd(), kCmdPrinterSetup);
    int setups = 0;
    // Other dialogs are not counted: the comparison adds 1 for a matching caption and 0 otherwise.
    for (const test::ShownDialog& d : test::ShownDialogs()) setups += d.caption == "Select Printer";
    EXPECT_EQ(setups, 2);
    ::unsetenv("TASKORA_PROFILE");
    // Reading the profile again after the variable is gone keeps later tests from printing into
    // this test's directory.
    ReloadUserProfile();
}

// The two records are tied to the window differently: it cannot go on without the first, while
// losing the second only clears a pointer.
TEST_F(TulosteWindowTest, TheFirstRecordGoingClosesTheWindowAndTheSecondIsForgotten) {
    loadText(onePage("", textArea("Sivu")));
    loadText("potilas {\n a = \"1\"\n}\npotilas {\n b = \"2\"\n}\nkuva {\n c = \"3\"\n}\n");
    Node* first = top("potilas");
    Node* second = top("kuva");
    TulosteWindow* w = open("potilas", first, second);
    ASSERT_NE(w, nullptr);
    const WindowHandle h = w->hwnd();
    Mole* pictures = FindMole(Intern("kuva"), App().DefinitionRoot);
    ASSERT_EQ(ReleaseFromList(&pictures->atoms, second), 1);
    // Checked before the queue runs, so the pointer must be cleared during the release itself and
    // not by a later message.
    EXPECT_EQ(w->secondRecord(), nullptr);
    test::RunUntilIdle();
    ASSERT_TRUE(IsWindow(h));
    Mole* patients = FindMole(Intern("potilas"), App().DefinitionRoot);
    ASSERT_EQ(ReleaseFromList(&patients->atoms, first), 1);
    // Closing is checked only after the queue has run, unlike the forgetting above.
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(TulosteWindowTest, AMissingPageLeavesTheWindowBlank) {
    loadText(onePage("", textArea("Sivu")));
    // No page begins with "muu", yet the window still opens; it just has nothing to draw.
    TulosteWindow* w = open("muu");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(repaint(w).records().empty());
    // The result tells whether a page was drawn: 0 without a name, 1 for a page that exists. The
    // name passed in decides, not the page the window was opened with, which is still "muu".
    EXPECT_EQ(renderPage(w->hwnd(), memoryContext(100, 100), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(renderPage(w->hwnd(), memoryContext(100, 100), nullptr, nullptr, "potilas"), 1);
}

}  // namespace
}  // namespace taskora
