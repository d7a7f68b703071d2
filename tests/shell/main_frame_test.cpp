/*
 * Exercises the main frame window from its opening to its exit, with definition text held in
 * strings and scripted answers to message boxes and file dialogs. A test loads its settings and
 * sets its hooks first and opens the frame after that, because the start window, the menu bar and
 * the serial ports are settled while the frame opens. Commands, keys or a close then go to the
 * frame, and the results are read from its child windows, the shared App() state, the log and the
 * files in the working directory. Table-driven tests call nextRun() between cases so that one case
 * does not see the state of the one before.
 */
#include "shell/main_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/file_layer_fault.h"
#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/native_path.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/test_support.h"
#include "shell/dispo_window.h"
#include "shell/frame_menu.h"
#include "shell/shell_hooks.h"
#include "shell/timer_tick.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// The %EXTRA% mark stands just before the closing brace, so replacement text becomes further
// settings of the same sovellus block. An extra setting has to end in a newline to keep the brace
// on its own line.
const char* kApplication =
    "sovellus {\n nimi = \"testi\"\n running = \"YES\"\n ikkunaluokka = \"TestiKehys\"\n pääotsikko = \"Testi\"\n"
    "%EXTRA%}\n";
// The name alku is what the aloitusvalikko setting refers to in the tests below, and the single
// entry lets a plain Return key reach the lopetus function.
const char* kMenu =
    "dispositio {\n nimi = \"alku\"\n escape = \"none\"\n kappale {\n  teksti = \"Loppu\"\n  function = \"lopetus\"\n }\n}\n";

// Adds to the shell fixture a standard application block and a search for child windows by class.
class MainFrameTest : public ShellTest {
protected:
    // The working directory's environ (origin 1) with extra settings.
    void application(const std::string& extra) {
        std::string text = kApplication;
        // 7 is the length of the mark. If the mark were missing, find would give npos and replace
        // would throw std::out_of_range.
        text.replace(text.find("%EXTRA%"), 7, extra);
        // The origin number matters at exit: the block loaded with 1 is written back to environ,
        // while the menu loaded with 0 is left out.
        loadText(text, 1);
        loadText(kMenu, 0);
    }
    // Gives the first match in the order of children(), or kNoWindow when there is none, so a
    // caller can test for absence as well as presence.
    WindowHandle childOfClass(MainFrame* f, const char* className) {
        for (WindowHandle child : f->children())
            if (GetClassName(child) == className) return child;
        return kNoWindow;
    }
};

// The setting counts by its presence: a bare valikko and one with a value both give the menu bar,
// and the Info window is asked for once along with it.
TEST_F(MainFrameTest, MenuBarOnlyWithItsSetting) {
    struct Case {
        const char* extra;
        bool menu;
    } cases[] = {{"", false}, {" valikko\n", true}, {" valikko = \"kyllä\"\n", true}};
    for (const Case& c : cases) {
        // The first case runs on the state that SetUp left, so only later ones need a new run. The
        // comparison works because c is a reference into the array, not a copy.
        if (&c != cases) nextRun();
        // The hook is a lambda without captures, which can reach a static but not an ordinary
        // local. The initializer runs just once, hence the separate reset for each case.
        static int infoWindows = 0;
        infoWindows = 0;
        ShellHooks().infoWindow = [](WindowHandle) -> WindowHandle { ++infoWindows; return kNoWindow; };
        application(c.extra);
        MainFrame* f = openFrame();
        const Menu bar = GetMenu(f->hwnd());
        EXPECT_EQ(!bar.items().empty(), c.menu) << c.extra;
        EXPECT_EQ(infoWindows, c.menu ? 1 : 0) << c.extra;
        if (!c.menu) continue;
        // Stops the test here if the count is off, since the lines below index up to item 5.
        ASSERT_EQ(bar.items().size(), 6u);
        EXPECT_EQ(bar.items()[3].command, 801u);
        EXPECT_EQ(bar.items()[4].text, "&Window");
        EXPECT_EQ(bar.items()[5].command, 999u);
        EXPECT_EQ(bar.textOf(101), "&Print");
        EXPECT_EQ(bar.textOf(102), "P&rinter setup...");
        // The position counts from zero and has to agree with the index of the &Window item
        // checked above.
        EXPECT_EQ(f->windowMenuPosition(), 4);
    }
}

