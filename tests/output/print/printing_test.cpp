// The printer object and the print run of print pages: which printers are offered, the
// set-up dialog, the abort dialog while a job prints, the jobs written as PDF files, and the
// "Print Error" box for every way a job fails.
#include "output/print/printing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/printer_setup.h"
#include "platform/profile.h"
#include "platform/test_support.h"
#include "platform/window.h"
#include "tests/output/print/print_fixture.h"

namespace taskora {
namespace {

using PrintingTest = PrintTest;

// Turns printers into their PrinterLine texts, in list order, so that whole lists can be compared
// and a failure shows readable names.
std::vector<std::string> linesOf(const std::vector<PrinterInfo>& printers) {
    std::vector<std::string> lines;
    for (const PrinterInfo& p : printers) lines.push_back(PrinterLine(p));
    return lines;
}

TEST_F(PrintingTest, TheProfileNamesThePrintersAndAPdfFileIsAlwaysOffered) {
    setDevice("HP LaserJet III,HPPCL5A,LPT1:");
    // The value holds the driver and then the ports. Two ports make two offers of one device, on
    // LPT1: and LPT2:, while Toimisto below has one port and gets one line.
    UserProfile().set("devices", "HP LaserJet III", "HPPCL5A,LPT1:,LPT2:");
    UserProfile().set("devices", "Toimisto", "CUPS,toimisto");
    EXPECT_EQ(CurrentPrinter().device, "HP LaserJet III");
    EXPECT_EQ(CurrentPrinter().port, "LPT1:");
    // A Printer built without an argument starts with the profile's current printer.
    EXPECT_EQ(Printer().printer().device, "HP LaserJet III");
    EXPECT_EQ(linesOf(AvailablePrinters()),
              (std::vector<std::string>{"HP LaserJet III on LPT1:", "HP LaserJet III on LPT2:", "Toimisto on toimisto",
                                        "PDF on FILE:"}));
    EXPECT_TRUE(AvailablePrinters().back().isPdf());
}

// The outcome depends on the machine, so the expected list is built from SystemPrinters() and no
// printer name is fixed.
TEST_F(PrintingTest, WithoutProfileEntriesTheSystemsPrintersStandIn) {
    // The default profile names no printer.
    const std::vector<PrinterInfo> system = SystemPrinters();
    std::vector<std::string> want = linesOf(system);
    want.push_back("PDF on FILE:");
    EXPECT_EQ(linesOf(AvailablePrinters()), want);
    if (system.empty()) {
        EXPECT_EQ(CurrentPrinter().device, "");
    } else {
        // The system default counts if it has a device name; otherwise the first printer is
        // expected. The else branch guarantees that front() has an element.
        const PrinterInfo fallback = SystemDefaultPrinter().device.empty() ? system.front() : SystemDefaultPrinter();
        EXPECT_EQ(CurrentPrinter().device, fallback.device);
    }
}

// The texts are compared exactly, so the two full stops that end three of the reasons are part of
// what is expected.
TEST_F(PrintingTest, ReasonsOfAFailedJob) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {SP_OUTOFMEMORY, "'Sivu' not printed. Out of memory."},
        {SP_OUTOFDISK, "'Sivu' not printed. Out of disk space."},
        {SP_USERABORT, "'Sivu' not printed. Printing aborted in Print Manager.."},
        {SP_APPABORT, "'Sivu' not printed. Printing canceled.."},
        {SP_ERROR, "'Sivu' not printed. Error encountered during print.."},
        {-9, "'Sivu' not printed. Error encountered during print.."},  // a code the spooler never gives
    };
    for (const Case& c : cases) EXPECT_EQ(PrintErrorText("Sivu", c.code), c.text) << c.code;
    // A title with a conversion in it is a text, not a format.
    EXPECT_EQ(PrintErrorText("100%s", SP_ERROR), "'100%s' not printed. Error encountered during print..");
}

// A window the print run disables while it prints.
class Owner : public Window {
public:
    Owner() : Window(ClassNamed("Tuloste")) {}
};

// Filled by the page callback while print() runs and checked after it returns, when the dialog is
// already gone.
struct Seen {
    std::vector<std::string> dialogTexts;  // the abort dialog's title, printer and port lines
    std::vector<int> pages;
    std::vector<Size> pageSizes;
};

