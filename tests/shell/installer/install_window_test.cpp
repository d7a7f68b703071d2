// The installer window as a user meets it: what it draws and where its controls are, a
// click on Install with the work shown and the group registered before the window goes,
// the catalogue choice, the questions and reports, and a second copy stopping Install.
#include "shell/installer/install_window.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/message_box.h"
#include "platform/program_groups.h"
#include "platform/test_support.h"
#include "shell/installer/installer.h"
#include "shell/logo_geometry.h"
#include "tests/shell/installer/installer_fixture.h"

namespace taskora {
namespace {

namespace fs = std::filesystem;

// What the window did up to its end: the chain's messages and, just before it went, what
// it had drawn since the recording started.
struct Watch {
    // Holds the messages from kRegisterStart to kRegisterEnd, both included, in the order the
    // window handled them.
    std::vector<uint32_t> chain;
    // Means something only once ended is set; until then it is just the initial 0.
    uintptr_t end = 0;
    // A copy, not a pointer, because the tests read it when the window is already gone.
    DrawRecording drawn;
    bool ended = false;
};

// Listens in on the real window without changing what it does: each message still goes on to
// InstallWindow. The results go to a Watch outside the window, so they can be read after it has
// closed.
class WatchedInstallWindow : public InstallWindow {
public:
    WatchedInstallWindow(std::string workDir, std::string program, Watch* watch)
        : InstallWindow(std::move(workDir), std::move(program)), m_watch(watch) {}
    long handle(const Message& m) override {
        if (m.message >= kRegisterStart && m.message <= kRegisterEnd) m_watch->chain.push_back(m.message);
        // The end message closes the window, so the drawing has to be copied before the base class
        // handles it. Recording yields null when the test started no recording, and drawn then
        // stays empty.
        if (m.message == kRegisterEnd) {
            m_watch->end = m.wParam;
            m_watch->ended = true;
            if (const DrawRecording* r = test::Recording(hwnd())) m_watch->drawn = *r;
        }
        return InstallWindow::handle(m);
    }

private:
    Watch* m_watch;
};

class InstallWindowTest : public InstallerTest {
protected:
    // Waits until the queue is empty, so that the window is ready for clicks when the test gets
    // it. A test that asks about a window after it has closed keeps the handle beforehand and does
    // not go through the returned pointer.
    InstallWindow* open(const std::string& program) {
        auto* w = new WatchedInstallWindow(m_dir, program, &watch);
        EXPECT_EQ(w->create(nullptr, "SETUP", 0, 0, kInstallWindowWidth, kInstallWindowHeight), 1);
        keep(w->hwnd());
        test::RunUntilIdle();
        return w;
    }
    void click(InstallWindow* w, int id) { test::Click(w->control(id), {10, 10}); }
    // The pointers lead into r's own records and hold only while r is neither changed nor
    // destroyed. They come in drawing order, so the first one found was drawn first.
    static std::vector<const DrawRecord*> texts(const DrawRecording& r, const std::string& text) {
        std::vector<const DrawRecord*> found;
        for (const DrawRecord& d : r.records())
            if (d.kind == DrawRecord::Text && d.text == text) found.push_back(&d);
        return found;
    }
    // The levels of the logos drawn, in order (each logo's cyan triangle tells its level).
    static std::vector<int> logoLevels(const DrawRecording& r) {
        std::vector<int> levels;
        for (const DrawRecord& d : r.ofKind(DrawRecord::Polygon))
            for (int level = 0; level < 3; ++level) {
                // The expected triangle comes from the shell's own geometry at the place where the
                // installer has its logo. The points must match exactly, so a logo drawn
                // elsewhere, or a polygon of another kind, adds no level.
                const LogoShapes s = LogoAt(level, {20, 20}, {8, 8});
                if (d.points == std::vector<Point>(s.cyanTriangle, s.cyanTriangle + 3)) levels.push_back(level);
            }
        return levels;
    }