// aloitusvalikko names a disposition to open and aloitustila a start mode. The modem mode and a
// missing setting both leave the frame without children, yet the link is active in all four cases.
TEST_F(MainFrameTest, StartWindowFollowsSettings13And14) {
    struct Case {
        const char* extra;
        const char* childClass;  // null: no child
    } cases[] = {
        {" aloitusvalikko = \"alku\"\n", "DispoWindow"},
        {" aloitustila = \"ftp\"\n", "FTPWindow"},
        {" aloitustila = \"modem\"\n", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        application(c.extra);
        MainFrame* f = openFrame();
        EXPECT_EQ(App().LinkActive, 1);
        if (!c.childClass) {
            EXPECT_TRUE(f->children().empty()) << c.extra;
            continue;
        }
        const WindowHandle child = childOfClass(f, c.childClass);
        ASSERT_NE(child, kNoWindow) << c.extra;
        // Wrapped in std::string because == on two char pointers would compare addresses, not
        // text.
        if (std::string(c.childClass) == "DispoWindow") {
            EXPECT_EQ(GetWindowText(child), MessageText(111));
        }
        if (std::string(c.childClass) == "FTPWindow") {
            EXPECT_TRUE(IsZoomed(child));
            // Recording has to begin before the repaint. InvalidateRect marks the window as
            // needing paint and UpdateWindow paints it at once, so the records are complete when
            // the loop reads them.
            DrawRecording& drawn = test::StartRecording(child);
            InvalidateRect(child);
            UpdateWindow(child);
            std::string all;
            for (const DrawRecord& t : drawn.ofKind(DrawRecord::Text)) {
                // Joins the drawn pieces with single spaces, so the expected sentence holds
                // wherever the lines break between words. For example, "RUNNING" and "PEMAKO"
                // drawn apart still give "RUNNING PEMAKO".
                all += (all.empty() ? "" : " ") + t.text;
                EXPECT_EQ(t.color, RGB(0, 0, 255));
                EXPECT_GE(t.rect.top, 60);
            }
            EXPECT_EQ(all, "FTP-LINKKI RUNNING PEMAKO OY") << "wrapped line by line";
            EXPECT_EQ(drawn.ofKind(DrawRecord::Rectangle).size(), 6u);
        }
    }
}

// The value quick ends the program without a question; another value, or no setting, asks first. A
// No must leave the window, the active link and the missing environ file as they were.
TEST_F(MainFrameTest, ExitAsksUnlessQuickAndWritesBackOnlyTheWorkingEnviron) {
    struct Case {
        const char* extra;
        int answer;  // 0: no question expected
        bool ends;
    } cases[] = {
        {" lopetuskysymys = \"quick\"\n", 0, true},
        {" lopetuskysymys = \"kysy\"\n", IDYES, true},
        {"", IDNO, false},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        application(c.extra);
        MainFrame* f = openFrame();
        const WindowHandle h = f->hwnd();
        // The answer is queued before the close, because the question comes up while the close is
        // being handled.
        if (c.answer) test::ScriptMessageBox(c.answer);
        CloseWindow(h);
        test::RunUntilIdle();
        if (c.answer) {
            // One box per case is the right count only because nextRun() starts the list of shown
            // boxes afresh.
            ASSERT_EQ(test::ShownMessageBoxes().size(), 1u) << c.extra;
            EXPECT_EQ(test::ShownMessageBoxes()[0].text, MessageText(32077));
            EXPECT_EQ(test::ShownMessageBoxes()[0].caption, MessageText(32078));
            // The masks keep just the button set and the icon, so other style bits cannot upset
            // the comparison.
            EXPECT_EQ(test::ShownMessageBoxes()[0].style & (MB_TYPEMASK | MB_ICONMASK), MB_YESNO | MB_ICONSTOP);
        } else {
            EXPECT_TRUE(test::ShownMessageBoxes().empty()) << c.extra;
        }
        EXPECT_EQ(IsWindow(h), !c.ends) << c.extra;
        EXPECT_EQ(App().LinkActive, c.ends ? 0 : 1) << c.extra;
        EXPECT_EQ(std::filesystem::exists(m_dir + "/environ"), c.ends) << c.extra;
        if (!c.ends) continue;
        // The file is written in scrambled form, so its text can be searched only after
        // readScrambled has turned it back.
        const std::string written = readScrambled("environ");
        EXPECT_NE(written.find("ikkunaluokka=\"TestiKehys\""), std::string::npos) << written;
        EXPECT_EQ(written.find("dispositio"), std::string::npos) << "origin 0 stays out";
        EXPECT_EQ(written.find("fontweight"), std::string::npos) << "the base environ is never written";
    }
}

// Losing the saved environment would be worse than not updating it. A partial read at the start or
// a failed write therefore leaves the old file whole, logs the reason and still lets the program
// end.
TEST_F(MainFrameTest, ExitKeepsTheOldEnvironWhenItDidNotReadWholeOrCannotBeWritten) {
    struct Case {
        const char* what;
        int16_t partial;  // as the start left it
        bool renameFails;
        const char* logged;
    } cases[] = {
        {"read only in part at the start", 1, false, "environ did not read whole at the start"},
        {"a disk that fails the write", 0, true, "environ could not be written back"},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        application(" lopetuskysymys = \"quick\"\n");
        // Known old contents are put in place so that a file left alone can be told from one
        // written anew.
        writeScrambled("environ", "the old environ");
        App().EnvironPartial = c.partial;
        MainFrame* f = openFrame();
        const WindowHandle h = f->hwnd();
        // The fault is set after the frame has opened, so that it meets the write at exit and not
        // file work during the start.
        if (c.renameFails) SetFileFault(1, kFaultRename, false);
        CloseWindow(h);
        test::RunUntilIdle();
        // Cleared before readScrambled and the log are used, so that the checks run on a working
        // file layer.
        ClearFileFault();
        EXPECT_FALSE(IsWindow(h)) << "the program still ends: " << c.what;
        EXPECT_EQ(readScrambled("environ"), "the old environ") << c.what;
        EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    }
}

// Success is silent and failure gives one beep, for the import as for the resource dump.
TEST_F(MainFrameTest, ImportAndResourceDumpBeepWhenTheyFail) {
    application("");
    MainFrame* f = openFrame();
    writeFile("tuonti.txt", "asiakas {\n nimi = \"Tuotu\"\n}\n");
    struct Case {
        const char* file;  // the import's choice
        int beeps;
    } imports[] = {{"tuonti.txt", 0}, {"ei-ole.txt", 1}};
    for (const Case& c : imports) {
        // Beeps are compared as a difference because BeepCount() keeps running through the test:
        // two imports and two dumps share one frame.
        const int before = test::BeepCount();
        // The import asks a question and then needs a file name, so both answers are waiting
        // before the command is sent.
        test::ScriptMessageBox(IDYES);
        test::ScriptFileDialog(ToLatin1(m_dir + "/" + c.file));
        test::SendCommand(f->hwnd(), kCmdImportCustomers);
        EXPECT_EQ(test::BeepCount() - before, c.beeps) << c.file;
    }
    EXPECT_NE(FindMole(Intern("asiakas"), App().DefinitionRoot), nullptr) << "the whole file was read";

    int before = test::BeepCount();
    test::SendCommand(f->hwnd(), kCmdResourceDump);
    EXPECT_EQ(test::BeepCount(), before);
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/testi321"));
    // The first dump has shown that the command works, so the beep after the second one comes from
    // the failing rename.
    SetFileFault(1, kFaultRename, false);
    test::SendCommand(f->hwnd(), kCmdResourceDump);
    ClearFileFault();
    EXPECT_EQ(test::BeepCount(), before + 1);
}

// The same quick exit that writes environ elsewhere must leave no file when the working directory
// counts as drive A.
TEST_F(MainFrameTest, OnDriveAExitWritesNothingBack) {
    SetFloppyDirectory(m_dir);
    EXPECT_TRUE(WorkDirOnDriveA());
    application(" lopetuskysymys = \"quick\"\n");
    MainFrame* f = openFrame();
    const WindowHandle h = f->hwnd();
    CloseWindow(h);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/environ"));
    // The working directory has not moved; it stops counting as drive A because the floppy
    // directory is now another one.
    SetFloppyDirectory("/media/elsewhere");
    EXPECT_FALSE(WorkDirOnDriveA());
}

class StubbornChild : public Window {
public:
    // Vetoes a close of the frame, which has to ask its children before it shuts anything down.
    bool canClose() override { return false; }
};

// With quick set there is no question to answer No to, so the refusal can come only from the
// child. The link must still be active and environ unwritten, which shows that the veto comes
// before the shut-down work.
TEST_F(MainFrameTest, ExitIsRefusedWhenAChildRefusesToClose) {
    application(" lopetuskysymys = \"quick\"\n");
    MainFrame* f = openFrame();
    auto* child = new StubbornChild();
    ASSERT_EQ(child->create(f, "Lomake"), 1);
    const WindowHandle h = f->hwnd();
    CloseWindow(h);
    test::RunUntilIdle();
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(IsWindow(child->hwnd()));
    EXPECT_EQ(App().LinkActive, 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/environ"));
}

// The menu's end entry takes the same way out as closing the frame, question included, since this
// application block has no quick setting.
TEST_F(MainFrameTest, EndEntryClosesTheFrameThroughItsQuestion) {
    application(" aloitusvalikko = \"alku\"\n");
    MainFrame* f = openFrame();
    const WindowHandle h = f->hwnd();
    const WindowHandle menu = childOfClass(f, "DispoWindow");
    ASSERT_NE(menu, kNoWindow);
    test::ScriptMessageBox(IDNO);
    test::SendKey(menu, VK_RETURN);
    test::RunUntilIdle();
    EXPECT_TRUE(IsWindow(h)) << "No keeps the program";
    // The second Return goes to the same menu window, so the refused exit must have left it
    // usable.
    test::ScriptMessageBox(IDYES);
    test::SendKey(menu, VK_RETURN);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
    // The list gathers both rounds: the No and the Yes, with no question asked twice.
    EXPECT_EQ(test::ShownMessageBoxes().size(), 2u);
}

// The commands share one frame, so their order counts: 402 is checked against an empty child list
// and has to come before the commands that open windows.
TEST_F(MainFrameTest, FrameCommands) {
    application("");
    MainFrame* f = openFrame();
    test::SendCommand(f->hwnd(), kCmdLinkOff);
    EXPECT_EQ(App().LinkActive, 0);
    test::SendCommand(f->hwnd(), kCmdLinkOn);
    EXPECT_EQ(App().LinkActive, 1);
    test::SendCommand(f->hwnd(), 402);
    EXPECT_TRUE(f->children().empty());
    test::SendCommand(f->hwnd(), kCmdEmptyDisposition);
    EXPECT_NE(childOfClass(f, "DispoWindow"), kNoWindow);
    test::SendCommand(f->hwnd(), kCmdCopyright);
    test::SendCommand(f->hwnd(), kCmdPrintHelp);
    // Pages are reported in the order they were opened, as title and file name parted by a bar.
    EXPECT_EQ(OpenHelpPages(f->hwnd()),
              (std::vector<std::string>{"COPYRIGHT|doc\\right.txt", "PRINT HELP|doc\\print.txt"}));
    test::SendCommand(f->hwnd(), CM_FILENEW);
    EXPECT_NE(childOfClass(f, "TextFileWindow"), kNoWindow);
    // The first text window takes number 1 into its title and moves the counter on, so the next
    // one would get 2.
    EXPECT_EQ(GetWindowText(childOfClass(f, "TextFileWindow")), FormatMessageText(1032, {1}));
    EXPECT_EQ(f->nextTextWindowNumber(), 2);
}

}  // namespace
}  // namespace taskora