// The callback keeps a reference to seen, so seen must outlive the returned Printout and its
// copies. Using one Seen for two jobs appends to pages and pageSizes but keeps the dialog texts
// first read.
Printout pagesThatLook(Seen& seen, int pages) {
    Printout p;
    p.title = "Sivu";
    p.pageCount = pages;
    p.printPage = [&seen](DeviceContext& dc, int page) {
        seen.pages.push_back(page);
        seen.pageSizes.push_back({dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)});
        dc.SelectFont(ArialFont(60));
        dc.TextOut(100, 100, "Sivu " + std::to_string(page));
        // The dialog is up only during the job, so it is read from inside the callback, and once.
        // If it is not found, the vector stays empty and the next page tries again.
        if (seen.dialogTexts.empty()) {
            auto* d = dynamic_cast<DialogWindow*>(WindowFromHandle(FindWindow("", "Print")));
            if (d) seen.dialogTexts = {d->itemText(101), d->itemText(102), d->itemText(103)};
        }
    };
    return p;
}

TEST_F(PrintingTest, APrintRunShowsTheAbortDialogAndWritesEveryPage) {
    auto* owner = new Owner();
    ASSERT_EQ(owner->create(nullptr, "Tuloste", 0, 0, 400, 300), 1);
    keep(owner->hwnd());
    // The entry's third field is the port, here the path of sivu.pdf, so the job is expected in
    // that file and the dialog's port line shows the path.
    Printer printer(ParsePrinterEntry(pdfPrinter("sivu.pdf")));
    Seen seen;
    EXPECT_EQ(printer.print(owner->hwnd(), pagesThatLook(seen, 2)), 1);
    EXPECT_EQ(seen.pages, (std::vector<int>{1, 2}));
    EXPECT_GT(seen.pageSizes[0].cx, 2000);  // an A4 or Letter page at the printer's resolution
    EXPECT_EQ(seen.dialogTexts, (std::vector<std::string>{"Sivu", "on the PDF Printer", "connected to " + path("sivu.pdf")}));
    EXPECT_EQ(PdfPageCount(readFile("sivu.pdf")), 2);
    EXPECT_TRUE(test::ShownMessageBoxes().empty());
    EXPECT_EQ(FindWindow("", "Print"), kNoWindow);
}

TEST_F(PrintingTest, AFailedOrCancelledJobIsReportedInThePrintErrorBox) {
    struct Case {
        const char* what;
        std::string printer;
        bool cancel;  // presses Cancel in the abort dialog while page 1 is drawn
        const char* reason;
    } cases[] = {
        {"a printer that is not there", "Ei ole,XYZ,LPT9:", false, "Error encountered during print."},
        {"no printer at all", "", false, "Error encountered during print."},
        {"a PDF file in a directory that is not there", pdfPrinter("ei/ole/sivu.pdf"), false,
         "Error encountered during print."},
        {"Cancel while printing", pdfPrinter("kesken.pdf"), true, "Printing canceled."},
    };
    for (const Case& c : cases) {
        // Exactly one box is expected per case, so those recorded for the previous case must be
        // cleared first.
        test::Reset();
        Printer printer(ParsePrinterEntry(c.printer));
        Printout p;
        p.title = "Sivu";
        int drawn = 0;
        // A failed ASSERT_NE leaves this lambda alone; print() and the checks after it still run.
        p.printPage = [&](DeviceContext&, int) {
            ++drawn;
            if (!c.cancel) return;
            auto* d = dynamic_cast<DialogWindow*>(WindowFromHandle(FindWindow("", "Print")));
            ASSERT_NE(d, nullptr);
            auto* cancel = dynamic_cast<PushButton*>(d->item(IDCANCEL));
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        };
        EXPECT_EQ(printer.print(kNoWindow, p), 0) << c.what;
        ASSERT_EQ(test::ShownMessageBoxes().size(), 1u) << c.what;
        const test::ShownMessageBox& box = test::ShownMessageBoxes()[0];
        // The reason has its own full stop and the message adds another: Cancel gives "'Sivu' not
        // printed. Printing canceled..".
        EXPECT_EQ(box.text, std::string("'Sivu' not printed. ") + c.reason + ".") << c.what;
        EXPECT_EQ(box.caption, "Print Error") << c.what;
        // The style can also hold button bits, so the mask keeps just the icon.
        EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONSTOP) << c.what;
        EXPECT_EQ(FindWindow("", "Print"), kNoWindow) << c.what;
        if (c.cancel) {
            EXPECT_EQ(drawn, 1) << c.what;
            // A cancelled job may leave a file or none; either way no pages may be counted.
            EXPECT_EQ(PdfPageCount(test::Exists(path("kesken.pdf")) ? readFile("kesken.pdf") : ""), 0) << c.what;
        }
    }
}

