/*
 * Puts the program's global state back to a known start before each test and offers helpers for
 * windows and files. SetUp first starts the platform and the scratch directory, then clears tree,
 * context and name table, and last parses the base environ into them. Windows handed to keep are
 * destroyed in TearDown before the profile and the directory go away. Text passes from the UTF-8
 * of the tests to Latin-1 before it is written or parsed.
 */
#include "tests/support/shell/shell_support.h"

#include <cstdlib>
#include <filesystem>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/native_path.h"
#include "core/node.h"
#include "core/scrambler.h"
#include "platform/test_support.h"
#include "platform/window.h"
#include "platform/mdi.h"
#include "platform/profile.h"
#include "shell/dispo_window.h"
#include "shell/help/help_window.h"
#include "shell/main_frame.h"
#include "shell/settings.h"
#include "shell/shell_functions.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace fs = std::filesystem;

std::string BaseEnvironText() {
    const char* source = std::getenv("TASKORA_SOURCE_DIR");
    return ToLatin1(test::ReadBytes(std::string(source ? source : ".") + "/installation/environ"));
}

std::vector<std::string> OpenHelpPages(WindowHandle frame) {
    std::vector<std::string> pages;
    // A handle that belongs to no MDI frame gives an empty list, not a failure.
    auto* mdi = dynamic_cast<MdiFrame*>(WindowFromHandle(frame));
    if (!mdi) return pages;
    for (WindowHandle child : mdi->children())
        if (auto* help = dynamic_cast<HelpWindow*>(WindowFromHandle(child)))
            pages.push_back(GetWindowText(child) + "|" + help->fileName());
    return pages;
}

void ShellTest::SetUp() {
    test::StartTestPlatform();
    test::Reset();
    test::ScratchDirTest::SetUp();
    // A profile of the run's own: the user's is never read or written.
    ::setenv("TASKORA_PROFILE", path("win.ini").c_str(), 1);
    ReloadUserProfile();
    // Comes before ResetAppContext, while the context still holds the root of the previous tree.
    ReleaseChain(App().DefinitionRoot);
    ResetAppContext();
    ResetNameTableForTests();
    ForgetDataTextFiles();
    ShellHooks() = ShellHookTable{};
    RegisterShellFunctions();
    SetServerStepAllowed(true);
    SetFloppyDirectory("");
    ResetScramblerKeys();
    if (const char* source = std::getenv("TASKORA_SOURCE_DIR"))
        SetCataloguePath(std::string(source) + "/installation/error100.dat");
    // Parsed right after the name table is emptied and before the test adds names, since the fixed
    // name numbers depend on that order.
    const std::string base = BaseEnvironText();
    EXPECT_EQ(ReadDefinitionText(base.data(), base.size(), 0), 1) << "the base environ";
}

void ShellTest::TearDown() {
    // A test may have closed a window itself, so each handle is checked before it is destroyed.
    for (WindowHandle w : m_windows)
        if (IsWindow(w)) DestroyWindow(w);
    m_windows.clear();
    // Lets work left over from the closed windows finish while the profile and the directory still
    // exist.
    test::RunUntilIdle();
    App().CurrentRecord = nullptr;
    ::unsetenv("TASKORA_PROFILE");
    ReloadUserProfile();
    test::ScratchDirTest::TearDown();
}

MainFrame* ShellTest::openFrame() {
    MainFrame* frame = CreateMainFrame();
    EXPECT_NE(frame, nullptr);
    if (frame) keep(frame->hwnd());
    test::RunUntilIdle();
    return frame;
}

MdiFrame* ShellTest::openMdiFrame(const char* title, int width, int height) {
    auto* frame = new MdiFrame();
    if (frame->create(nullptr, title, 0, 0, width, height) != 1) {
        ADD_FAILURE() << "the frame could not be made";
        // Deleted by hand only because creation failed; a frame that was made is closed through
        // the handle given to keep.
        delete frame;
        return nullptr;
    }
    keep(frame->hwnd());
    return frame;
}

// Hides the writeFile of ScratchDirTest, which writes the bytes unchanged: "ä" is two bytes in the
// test source but the single byte E4 on disk.
void ShellTest::writeFile(const std::string& name, const std::string& utf8Text) {
    const fs::path target = fs::path(path(name));
    fs::create_directories(target.parent_path());
    test::WriteBytes(target.string(), ToLatin1(utf8Text));
}

void ShellTest::writeScrambled(const std::string& name, const std::string& utf8Text) {
    const std::string text = ToLatin1(utf8Text);
    // Opened by the bare name, the same text readScrambled gives to KeyTextOf. Unlike writeFile,
    // this makes no directories on the way.
    FileHandle* out = OpenFile(name.c_str(), kModeScrambledWrite, 4096);
    // ASSERT_NE leaves only this helper; the calling test carries on with the failure recorded.
    ASSERT_NE(out, nullptr) << name;
    WriteFile(out, text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_EQ(CloseFileChecked(out), 1);
}

std::string ShellTest::readScrambled(const std::string& name) const {
    std::string text = readFile(name);
    Scrambler(text.data(), static_cast<uint32_t>(text.size()), 0, KeyTextOf(name).c_str());
    return text;
}

void ShellTest::loadText(const std::string& utf8Text, int origin) {
    const std::string text = ToLatin1(utf8Text);
    EXPECT_EQ(ReadDefinitionText(text.data(), text.size(), static_cast<int16_t>(origin)), 1) << utf8Text;
}

}  // namespace taskora