namespace taskora {
namespace {

// File-level state, because the hook that fills it is a plain function and has no other link to
// the test.
std::vector<std::string> g_triedPorts;
std::vector<WindowHandle> g_failedPorts;
std::string g_workingPort;

// Creates a real window titled with the port name and reports 0 in status for the working port, -2
// for others. The window comes back even on failure, so closing it falls to the caller, and the
// title later tells which port was kept.
WindowHandle fakeCommWindow(WindowHandle frame, const char* port, int* status) {
    g_triedPorts.push_back(port);
    auto* w = new Window();
    w->create(WindowFromHandle(frame), port);
    *status = g_workingPort == port ? 0 : -2;
    if (*status < 0) g_failedPorts.push_back(w->hwnd());
    return w->hwnd();
}

// The port in modeemi is tried first, then COM1 and COM2, stopping at the first that opens and
// never trying one twice. With COM2 set and nothing working the order is COM2, COM1; with COM5 set
// and COM2 working it is COM5, COM1, COM2.
TEST_F(MainFrameTest, SerialWindowTriesTheModemPortThenTheUsualOnes) {
    struct Case {
        const char* extra;
        const char* working;  // the port that opens ("" none)
        std::vector<std::string> tried;
    } cases[] = {
        {"", "COM2", {"COM1", "COM2"}},
        {" modeemi = \"\"\n", "", {"COM1", "COM2"}},
        {" modeemi = \"COM1\"\n", "COM1", {"COM1"}},
        {" modeemi = \"COM2\"\n", "", {"COM2", "COM1"}},
        {" modeemi = \"COM5\"\n", "COM2", {"COM5", "COM1", "COM2"}},
        {" modeemi = \"COM5\"\n", "COM5", {"COM5"}},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        g_triedPorts.clear();
        g_failedPorts.clear();
        g_workingPort = c.working;
        // Has to be set before openFrame(), which tries the ports as part of opening.
        ShellHooks().commWindow = &fakeCommWindow;
        application(c.extra);
        openFrame();
        EXPECT_EQ(g_triedPorts, c.tried) << c.extra;
        for (WindowHandle failed : g_failedPorts) EXPECT_FALSE(IsWindow(failed)) << "a window without its port is closed";
        const WindowHandle kept = App().CommWindow;
        if (*c.working) {
            ASSERT_TRUE(IsWindow(kept)) << c.extra;
            EXPECT_EQ(GetWindowText(kept), c.working);
        } else {
            EXPECT_EQ(kept, kNoWindow) << c.extra;
        }
    }
}

// A file in talle is taken when the environ came from text and the file's form agrees with the
// talle salattu setting. Scrambled text without the setting yields no disposition, and a tree from
// the store skips even a plain file.
TEST_F(MainFrameTest, DefinitionFilesOfTalleAreReadOnlyFromEnvironText) {
    struct Case {
        const char* what;
        int16_t environLoaded;
        const char* extra;
        bool scrambledFile;
        bool loaded;
    } cases[] = {
        {"plain", 1, "", false, true},
        {"scrambled with the setting", 1, " talle salattu = \"TRUE\"\n", true, true},
        {"scrambled without it", 1, "", true, false},
        {"tree from the store", 0, "", false, false},
    };
    const std::string menu = "dispositio {\n nimi = \"tallesta\"\n}\n";
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        application(c.extra);
        std::filesystem::create_directories(m_dir + "/talle");
        if (c.scrambledFile) writeScrambled("talle/tallesta", menu);
        else writeFile("talle/tallesta", menu);
        writeFile("talle/lukossa", "dispositio {\n nimi = \"lukossa\"\n}\n");
        // The lock is a file of the same name with .lck added. The locked file is itself plain and
        // well formed, so its absence from the tree is due to the lock.
        writeFile("talle/lukossa.lck", "kirjoitus");
        // Set by hand between loading the text and opening the frame, since the opening is when
        // talle is read.
        App().EnvironLoaded = c.environLoaded;
        openFrame();
        EXPECT_EQ(FindDisposition(App().DefinitionRoot, "tallesta") != nullptr, c.loaded) << c.what;
        EXPECT_EQ(FindDisposition(App().DefinitionRoot, "lukossa"), nullptr) << c.what << ": a locked file stays out";
    }
}

// Mode names are compared with case: "PEN" opens nothing although "pen" does.
TEST_F(MainFrameTest, StartModesPenAndSetupOpenTheirWindowsInTheFrame) {
    static std::vector<std::string> opened;
    struct Case {
        const char* mode;
        std::vector<std::string> opened;
    } cases[] = {{"pen", {"pen"}}, {"setup", {"setup in frame"}}, {"PEN", {}}};
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        opened.clear();
        ShellHooks().penQuestionnaire = [](WindowHandle) -> WindowHandle { opened.push_back("pen"); return kNoWindow; };
        ShellHooks().installerWindow = [](WindowHandle frame) -> WindowHandle {
            // The hook may be given no frame, so the recorded text shows which way the frame
            // called it.
            opened.push_back(frame ? "setup in frame" : "setup alone");
            return kNoWindow;
        };
        application(std::string(" aloitustila = \"") + c.mode + "\"\n");
        openFrame();
        EXPECT_EQ(opened, c.opened) << c.mode;
    }
}