TEST_F(PrintingTest, ThePdfFilePrinterAsksForItsFile) {
    Printer printer(PdfFilePrinter());
    Seen seen;
    // Cancelling the question prints nothing and says nothing.
    test::ScriptFileDialog("");
    EXPECT_EQ(printer.print(kNoWindow, pagesThatLook(seen, 1)), 0);
    EXPECT_TRUE(seen.pages.empty());
    EXPECT_TRUE(test::ShownMessageBoxes().empty());
    ASSERT_EQ(test::ShownFileDialogs().size(), 1u);
    EXPECT_EQ(test::ShownFileDialogs()[0].pattern, "*.pdf");

    test::ScriptFileDialog(path("valittu.pdf"));
    EXPECT_EQ(printer.print(kNoWindow, pagesThatLook(seen, 1)), 1);
    EXPECT_EQ(PdfPageCount(readFile("valittu.pdf")), 1);
    // The first run drew no page, so these texts come from the second. The port line names the
    // chosen file, not FILE:.
    EXPECT_EQ(seen.dialogTexts[2], "connected to " + path("valittu.pdf"));
    // The printer still asks next time.
    EXPECT_EQ(printer.printer().port, "FILE:");
}

// Chooses the line at position in the set-up dialog's combo box and presses the button.
void chooseInSetup(WindowHandle dialog, int position, int button, std::vector<std::string>* lines, int* preselected) {
    // Runs inside setup() as the scripted answer. The list and the preselected line are copied out
    // before the selection changes; otherwise the caller would get the helper's choice instead of
    // the dialog's own.
    auto* d = dynamic_cast<DialogWindow*>(WindowFromHandle(dialog));
    ASSERT_NE(d, nullptr);
    auto* combo = dynamic_cast<ComboBox*>(d->item(100));
    ASSERT_NE(combo, nullptr);
    *lines = combo->items();
    *preselected = combo->selection();
    combo->setSelection(position);
    auto* b = dynamic_cast<PushButton*>(d->item(button));
    ASSERT_NE(b, nullptr);
    b->click();
    test::RunUntilIdle();
}

TEST_F(PrintingTest, TheSetupDialogChoosesThePrinterOfThisObjectOnly) {
    setDevice("HP LaserJet III,HPPCL5A,LPT1:");
    UserProfile().set("devices", "HP LaserJet III", "HPPCL5A,LPT1:,LPT2:");
    // Taken after the entries are set, so the comparison at the end shows whether choosing a
    // printer wrote to the profile.
    const std::string profileBefore = UserProfile().text();
    struct Case {
        const char* what;
        int position;
        int button;  // IDOK, IDCANCEL or 101 "&Setup" (which stays in the dialog)
        int result;
        const char* port;
    } cases[] = {
        {"OK on the second port", 1, IDOK, 1, "LPT2:"},
        {"Cancel", 2, IDCANCEL, 0, "LPT2:"},
        {"OK on the PDF file", 2, IDOK, 1, "FILE:"},
    };
    // One object serves all cases, and each starts from the last result: OK moves it from LPT1: to
    // LPT2:, Cancel keeps LPT2: although position 2 was selected, and the last OK gives FILE:.
    Printer printer;
    int preselected = -1;
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        const PrinterInfo before = printer.printer();
        // Queued before setup() is called, because setup() returns only once the dialog is
        // answered.
        test::ScriptDialog([&](WindowHandle d) { chooseInSetup(d, c.position, c.button, &lines, &preselected); });
        EXPECT_EQ(printer.setup(kNoWindow), c.result) << c.what;
        EXPECT_EQ(printer.printer().port, c.port) << c.what;
        EXPECT_EQ(lines, (std::vector<std::string>{"HP LaserJet III on LPT1:", "HP LaserJet III on LPT2:", "PDF on FILE:"}));
        // The object's own printer is the one preselected.
        EXPECT_EQ(lines[static_cast<size_t>(preselected)], PrinterLine(before)) << c.what;
    }
    ASSERT_FALSE(test::ShownDialogs().empty());
    EXPECT_EQ(test::ShownDialogs()[0].caption, "Select Printer");
    // "&Setup" leaves the dialog open: the default button then answers it.
    test::ScriptDialog([&](WindowHandle d) { chooseInSetup(d, 0, 101, &lines, &preselected); });
    EXPECT_EQ(printer.setup(kNoWindow), 1);
    EXPECT_EQ(printer.printer().port, "LPT1:");
    EXPECT_EQ(UserProfile().text(), profileBefore);
    // A new object reads the profile again and so starts at LPT1:.
    EXPECT_EQ(Printer().printer().port, "LPT1:");
}

}  // namespace
}  // namespace taskora