    // One Watch serves each window a test opens. A test that opens a second one resets it first,
    // or ended and chain would still tell of the first.
    Watch watch;
};

TEST_F(InstallWindowTest, TheWindowShowsItsLogoItsMakersNameAndItsControls) {
    InstallWindow* w = open(packedProgram());
    EXPECT_EQ(GetClassName(w->hwnd()), "InstallWindow");
    EXPECT_EQ(w->windowClass().background, RGB(0, 255, 255));
    EXPECT_EQ(w->windowClass().icon, "ICON_1");
    EXPECT_EQ(w->windowClass().cursor, IDC_ARROW);
    struct Want {
        int id;
        const char* text;
        Rect rect;
    } controls[] = {
        {kInstallButton, "Install", {80, 210, 200, 250}},
        {kUninstallButton, "Uninstall", {220, 210, 340, 250}},
        {kExitButton, "EXIT", {410, 190, 490, 270}},
    };
    for (const Want& c : controls) {
        EXPECT_EQ(GetWindowText(w->control(c.id)), c.text);
        EXPECT_EQ(GetWindowRect(w->control(c.id)), c.rect) << c.text;
    }
    EXPECT_EQ(GetFocus(), w->control(kExitButton)) << "EXIT is the default button";
    auto* choice = dynamic_cast<ComboBox*>(WindowFromHandle(w->control(kCatalogueChoice)));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->items(), (std::vector<std::string>{"English", "Suomi"}));
    EXPECT_EQ(choice->selection(), 0);

    // The window was already painted while it opened, so recording starts first and a full repaint
    // is then forced. UpdateWindow paints at once, and drawn, being a reference, fills up
    // meanwhile.
    DrawRecording& drawn = test::StartRecording(w->hwnd());
    InvalidateRect(w->hwnd());
    UpdateWindow(w->hwnd());
    EXPECT_EQ(logoLevels(drawn), (std::vector<int>{0, 1, 2}));
    const std::vector<const DrawRecord*> names = texts(drawn, "Pemako Oy");
    // Stops the test on another count, since the loop below indexes five entries.
    ASSERT_EQ(names.size(), 5u);
    const Point at[] = {{135, 20}, {137, 22}, {139, 24}, {141, 26}, {143, 28}};
    // The name is drawn five times, each 2 pixels further right and down, from black to full blue.
    // Blue rises by 64 a step: 0, 64, 128, 192, and then 255, because 256 does not fit a colour
    // byte.
    const Color colors[] = {RGB(0, 0, 0), RGB(0, 0, 64), RGB(0, 0, 128), RGB(0, 0, 192), RGB(0, 0, 255)};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(names[i]->rect.left, at[i].x) << i;
        EXPECT_EQ(names[i]->rect.top, at[i].y) << i;
        EXPECT_EQ(names[i]->color, colors[i]) << i;
        EXPECT_EQ(names[i]->font, ArialFont(100, FW_HEAVY)) << i;
    }
    EXPECT_TRUE(texts(drawn, "Please Wait ... !").empty());
    EXPECT_TRUE(texts(drawn, "Ready !").empty());
}

TEST_F(InstallWindowTest, InstallShowsTheWorkRegistersTheGroupAndThenTheWindowGoes) {
    InstallWindow* w = open(packedProgram());
    // The handle is taken before the click, because afterwards the window is gone and only
    // IsWindow can still be asked about it.
    const WindowHandle handle = w->hwnd();
    test::StartRecording(handle);
    click(w, kInstallButton);
    ASSERT_TRUE(watch.ended);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(watch.chain, (std::vector<uint32_t>{kRegisterStart, kRegisterConnect, kRegisterGroup, kRegisterItems, kRegisterEnd}));
    EXPECT_EQ(watch.end, kRegistered);
    EXPECT_TRUE(test::ShownMessageBoxes().empty());

    // "Please Wait ... !", the logo moving through its levels, the text taken away in the
    // background's colour and "Ready !".
    const std::vector<const DrawRecord*> wait = texts(watch.drawn, "Please Wait ... !");
    ASSERT_EQ(wait.size(), 2u);
    EXPECT_EQ(wait[0]->color, RGB(255, 0, 255));
    // The second drawing uses the window's background colour, which is how the text is wiped out
    // again.
    EXPECT_EQ(wait[1]->color, RGB(0, 255, 255));
    const std::vector<const DrawRecord*> ready = texts(watch.drawn, "Ready !");
    ASSERT_EQ(ready.size(), 1u);
    for (const DrawRecord* t : {wait[0], ready[0]}) {
        EXPECT_EQ(t->rect.left, 20);
        EXPECT_EQ(t->rect.top, 120);
        EXPECT_EQ(t->font, ArialFont(80, FW_HEAVY));
    }
    // Both pointers lead into the same record list, so the differences are positions in it: "Ready
    // !" must come after the waiting text has been wiped out.
    EXPECT_GT(ready[0] - &watch.drawn.records()[0], wait[1] - &watch.drawn.records()[0]);
    const std::vector<int> levels = logoLevels(watch.drawn);
    ASSERT_GE(levels.size(), 9u);
    // The levels run 1, 2, 0 and round again: i = 0 gives 1, i = 1 gives 2, i = 2 gives 0. At
    // least three rounds are asked for; more steps are allowed.
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(levels[i], int((i + 1) % 3)) << i;

    // The catalogue that was not chosen is in this loop too. It passes because both catalogues are
    // installed under the same name, error100.dat.
    for (const CarriedFile& f : CarriedFiles()) {
        std::string name = f.finalName();
        std::replace(name.begin(), name.end(), '\\', '/');
        EXPECT_TRUE(exists(name)) << name;
    }
    std::vector<std::string> items = ProgramGroupItems(kGroupName);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"SETUP", "ZELVA"}));
    EXPECT_TRUE(exists(kGroupFile));
}