// List commands are seen through the window hooks, disposition commands by counting DispoWindow
// children. 401 and 852 leave two of them and 414 leaves four, while the others leave none.
TEST_F(MainFrameTest, ListAndDispositionCommandsOpenTheirWindows) {
    struct Case {
        uint32_t command;
        const char* listName;  // null: dispositions
        int dispositions;
    } cases[] = {
        {406, "myyntitilaus#lista", 0}, {407, "tilivienti#lista", 0}, {408, "pidätys#lista", 0},
        {601, "depressio1#lista", 0},   {602, "käyttäjätunnus#lista", 0}, {704, "verkko#lista", 0},
        {851, "muokkaus#lista", 0},     {703, "omanimi#lista", 0},       {401, nullptr, 2},
        {852, nullptr, 2},              {414, nullptr, 4},
    };
    static std::string opened;
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        opened.clear();
        // A data name of its own for each command, such as tieto406 for 406, that no loaded text
        // defines as a Mole. A Mole of that name in the tree must therefore have been made by the
        // command.
        const std::string data = "tieto" + std::to_string(c.command);
        if (c.listName)
            loadText(std::string("resource {\n listan nimi = \"") + c.listName + "\"\n datatieto = \"" + data +
                     "\"\n listan otsikko = \"Lista\"\n kyselyn otsikko = \"Kysely\"\n}\n");
        ShellHooks().listWindow = [](WindowHandle, WindowHandle, const char* title, Node*, Node* mole,
                                     bool) -> WindowHandle {
            // Notes whether a Mole was passed, so a list opened without its data would fail the
            // comparison.
            opened = std::string("list ") + title + (mole ? " on its Mole" : "");
            return kNoWindow;
        };
        ShellHooks().queryWindow = [](WindowHandle, const char* title, Node*, Node*) -> WindowHandle {
            opened = std::string("query ") + title;
            return kNoWindow;
        };
        application("");
        MainFrame* f = openFrame();
        test::SendCommand(f->hwnd(), c.command);
        test::RunUntilIdle();
        int dispositions = 0;
        for (WindowHandle child : f->children())
            if (GetClassName(child) == "DispoWindow") {
                ++dispositions;
                EXPECT_EQ(GetWindowText(child), "Dispositio");
            }
        EXPECT_EQ(dispositions, c.dispositions) << c.command;
        if (!c.listName) continue;
        // 703 is the one list command here that opens a query window, titled from kyselyn otsikko
        // instead of listan otsikko.
        EXPECT_EQ(opened, c.command == 703 ? "query Kysely" : "list Lista on its Mole") << c.command;
        // The type is asserted first because the cast below is valid only for a Mole.
        ASSERT_EQ(App().DefinitionRoot->type, kTypeMole) << c.command;
        EXPECT_EQ(static_cast<Mole*>(App().DefinitionRoot)->name, Intern(data.c_str()))
            << "the missing data Mole is made at the front of the tree";
    }
}

}  // namespace
}  // namespace taskora

