// The screen print: the picture's place on the paper, the screen as a device-independent
// bitmap, the progress dialog band by band (and once on a printer that does not band), the
// "Keskeytä" button, the date and time of the print, and F7 printing a whole screen to a
// PDF file.
#include "output/print/screen_print.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/dates.h"
#include "core/latin1.h"
#include "output/output_functions.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/system.h"
#include "platform/test_support.h"
#include "shell/dispo_window.h"
#include "tests/output/print/print_fixture.h"

namespace taskora {
namespace {

using ScreenPrintTest = PrintTest;

// Fitted to the width, 640 x 480 on 2,400 pixels becomes 2400 * 480 / 640 = 1800 high, from 150 to
// 1950. With 600 dpi down and 300 across, the height doubles to 3600, more than the width, and the
// offset drops to 0.
TEST(ScreenPrintPlacement, ThePictureIsFittedToThePaperWidth) {
    struct Case {
        const char* what;
        int placement;
        Size picture, paper;
        int dpiX, dpiY;
        // In scaled mode each side has its own factor: 640 * 2 = 1280 and 480 * 3 = 1440. A factor
        // too big for a coordinate, or below zero, gives a side of 0.
        double xScale, yScale;
        Rect want;
    } cases[] = {
        {"a 640 x 480 screen on 2,400 x 3,300", kFitToWidth, {640, 480}, {2400, 3300}, 300, 300, 1, 1, {0, 150, 2400, 1950}},
        {"a screen of 1024 x 768 on A4 at 300 dpi", kFitToWidth, {1024, 768}, {2480, 3508}, 300, 300, 1, 1, {0, 155, 2480, 2015}},
        {"taller printer pixels: no offset once the height passes the width", kFitToWidth, {640, 480}, {2400, 3300}, 300, 600, 1, 1,
         {0, 0, 2400, 3600}},
        {"scaled at the origin", kScaled, {640, 480}, {2400, 3300}, 300, 300, 2, 3, {0, 0, 1280, 1440}},
        {"any other mode: the whole paper", 2, {640, 480}, {2400, 3300}, 300, 300, 1, 1, {0, 0, 2400, 3300}},
        {"no picture", kFitToWidth, {0, 480}, {2400, 3300}, 300, 300, 1, 1, {}},
        {"a printer that reports no resolution", kFitToWidth, {640, 480}, {2400, 3300}, 0, 300, 1, 1, {}},
        {"scales that are no numbers", kScaled, {640, 480}, {2400, 3300}, 300, 300, 1e300, -1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceDib(c.placement, c.picture, c.paper, c.dpiX, c.dpiY, c.xScale, c.yScale), c.want) << c.what;
}

TEST(ScreenPrintDib, ABitmapBecomesABottomUpDibOf24Bits) {
    Bitmap b(3, 2);
    b.setPixel(0, 0, RGB(255, 0, 0));
    b.setPixel(2, 1, RGB(0, 0, 255));
    const Dib dib = BitmapToDib(b);
    EXPECT_EQ(dib.header.biSize, 40u);
    EXPECT_EQ(dib.header.biWidth, 3);
    EXPECT_EQ(dib.header.biHeight, 2);
    EXPECT_EQ(dib.header.biPlanes, 1);
    EXPECT_EQ(dib.header.biBitCount, 24);
    EXPECT_EQ(dib.header.biCompression, 0u);
    EXPECT_EQ(dib.header.biSizeImage, 24u);  // rows of 9 bytes padded to 12
    // Guards the indexing below. In the bottom row the last pixel starts at 2 * 3 = 6 with its
    // blue byte. The top row starts at 12, and its first red byte is at 12 + 2.
    ASSERT_EQ(dib.bits.size(), 24u);
    // The first stored row is the bottom one: its last pixel is blue, in blue-green-red order.
    EXPECT_EQ(dib.bits[6], 255);
    EXPECT_EQ(dib.bits[8], 0);
    // The top row's first pixel is red.
    EXPECT_EQ(dib.bits[12 + 2], 255);
    EXPECT_EQ(CreateDIBitmap(dib.header, nullptr, dib.bits.data(), dib.bits.size()), b);
    EXPECT_TRUE(BitmapToDib(Bitmap()).isEmpty());
}

TEST_F(ScreenPrintTest, TheCaptureIsClippedToTheDisplay) {
    // The cases at the right and bottom edges are built from the running display's size. Asking
    // for -10 to 50 leaves 0 to 50, so 50 wide; w - 30 to w + 100 leaves 30.
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        Rect asked;
        int width, height;
    } cases[] = {
        {{0, 0, w, h}, w, h},
        {{-10, -20, 50, 40}, 50, 40},
        {{w - 30, h - 10, w + 100, h + 100}, 30, 10},
        {{w, 0, w + 10, 10}, 0, 0},
        {{20, 20, 20, 40}, 0, 0},
    };
    for (const Case& c : cases) {
        const Dib dib = CaptureScreenDib(c.asked);
        EXPECT_EQ(dib.header.biWidth, c.width);
        EXPECT_EQ(dib.header.biHeight, c.height);
        EXPECT_EQ(dib.isEmpty(), c.width == 0);
    }
}

// A printer page in memory, 1,200 x 1,650 pixels at 150 dpi, that prints in `bands` strips (0: it
// does not band). What the progress dialog says is noted at every band; abortAtBand
// presses "Keskeytä" when that band is asked for.
class MemoryPrinter : public ScreenPrintDevice {
public:
    MemoryPrinter(int bands, int abortAtBand = 0) : m_page(1200, 1650), m_bands(bands), m_abortAt(abortAtBand) {
        m_dc = CreatePageDC(m_page, 150, 150);
        m_dc->setRecording(&recording);
    }
    DeviceContext& dc() override {
        noteProgress();
        return *m_dc;
    }
    bool bands() const override { return m_bands > 0; }
    Rect nextBand() override {
        noteProgress();
        // An empty rectangle ends the page. With m_bands at 0 this returns first, so the division
        // below never divides by zero.
        if (m_next >= m_bands) return {};
        const int h = m_page.height() / m_bands;
        ++m_next;
        // m_next is already this band's number, counted from 1, so an abortAtBand of 0 never
        // matches. The band is still returned after the press; the print run has to leave it
        // undrawn.
        if (m_next == m_abortAt) pressAbort();
        return {0, (m_next - 1) * h, m_page.width(), m_next * h};
    }
    int endDoc() override {
        noteProgress();
        ++ended;
        return 1;
    }
    void abortDoc() override { ++aborted; }

