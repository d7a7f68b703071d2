// The frame's text windows: numbered by the frame's counter, "Open" through the file dialog,
// a file that cannot be read opening nothing, and the frame's Print and Printer setup
// reaching the active text window.
#include "shell/controls/frame_text_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/test_support.h"
#include "shell/frame_menu.h"
#include "shell/main_frame.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

class FrameTextWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        loadText("sovellus {\n nimi = \"testi\"\n running = \"YES\"\n lopetuskysymys = \"quick\"\n}\n", 1);
    }
    void profile(const std::string& text) {
        test::WriteBytes(path("win.ini"), text);
        ReloadUserProfile();
    }
    TextFileWindow* titled(MainFrame* f, const std::string& title) {
        for (WindowHandle child : f->children())
            if (GetWindowText(child) == title) return dynamic_cast<TextFileWindow*>(WindowFromHandle(child));
        return nullptr;
    }
    // Types into the window that has the focus, key by key as the user does (letters,
    // digits, blanks and commas).
    void type(const std::string& text) {
        for (char c : text) {
            if (c >= 'a' && c <= 'z') test::SendKey(GetFocus(), static_cast<uint32_t>(c - 32));
            else if (c >= 'A' && c <= 'Z') test::SendKey(GetFocus(), static_cast<uint32_t>(c), test::kShift);
            else if (c >= '0' && c <= '9') test::SendKey(GetFocus(), static_cast<uint32_t>(c));
            else if (c == ',') test::SendKey(GetFocus(), VK_OEM_COMMA);
            else test::SendKey(GetFocus(), VK_SPACE);
        }
    }
};

TEST_F(FrameTextWindowTest, NewWindowsAreNumberedAndTakeTypedText) {
    MainFrame* f = openFrame();
    test::SendCommand(f->hwnd(), CM_FILENEW);
    test::SendCommand(f->hwnd(), CM_FILENEW);
    EXPECT_EQ(f->nextTextWindowNumber(), 3);
    TextFileWindow* first = titled(f, FormatMessageText(1032, {1}));
    TextFileWindow* second = titled(f, FormatMessageText(1032, {2}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(f->activeChild(), second->hwnd());
    type("Mittaus 12,5 m");
    EXPECT_EQ(second->text(), "Mittaus 12,5 m");
    EXPECT_EQ(first->text(), "");
    // Saved through the frame's Save As, which goes to the active window.
    test::ScriptFileDialog(path("mittaus.txt"));
    test::SendCommand(f->hwnd(), CM_FILESAVEAS);
    EXPECT_EQ(readFile("mittaus.txt"), "Mittaus 12,5 m");
}

TEST_F(FrameTextWindowTest, OpenReadsTheChosenFileAndAFileThatCannotBeReadOpensNothing) {
    writeFile("muistio.txt", "Ensimmäinen rivi\r\ntoinen\r\n");
    MainFrame* f = openFrame();
    test::ScriptFileDialog("");
    test::SendCommand(f->hwnd(), CM_FILEOPEN);
    EXPECT_TRUE(f->children().empty()) << "cancelled";
    ASSERT_EQ(test::ShownFileDialogs().size(), 1u);
    EXPECT_EQ(test::ShownFileDialogs()[0].pattern, "*.*");

    test::ScriptFileDialog(path("muistio.txt"));
    test::SendCommand(f->hwnd(), CM_FILEOPEN);
    TextFileWindow* w = titled(f, FormatMessageText(1032, {1}));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text(), L1("Ensimmäinen rivi\r\ntoinen\r\n"));
    EXPECT_FALSE(w->isModified());

    // A directory in place of the file: a box says so and no window opens to save over it.
    std::filesystem::create_directory(path("kansio"));
    test::ScriptFileDialog(path("kansio"));
    test::SendCommand(f->hwnd(), CM_FILEOPEN);
    EXPECT_EQ(f->children().size(), 1u);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_NE(test::ShownMessageBoxes()[0].text.find("kansio"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(path("kansio")));
}

// Picks the second line of the printer set-up and presses OK.
void chooseSecondPrinter(WindowHandle dialog) {
    auto* d = dynamic_cast<DialogWindow*>(WindowFromHandle(dialog));
    ASSERT_NE(d, nullptr);
    auto* combo = dynamic_cast<ComboBox*>(d->item(100));
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(combo->items().size(), 2u);
    combo->setSelection(1);
    dynamic_cast<PushButton*>(d->item(IDOK))->click();
    test::RunUntilIdle();
}

TEST_F(FrameTextWindowTest, PrintAndPrinterSetupReachTheActiveTextWindow) {
    const std::string first = path("eka.pdf"), second = path("toka.pdf");
    profile("[windows]\ndevice=Raportti,PDF," + first + "\n[devices]\nRaportti=PDF," + first + "\nArkisto=PDF," +
            second + "\n");
    MainFrame* f = openFrame();
    test::SendCommand(f->hwnd(), CM_FILENEW);
    type("Tulostettava teksti");
    test::SendCommand(f->hwnd(), kCmdPrintChild);
    EXPECT_EQ(readFile("eka.pdf").substr(0, 5), "%PDF-") << "on the profile's printer";

    // The set-up lists the profile's printers, the current one chosen; OK takes another.
    std::vector<std::string> lines;
    test::ScriptDialog([&lines](WindowHandle d) {
        auto* combo = dynamic_cast<ComboBox*>(dynamic_cast<DialogWindow*>(WindowFromHandle(d))->item(100));
        lines = combo->items();
        EXPECT_EQ(combo->selection(), 0);
        chooseSecondPrinter(d);
    });
    test::SendCommand(f->hwnd(), kCmdPrinterSetup);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Raportti on " + first);
    EXPECT_EQ(lines[1], "Arkisto on " + second);
    ASSERT_EQ(test::ShownDialogs().size(), 1u);
    EXPECT_EQ(test::ShownDialogs()[0].caption, "Select Printer");
    test::SendCommand(f->hwnd(), kCmdPrintChild);
    EXPECT_EQ(readFile("toka.pdf").substr(0, 5), "%PDF-") << "on the printer chosen for this window";

    // Cancel keeps the window's printer.
    test::ScriptDialog([](WindowHandle d) { SendMessage(d, WM_COMMAND, IDCANCEL); });
    test::SendCommand(f->hwnd(), kCmdPrinterSetup);
    std::filesystem::remove(path("toka.pdf"));
    test::SendCommand(f->hwnd(), kCmdPrintChild);
    EXPECT_TRUE(exists("toka.pdf"));
    EXPECT_EQ(test::BeepCount(), 0);
}

TEST_F(FrameTextWindowTest, PrintWithoutAnyPrinterBeeps) {
    profile("[windows]\n");
    MainFrame* f = openFrame();
    test::SendCommand(f->hwnd(), CM_FILENEW);
    test::SendCommand(f->hwnd(), kCmdPrintChild);
    EXPECT_EQ(test::BeepCount(), 1);
}

}  // namespace
}  // namespace taskora