namespace taskora {
namespace {

// What the frame looked like while its login ran.
struct DuringLogin {
    int calls = 0;
    bool holding = false;
    bool infoOpen = false;
    int children = 0;
    // Starts at a value the link never has in these tests, so a hook that did not run cannot pass
    // for an inactive link. closes starts as true for the same reason, the expected value being
    // false.
    int16_t linkActive = -1;
    int serverSteps = 0;
    bool closes = true;
    // The one input among the results: what the login hook returns, 1 to pass and 0 to refuse.
    int answer = 1;
};
DuringLogin g_login;

// Sets up a login hook that looks at the frame from inside the wait and stores what it saw in
// g_login for the test to check afterwards.
class FrameLoginTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        g_login = DuringLogin{};
        ShellHooks().infoWindow = [](WindowHandle frame) -> WindowHandle {
            auto* info = new Window(ClassNamed("Info"));
            // A real window, so that IsWindow(App().InfoWindow) can tell an open Info window from
            // none.
            info->create(WindowFromHandle(frame), "Info", 0, 0, 150, 100);
            return info->hwnd();
        };
        ShellHooks().serverStep = [](const char*, const char*) { ++g_login.serverSteps; };
        // The login acts as a user would while the frame waits: it tries the menu's
        // commands, the frame's close and a timer tick before it answers.
        ShellHooks().login = [](WindowHandle frame) -> int {
            ++g_login.calls;
            auto* f = static_cast<MainFrame*>(WindowFromHandle(frame));
            g_login.holding = f->holdingForLogin();
            g_login.infoOpen = IsWindow(App().InfoWindow);
            g_login.linkActive = App().LinkActive;
            // SendMessage returns after the command has been handled, so a window opened by it
            // would already be in the child count taken below.
            SendMessage(frame, WM_COMMAND, CM_FILENEW);
            SendMessage(frame, WM_COMMAND, kCmdDispositions);
            g_login.closes = f->canClose();
            // Calls the tick directly instead of waiting for a timer. Link duty started by it
            // would show up in serverSteps.
            TIMERPROC(kNoWindow, 0, 0, 0);
            g_login.children = static_cast<int>(f->children().size());
            return g_login.answer;
        };
    }
};