    const Bitmap& page() const { return m_page; }
    std::vector<std::string> progress;  // item 403 whenever it changed
    DrawRecording recording;
    int ended = 0, aborted = 0;

private:
    static DialogWindow* dialog() {
        return dynamic_cast<DialogWindow*>(WindowFromHandle(FindWindow("", L1("Tulostetaan kuvaruutu"))));
    }
    // Adds a text only when it differs from the last one noted, so several calls during one band
    // count once.
    void noteProgress() {
        if (DialogWindow* d = dialog())
            if (progress.empty() || progress.back() != d->itemText(403)) progress.push_back(d->itemText(403));
    }
    void pressAbort() {
        DialogWindow* d = dialog();
        ASSERT_NE(d, nullptr);
        auto* button = dynamic_cast<PushButton*>(d->item(2));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(GetWindowText(button->hwnd()), L1("Keskeytä"));
        button->click();
    }

    Bitmap m_page;
    // Draws on m_page and logs to recording. Both are declared earlier and so destroyed later than
    // the context; keep that order.
    std::unique_ptr<DeviceContext> m_dc;
    int m_bands;
    int m_abortAt;
    int m_next = 0;
};

// A 640 x 480 picture: red on the left half, blue on the right.
Dib twoColourScreen() {
    // The colours meet at x = 320. On a page 1,200 wide the factor is 1200 / 640 = 1.875, so the
    // border falls at 600: x = 300 is red and x = 900 blue.
    Bitmap b(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) b.setPixel(x, y, x < 320 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    return BitmapToDib(b);
}

const PrinterInfo kPrinter{"Toimisto", "CUPS", "toimisto"};

TEST_F(ScreenPrintTest, ABandingPrinterCountsItsBandsAndGetsTheWholePicture) {
    MemoryPrinter printer(3);
    EXPECT_EQ(PrintDibOn(printer, kPrinter, twoColourScreen(), kFitToWidth, 1, 1, ScreenPrintJobName()), 0);
    // The starting text is noted when the first band is asked for, before any band is counted. The
    // last number is noted by endDoc() at the latest.
    EXPECT_EQ(printer.progress, (std::vector<std::string>{L1("käynnissä..."), "Tulostetaan kuvapalanen numero 1",
                                                          "Tulostetaan kuvapalanen numero 2",
                                                          "Tulostetaan kuvapalanen numero 3"}));
    EXPECT_EQ(printer.ended, 1);
    EXPECT_EQ(printer.aborted, 0);
    EXPECT_EQ(FindWindow("", L1("Tulostetaan kuvaruutu")), kNoWindow);
    // Fitted to the width of 1,200: 900 high, 75 from the top, across all three bands of 550.
    const Bitmap& page = printer.page();
    // The checks sit just outside and just inside the picture's top and bottom edges. Bands are
    // 1650 / 3 = 550 rows high, so row 76 comes from the first band, and rows 600 and 974 from the
    // second.
    EXPECT_EQ(page.pixel(300, 74), kWhite);
    EXPECT_EQ(page.pixel(300, 76), RGB(255, 0, 0));
    EXPECT_EQ(page.pixel(900, 600), RGB(0, 0, 255));
    EXPECT_EQ(page.pixel(300, 974), RGB(255, 0, 0));
    EXPECT_EQ(page.pixel(300, 976), kWhite);
}

TEST_F(ScreenPrintTest, APrinterThatDoesNotBandIsSentThePictureOnce) {
    MemoryPrinter printer(0);
    EXPECT_EQ(PrintDibOn(printer, kPrinter, twoColourScreen(), kFitToWidth, 1, 1, ScreenPrintJobName()), 0);
    // The starting text is not in the list, so the sending text must be set before the printer is
    // first asked for its context.
    EXPECT_EQ(printer.progress,
              (std::vector<std::string>{L1("Lähetetään kuva kirjoittimelle...")}));
    EXPECT_EQ(printer.ended, 1);
    EXPECT_EQ(printer.page().pixel(900, 600), RGB(0, 0, 255));
}

TEST_F(ScreenPrintTest, TheDialogNamesTheJobAndThePrinter) {
    std::vector<std::string> texts;
    // Longer than the dialog shows: 31 of the 40 characters are expected.
    const std::string longName(40, 'x');
    // Read when the first band is asked for.
    struct Watch : MemoryPrinter {
        using MemoryPrinter::MemoryPrinter;
        std::vector<std::string>* texts = nullptr;
        // Reads the dialog before the base class moves on. Once the texts are filled, later bands
        // skip the block. The focus check shows that the keyboard starts on the button.
        Rect nextBand() override {
            auto* d = dynamic_cast<DialogWindow*>(WindowFromHandle(FindWindow("", L1("Tulostetaan kuvaruutu"))));
            if (d && texts->empty()) {
                *texts = {d->itemText(401), d->itemText(402)};
                EXPECT_EQ(GetFocus(), d->item(2)->hwnd());
            }
            return MemoryPrinter::nextBand();
        }
    } watch(2);
    watch.texts = &texts;
    EXPECT_EQ(PrintDibOn(watch, kPrinter, twoColourScreen(), kFitToWidth, 1, 1, longName), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"Tulostetaan '" + std::string(31, 'x') + "'", "Toimisto portissa toimisto"}));
}

TEST_F(ScreenPrintTest, KeskeytaEndsTheJobWithoutEndingTheDocument) {
    // Four bands of 1650 / 4 = 412 rows, with the press when the second is asked for. The result
    // is then 3, against 0 for a finished job.
    MemoryPrinter printer(4, 2);
    EXPECT_EQ(PrintDibOn(printer, kPrinter, twoColourScreen(), kFitToWidth, 1, 1, ScreenPrintJobName()), 3);
    EXPECT_EQ(printer.aborted, 1);
    EXPECT_EQ(printer.ended, 0);
    // The first band was drawn, the second never was.
    EXPECT_EQ(printer.progress.back(), "Tulostetaan kuvapalanen numero 1");
    // Row 200 lies in the first band. Row 600 lies in the second and within the picture's height,
    // so white there shows that the band was left out.
    EXPECT_EQ(printer.page().pixel(300, 200), RGB(255, 0, 0));
    EXPECT_EQ(printer.page().pixel(300, 600), kWhite);
    EXPECT_EQ(FindWindow("", L1("Tulostetaan kuvaruutu")), kNoWindow);
}

TEST_F(ScreenPrintTest, ThePageCarriesTheDateAndTimeOfThePrint) {
    MemoryPrinter printer(3);
    // The clock may tick while printing, so the time is taken on both sides and the stamp may
    // equal either.
    const std::string before = DateText(DateOfValue(NowValue()));
    EXPECT_EQ(PrintDibOn(printer, kPrinter, twoColourScreen(), kFitToWidth, 1, 1, ScreenPrintJobName()), 0);
    const std::string after = DateText(DateOfValue(NowValue()));
    // More than one stamp may be recorded; the first is examined. The pattern picks stamps out of
    // the other texts and lets the hour start with a blank.
    std::vector<DrawRecord> stamps;
    for (const DrawRecord& r : printer.recording.ofKind(DrawRecord::Text))
        if (std::regex_match(r.text, std::regex("[ 0-9][0-9]:[0-9]{2}:[0-9]{2} [0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{4}")))
            stamps.push_back(r);
    ASSERT_FALSE(stamps.empty());
    EXPECT_TRUE(stamps[0].text == before || stamps[0].text == after) << stamps[0].text;
    EXPECT_NE(stamps[0].text, "12:45:23 17.9.1994");
    EXPECT_EQ(stamps[0].rect.left, 0);
    EXPECT_EQ(stamps[0].rect.top, 0);
    // Drawn into the top band, where it lands: black ink in the page's corner.
    ASSERT_TRUE(stamps[0].clip.has_value());
    EXPECT_EQ(stamps[0].clip->top, 0);
    // The picture is red and blue and starts at row 75, so black in the stamp's rectangle must
    // come from the text. The scan stops at the first black pixel.
    bool ink = false;
    for (int y = 0; y < stamps[0].rect.bottom && !ink; ++y)
        for (int x = 0; x < stamps[0].rect.right && !ink; ++x) ink = printer.page().pixel(x, y) == kBlack;
    EXPECT_TRUE(ink);
}

TEST_F(ScreenPrintTest, PrintDibNeedsAPrinterAndAPicture) {
    struct Case {
        const char* what;
        std::string device;
        bool picture;
        int result;
        const char* file;  // the PDF that must exist afterwards
    } cases[] = {
        {"a picture on a PDF printer", pdfPrinter("naytto.pdf"), true, 0, "naytto.pdf"},
        {"no picture", pdfPrinter("tyhja.pdf"), false, 1, nullptr},
        {"a printer that is not there", "Ei ole,XYZ,LPT9:", true, 2, nullptr},
    };
    for (const Case& c : cases) {
        // PrintDib takes its printer from the profile, so the entry is set before each call. It
        // returns 0 when printed, 1 without a picture and 2 for a printer that is not there.
        setDevice(c.device);
        const Dib dib = c.picture ? twoColourScreen() : Dib{};
        EXPECT_EQ(PrintDib(dib, kFitToWidth, 1, 1, ScreenPrintJobName()), c.result) << c.what;
        if (c.file) {
            EXPECT_EQ(PdfPageCount(readFile(c.file)), 1) << c.what;
        }
        EXPECT_FALSE(test::Exists(path("tyhja.pdf"))) << c.what;
    }
    // With no printer in the profile and none in the system, nothing is printed.
    setDevice("");
    // An empty entry can fall back on a system printer, so this runs only where there is none;
    // elsewhere it could send a page to a real one.
    if (SystemPrinters().empty()) {
        EXPECT_EQ(PrintDib(twoColourScreen(), kFitToWidth, 1, 1, ScreenPrintJobName()), 1);
    }
    // PrintDib reports failure by its result alone, unlike Printer::print(), which shows a box.
    EXPECT_TRUE(test::ShownMessageBoxes().empty());
}

TEST_F(ScreenPrintTest, F7InADispositionPrintsTheWholeScreen) {
    RegisterOutputFunctions();
    setDevice(pdfPrinter("f7.pdf"));
    auto* frame = openMdiFrame();
    ASSERT_NE(frame, nullptr);
    loadText("dispositio {\n nimi = \"valikko\"\n kappale {\n  teksti = \"Tuloste\"\n }\n}\n");
    DispoWindow* w = OpenDisposition(frame, "Valikko", App().DefinitionRoot, nullptr, "valikko", true);
    ASSERT_NE(w, nullptr);
    test::RunUntilIdle();
    // The progress dialog takes the focus for its button, so the window is given it first; the
    // last check then shows that it was handed back.
    SetFocus(w->hwnd());
    test::SendKey(w->hwnd(), VK_F7);
    EXPECT_EQ(PdfPageCount(readFile("f7.pdf")), 1);
    EXPECT_EQ(GetFocus(), w->hwnd()) << "the keys come back to the window that printed";
}

}  // namespace
}  // namespace taskora
