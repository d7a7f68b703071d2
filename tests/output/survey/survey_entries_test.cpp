// The surveying edition's built-in functions as disposition entries run them: the map
// window each screen opens, and the NC program's scaling entries.
#include "output/survey/survey_entries.h"

#include <gtest/gtest.h>

#include "core/app_context.h"
#include "output/nc/nc_program.h"
#include "platform/mdi.h"
#include "platform/test_support.h"
#include "shell/dispatcher.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Setup runs in a needed order: the shell fixture first, then the survey functions are registered,
// then the frame is opened. Every disposition a test opens names these functions, so they must be
// known before an entry runs.
class SurveyEntriesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterSurveyEntries();
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
    }
    // The idle run lets queued window work finish, so a test sees a settled window. The pointer
    // goes back as OpenDisposition gave it.
    DispoWindow* open(const char* name) {
        DispoWindow* w = OpenDisposition(m_frame, "Valikko", App().DefinitionRoot, nullptr, name, true);
        test::RunUntilIdle();
        return w;
    }
    MdiFrame* m_frame = nullptr;
};

TEST_F(SurveyEntriesTest, MapIsOpenedOnceAndRaisedAfterwards) {
    loadText("dispositio {\n nimi = \"d\"\n kappale {\n  teksti = \"Kartta\"\n  function = \"paint latta\"\n }\n}\n");
    // The lambda below captures nothing, so it can count only in a static. A static outlives the
    // test body, hence the reset to zero for a repeated run in the same process.
    static int made = 0;
    made = 0;
    ShellHooks().mapWindow = [](WindowHandle frame, const char* title) -> WindowHandle {
        ++made;
        auto* map = new Window();
        map->create(WindowFromHandle(frame), title);
        return map->hwnd();
    };
    DispoWindow* w = open("d");
    // The first run finds no map and calls the hook. The second finds the live window, so the
    // count stays at 1.
    RunEntry(*w, 0);
    RunEntry(*w, 0);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(w->openedMap());
    ASSERT_TRUE(IsWindow(App().MapWindowHandle));
    // The title is the entry's own teksti, passed through the hook's title argument.
    EXPECT_EQ(GetWindowText(App().MapWindowHandle), "Kartta");
    // The stored handle must stop naming a window before the third run, or the entry would raise
    // the old map and the count would stay at 1.
    DestroyWindow(App().MapWindowHandle);
    test::RunUntilIdle();
    RunEntry(*w, 0);
    EXPECT_EQ(made, 2) << "a map that is gone is opened anew";
}

// The file chosen in the dialog is opened as it stands: saving as OUT.JOB leaves out.job
// alone, and a name beyond Latin-1 is never taken for another such name.
TEST_F(SurveyEntriesTest, ChosenFilesAreUsedAsTheyStand) {
    loadText(
        "dispositio {\n nimi = \"d\"\n"
        " kappale {\n  teksti = \"a\"\n  function = \"savelattatiedot\"\n }\n"
        " kappale {\n  teksti = \"b\"\n  function = \"NCtiedot\"\n }\n"
        " kappale {\n  teksti = \"c\"\n  function = \"PrintNC\"\n }\n"
        "}\n");
    DispoWindow* w = open("d");
    ASSERT_NE(w, nullptr);
    test::WriteBytes(path("out.job"), "precious");
    test::ScriptFileDialog(path("OUT.JOB"));
    RunEntry(*w, 0);
    EXPECT_EQ(test::ReadBytes(path("out.job")), "precious");
    EXPECT_TRUE(test::Exists(path("OUT.JOB")));

    // Both names have two characters outside Latin-1. Were each replaced by a substitute
    // character, the two would become the same name and this file would be read for the other.
    test::WriteBytes(path("日本.drl"), "X1\r\n");
    test::ScriptFileDialog(path("测试.drl"));
    RunEntry(*w, 1);
    // The chosen file does not exist yet, so the program must stay empty.
    EXPECT_EQ(FirstNcBlock(App().NcProgram), nullptr) << "another file was read";

    NcProgramBuilder builder;
    builder.addWord('X', 10);
    App().NcProgram = builder.program();
    test::ScriptFileDialog(path("测试.drl"));
    RunEntry(*w, 2);
    EXPECT_EQ(test::ReadBytes(path("日本.drl")), "X1\r\n");
    EXPECT_EQ(test::ReadBytes(path("测试.drl")), "X10\r\n");
}

// The X value of the program's first word.
double firstX() {
    // An empty program gives -1, which no step expects, so a lost program fails the check.
    NcWord* word = FirstNcBlock(App().NcProgram);
    return word ? word->value : -1;
}

TEST_F(SurveyEntriesTest, ScalingEntriesMultiplyTheProgramAndCleanReleasesIt) {
    loadText(
        "dispositio {\n nimi = \"nc\"\n"
        " kappale {\n  teksti = \"a\"\n  function = \"multiply254\"\n }\n"
        " kappale {\n  teksti = \"b\"\n  function = \"divide254\"\n }\n"
        " kappale {\n  teksti = \"c\"\n  function = \"multiply100\"\n }\n"
        " kappale {\n  teksti = \"d\"\n  function = \"divide100\"\n }\n"
        " kappale {\n  teksti = \"e\"\n  function = \"cleanNC\"\n }\n"
        "}\n");
    NcProgramBuilder builder;
    builder.addWord('X', 10);
    builder.addWord('Y', 20);
    App().NcProgram = builder.program();
    DispoWindow* w = open("nc");
    ASSERT_NE(w, nullptr);
    // The steps build on each other, starting from X 10. The 254 entries scale by 2.54 (10 to 25.4
    // and back) and the 100 entries by 10 (10 to 100 and back).
    struct Step {
        int64_t entry;
        double x;
    } steps[] = {{0, 25.4}, {1, 10}, {2, 100}, {3, 10}};
    for (const Step& s : steps) {
        RunEntry(*w, s.entry);
        EXPECT_NEAR(firstX(), s.x, 1e-9) << "entry " << s.entry;
    }
    RunEntry(*w, 4);
    EXPECT_EQ(App().NcProgram, nullptr);
}

}  // namespace
}  // namespace taskora