TEST_F(InstallWindowTest, TheFinnishCatalogueBecomesError100AndTheTextsFollowIt) {
    InstallWindow* w = open(packedProgram());
    dynamic_cast<ComboBox*>(WindowFromHandle(w->control(kCatalogueChoice)))->setSelection(1);
    // The window learns of the new selection from its messages, so these have to be handled before
    // the texts are compared.
    test::RunUntilIdle();
    EXPECT_EQ(w->catalogue(), Catalogue::Finnish);
    EXPECT_EQ(GetWindowText(w->control(kInstallButton)), "Asenna");
    EXPECT_EQ(GetWindowText(w->control(kUninstallButton)), "Poista");
    EXPECT_EQ(GetWindowText(w->control(kExitButton)), "LOPETA");
    test::StartRecording(w->hwnd());
    click(w, kInstallButton);
    ASSERT_TRUE(watch.ended);
    EXPECT_EQ(readFile("error100.dat"), Staged("error100.fi"));
    // Two drawings again, the text shown and then wiped out, now with the Finnish words.
    EXPECT_EQ(texts(watch.drawn, "Odota hetki ... !").size(), 2u);
    EXPECT_EQ(texts(watch.drawn, "Valmis !").size(), 1u);
}

TEST_F(InstallWindowTest, AChangedEnvironIsKeptUnlessTheUserSaysYes) {
    struct Case {
        const char* what;
        int answer;  // 0: no script, the box's default button answers
        bool replaced;
    } cases[] = {{"the default button", 0, false}, {"No", IDNO, false}, {"Yes", IDYES, true}};
    for (const Case& c : cases) {
        // c refers into the array, so its address equals cases only in the first round, which
        // already has the fresh run from SetUp.
        if (&c != cases) nextRun();
        const std::string program = packedProgram();
        // The first installation is made without a window, so that the only box shown in this
        // round is the question about the changed file.
        ASSERT_TRUE(Installer(m_dir, program).install(Catalogue::English).failed.empty());
        writeBytes("zelva/environ", "muutettu");
        // The answer has to be waiting before the click, since the box comes up while the click is
        // being handled.
        if (c.answer) test::ScriptMessageBox(c.answer);
        watch = {};
        click(open(program), kInstallButton);
        ASSERT_EQ(test::ShownMessageBoxes().size(), 1u) << c.what;
        const test::ShownMessageBox& box = test::ShownMessageBoxes()[0];
        EXPECT_EQ(box.caption, "TASKORA");
        EXPECT_NE(box.text.find("zelva/environ"), std::string::npos) << box.text;
        EXPECT_EQ(box.style & MB_TYPEMASK, MB_YESNO);
        EXPECT_EQ(box.style & MB_DEFMASK, MB_DEFBUTTON2) << "No is the default";
        // Compares two truths: after No the changed text is still there (true) and replaced is
        // false, so both sides are true; after Yes both are false.
        EXPECT_EQ(readFile("zelva/environ") == "muutettu", !c.replaced) << c.what;
        EXPECT_TRUE(watch.ended) << c.what << ": the registration follows either way";
    }
}

