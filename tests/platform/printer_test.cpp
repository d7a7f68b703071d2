// Printers from the profile and print jobs, written to PDF files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/dc.h"
#include "platform/printer.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using PrinterTest = PlatformTest;

// Checks how profile text becomes a printer and how a printer takes pages. ParsePrinterEntry turns
// a device line into a PrinterInfo, PrintJob::Start turns that into a job whose dc() is drawn on
// page by page, and CreatePageDC gives a printer-like context over a bitmap in memory. Files go
// into the fixture's directory, and a win.ini written there is followed by ReloadUserProfile
// before the lookups.
TEST_F(PrinterTest, ProfileEntriesNameThePrinters) {
    struct Case {
        const char* value;
        const char* device;
        const char* driver;
        const char* port;
    };
    // Blanks around a field are dropped while those inside a name stay, and a field that is absent
    // comes back empty.
    const Case cases[] = {
        {"HP LaserJet III,HPPCL5A,LPT1:", "HP LaserJet III", "HPPCL5A", "LPT1:"},
        {" Epson FX-80 , EPSON9 , COM2: ", "Epson FX-80", "EPSON9", "COM2:"},
        {"PDF,PDF,raportti.pdf", "PDF", "PDF", "raportti.pdf"},
        {"", "", "", ""},
        {"Vain nimi", "Vain nimi", "", ""},
    };
    for (const Case& c : cases) {
        PrinterInfo p = ParsePrinterEntry(c.value);
        EXPECT_EQ(p.device, c.device) << c.value;
        EXPECT_EQ(p.driver, c.driver) << c.value;
        EXPECT_EQ(p.port, c.port) << c.value;
    }
    std::ofstream(dir() + "/win.ini") << "[windows]\ndevice=HP LaserJet III,HPPCL5A,LPT1:\n"
                                      << "[devices]\nHP LaserJet III=HPPCL5A,LPT1:,FILE:\nPDF=PDF,out.pdf\n";
    ReloadUserProfile();
    EXPECT_EQ(DefaultPrinter().device, "HP LaserJet III");
    std::vector<PrinterInfo> all = ProfilePrinters();
    // The first [devices] line names two ports, so it yields two entries, LPT1: and then FILE:,
    // and the PDF line adds the third.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].port, "FILE:");
    EXPECT_TRUE(all[2].isPdf());
    EXPECT_FALSE(all[0].isPdf());
}

TEST_F(PrinterTest, APdfJobPrintsEveryPageAtPrinterResolution) {
    std::unique_ptr<PrintJob> job = PrintJob::Start(ParsePrinterEntry("PDF,PDF," + dir() + "/sivu.pdf"), "N\xe4ytt\xf6");
    ASSERT_NE(job, nullptr);
    DeviceContext& first = job->dc();
    EXPECT_EQ(first.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(first.GetDeviceCaps(LOGPIXELSX), 300);
    int width = first.GetDeviceCaps(HORZRES);
    int millimetres = first.GetDeviceCaps(HORZSIZE);
    EXPECT_GT(width, 2000);  // an A4 or Letter page at 300 dpi
    // Pixels over dots per inch, times 25.4, is the width in millimetres: 2480 pixels at 300 dpi
    // give 209.97, reported as a whole number, hence the tolerance.
    EXPECT_NEAR(width * 25.4 / 300, millimetres, 1.0);
    first.SelectFont(ArialFont(60));
    first.TextOut(100, 100, "Sivu 1");
    first.Rectangle(100, 200, 1000, 600);
    EXPECT_EQ(job->EndPage(), 1);
    job->dc().TextOut(100, 100, "Sivu 2");
    // The second page had no EndPage of its own; EndDoc sends it, which makes two pages.
    EXPECT_EQ(job->EndDoc(), 1);
    EXPECT_EQ(job->pagesSent(), 2);
    std::string pdf = ReadBytes(dir() + "/sivu.pdf");
    ASSERT_GT(pdf.size(), 100u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
}

TEST_F(PrinterTest, APageInMemoryHasThePrintersCapabilities) {
    Bitmap page(1200, 1650);
    // The two resolutions differ so that swapped axes would show.
    std::unique_ptr<DeviceContext> dc = CreatePageDC(page, 150, 300);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 1200);
    EXPECT_EQ(dc->GetDeviceCaps(VERTRES), 1650);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 150);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 300);
    // Drawing lands in the caller's bitmap, so its pixels can be read directly.
    dc->FillRect({10, 10, 20, 20}, CreateSolidBrush(RGB(0, 0, 255)));
    EXPECT_EQ(page.pixel(15, 15), RGB(0, 0, 255));
    Bitmap empty;
    EXPECT_EQ(CreatePageDC(empty, 150, 150), nullptr);
    EXPECT_EQ(CreatePageDC(page, 0, 150), nullptr);
}

TEST_F(PrinterTest, NoPrinterStartsNoJob) {
    EXPECT_EQ(PrintJob::Start(PrinterInfo{}, "x"), nullptr);
    EXPECT_EQ(PrintJob::Start(ParsePrinterEntry("Ei ole,XYZ,LPT9:"), "x"), nullptr);
    // A PDF entry with an empty port names no file to write.
    EXPECT_EQ(PrintJob::Start(ParsePrinterEntry("PDF,PDF,"), "x"), nullptr);
    std::unique_ptr<PrintJob> aborted = PrintJob::Start(ParsePrinterEntry("PDF,PDF," + dir() + "/pois.pdf"), "x");
    ASSERT_NE(aborted, nullptr);
    aborted->AbortDoc();
    // After an abort EndDoc reports an error as a negative number, and the file must be gone while
    // the job object still exists.
    EXPECT_LT(aborted->EndDoc(), 0);
    // An abandoned job leaves no file behind that looks printed.
    EXPECT_FALSE(Exists(dir() + "/pois.pdf"));
}

}  // namespace
}  // namespace taskora::test