// With the login hook the set-up waits for it: nothing else opens, commands and the close
// do nothing, no link duty runs; then the Info window and the start window follow, or,
// refused, nothing does and the frame goes without writing its environment back.
TEST_F(FrameLoginTest, TheLoginHoldsTheSetUpUntilItIsPassedOrEndsTheProgram) {
    struct Case {
        int answer;
        bool goesOn;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        if (&c != cases) nextRun();
        // Set after nextRun(), which has to bring back a fresh g_login: the call count below is
        // expected to be 1 in the second case too.
        g_login.answer = c.answer;
        application(" valikko\n aloitusvalikko = \"alku\"\n käyttäjä = \"asema\"\n pyyntöhakemisto = \"viesti\"\n"
                    " linkkitila = \"readwrite\"\n lopetuskysymys = \"quick\"\n");
        MainFrame* f = CreateMainFrame();
        ASSERT_NE(f, nullptr);
        // The handle is copied because a refused login destroys the frame once messages run, after
        // which f must not be used.
        const WindowHandle frameHandle = f->hwnd();
        keep(frameHandle);
        EXPECT_EQ(g_login.calls, 1);
        EXPECT_TRUE(g_login.holding);
        EXPECT_FALSE(g_login.infoOpen);
        EXPECT_EQ(g_login.linkActive, 0);
        EXPECT_EQ(g_login.children, 0) << "no text window, no disposition while the login holds";
        EXPECT_FALSE(g_login.closes);
        EXPECT_EQ(g_login.serverSteps, 0);
        // The hold is over as soon as the login returns, passed or refused. A refused frame still
        // exists at this point and goes only in RunUntilIdle().
        EXPECT_FALSE(f->holdingForLogin());
        EXPECT_EQ(IsWindow(App().InfoWindow), c.goesOn);
        EXPECT_EQ(childOfClass(f, "DispoWindow") != kNoWindow, c.goesOn);
        EXPECT_EQ(App().LinkActive, c.goesOn ? 1 : 0);
        test::RunUntilIdle();
        EXPECT_EQ(IsWindow(frameHandle), c.goesOn);
        EXPECT_EQ(std::filesystem::exists(path("environ")), false) << "nothing is written back";
        App().InfoWindow = kNoWindow;
    }
}

}  // namespace
}  // namespace taskora