TEST_F(InstallWindowTest, ASecondRunningCopyMakesInstallDoNothingButSaySo) {
    const std::string program = packedProgram();
    // posix_spawn takes pointers to writable characters, hence the arrays. The packed program is
    // sleep with blocks behind it, so the argument makes it wait for 60 seconds.
    char name[] = "taskora";
    char seconds[] = "60";
    char* argv[] = {name, seconds, nullptr};
    pid_t copy = 0;
    ASSERT_EQ(posix_spawn(&copy, program.c_str(), nullptr, nullptr, argv, environ), 0);
    InstallWindow* w = open(program);
    // The copy is killed and reaped before the checks: a failing ASSERT leaves the test at once
    // and would otherwise leave the copy running.
    click(w, kInstallButton);
    ::kill(copy, SIGKILL);
    ::waitpid(copy, nullptr, 0);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_NE(test::ShownMessageBoxes()[0].text.find("Another copy of TASKORA is running"), std::string::npos);
    EXPECT_FALSE(exists("zelva"));
    EXPECT_FALSE(exists("environ"));
    EXPECT_FALSE(watch.ended);
    EXPECT_EQ(w->status(), InstallWindow::Status::Idle);
    // Once the copy is gone, Install works from the same window.
    click(w, kInstallButton);
    EXPECT_TRUE(watch.ended);
    EXPECT_TRUE(exists("zelva/environ"));
}

// Three things stand in the way of a full removal: a changed environ, a customer's file, and the
// directories that hold them. The first window installs and closes, so a second one does the
// uninstalling.
TEST_F(InstallWindowTest, UninstallSaysWhatItKeptAndTakesTheGroupAway) {
    const std::string program = packedProgram();
    click(open(program), kInstallButton);
    ASSERT_EQ(watch.end, kRegistered);
    fs::create_directories(path("zelva/asiakas"));
    writeBytes("zelva/asiakas/12345.txt", "asiakas");
    writeBytes("zelva/environ", "muutettu");
    watch = {};
    click(open(program), kUninstallButton);
    ASSERT_TRUE(watch.ended);
    // Uninstall takes none of the registration steps and posts just the end message, which closes
    // the window.
    EXPECT_EQ(watch.chain, (std::vector<uint32_t>{kRegisterEnd}));
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    const std::string text = test::ShownMessageBoxes()[0].text;
    for (const char* kept : {"zelva/environ", "zelva/asiakas", "zelva"}) EXPECT_NE(text.find(kept), std::string::npos) << kept;
    EXPECT_EQ(text.find("zelva/doc"), std::string::npos) << text;
    EXPECT_EQ(readFile("zelva/asiakas/12345.txt"), "asiakas");
    // This is the environ in the working directory, left as installed; the changed one is in zelva
    // and stays.
    EXPECT_FALSE(exists("environ"));
    EXPECT_FALSE(exists(kGroupFile));
    EXPECT_TRUE(ProgramGroupItems(kGroupName).empty());
    EXPECT_FALSE(test::Exists(menuFile()));
}

TEST_F(InstallWindowTest, AProgramThatCarriesNothingSaysSoAndRegistersNothing) {
    // With no blocks the file is the small program and the filler alone, so looking up a block
    // finds nothing.
    const std::string program = writeProgram("taskora", {});
    InstallWindow* w = open(program);
    click(w, kInstallButton);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    const std::string text = test::ShownMessageBoxes()[0].text;
    // rfind from position 0 can match only at the very start, so this checks what the text begins
    // with.
    EXPECT_EQ(text.rfind("These files could not be installed:", 0), 0u) << text;
    EXPECT_NE(text.find("zelva/talle/geodimet: block 11 is not in " + program), std::string::npos) << text;
    EXPECT_TRUE(IsWindow(w->hwnd())) << "the window stays for another try";
    EXPECT_FALSE(watch.ended);
    EXPECT_EQ(w->status(), InstallWindow::Status::Idle);
    EXPECT_TRUE(ProgramGroupItems(kGroupName).empty());
    EXPECT_FALSE(exists(kGroupFile));
}

TEST_F(InstallWindowTest, ExitClosesTheWindow) {
    InstallWindow* w = open(packedProgram());
    // Kept before the click, for the same reason as in the install test: EXIT closes the window.
    const WindowHandle handle = w->hwnd();
    click(w, kExitButton);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(exists("zelva"));
}

}  // namespace
}  // namespace taskora
