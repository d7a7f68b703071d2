/*
 * Runs entries of a disposition window by position and checks what each run leaves behind: a
 * written file, a dialog, a beep, an open help page or a changed current record. The fixture loads
 * one text that holds both the menu and the record, finds the record in the tree, opens the window
 * over the two and lets pending messages run out. Dialog answers and file faults are set up before
 * RunEntry, since the entry meets them while it runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/app_context.h"
#include "core/definition_writer.h"
#include "core/file_layer_fault.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "platform/mdi.h"
#include "platform/test_support.h"
#include "shell/dispatcher.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// The order of the kappale blocks matters, because the tests name entries by position: 0 exports,
// 1 clears the selection, 2 opens help and 3 is the group entry. A block put in between shifts the
// numbers after it.
const char* kMenu =
    "dispositio {\n nimi = \"toiminnot\"\n"
    " kappale {\n  teksti = \"Vie\"\n  function = \"ASCII\"\n }\n"
    " kappale {\n  teksti = \"Tyhjennä\"\n  function = \"poista valinta\"\n }\n"
    " kappale {\n  teksti = \"Apua\"\n  function = \"F1Help\"\n  docname = \"doc\\apu.txt\"\n }\n"
    " kappale {\n  teksti = \"Ryhmä\"\n  function = \"laajennus\"\n  aktiivi = \"asiakas\"\n }\n"
    "}\n"
    "asiakas {\n nimi = \"Aapo\"\n ika = \"40\"\n}\n";

class ShellFunctionsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        loadText(kMenu);
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
        m_record = AtomsOf(FindMole(Intern("asiakas"), App().DefinitionRoot));
        m_window = OpenDisposition(m_frame, "Valikko", App().DefinitionRoot, m_record, "toiminnot", true);
        ASSERT_NE(m_window, nullptr);
        test::RunUntilIdle();
    }
    MdiFrame* m_frame = nullptr;
    Node* m_record = nullptr;
    DispoWindow* m_window = nullptr;
};

TEST_F(ShellFunctionsTest, AsciiExportReplacesTheChosenFile) {
    writeFile("vienti.txt", "an older export that must go\r\n");
    test::ScriptFileDialog(ToLatin1(m_dir + "/vienti.txt"));
    RunEntry(*m_window, 0);
    ASSERT_EQ(test::ShownFileDialogs().size(), 1u);
    EXPECT_EQ(test::ShownFileDialogs()[0].pattern, "*.txt");
    EXPECT_EQ(readFile("vienti.txt"), CsvText(m_record));
    // Guards against two empty texts comparing equal above: the field name and its value must both
    // be there, quoted and followed by a comma.
    EXPECT_NE(readFile("vienti.txt").find("\"nimi\",\"Aapo\","), std::string::npos);

    App().CurrentRecord = nullptr;
    RunEntry(*m_window, 0);
    EXPECT_EQ(test::ShownFileDialogs().size(), 1u) << "no record, no dialog";
}

TEST_F(ShellFunctionsTest, AFailedAsciiExportBeepsAndLeavesTheChosenFile) {
    writeFile("vienti.txt", "an older export\r\n");
    test::ScriptFileDialog(ToLatin1(m_dir + "/vienti.txt"));
    const int before = test::BeepCount();
    // The export fails at its rename step. The old text can survive that only if the new text is
    // not written straight into the chosen file.
    SetFileFault(1, kFaultRename, false);
    RunEntry(*m_window, 0);
    ClearFileFault();
    EXPECT_EQ(test::BeepCount(), before + 1);
    EXPECT_EQ(readFile("vienti.txt"), "an older export\r\n");
}

TEST_F(ShellFunctionsTest, ClearingTheSelectionGivesTheRecordUp) {
    static int saved = 0;
    // The initialiser above runs once per process, so a repeated run of this test needs its own
    // reset.
    saved = 0;
    ShellHooks().saveRecordDetails = [](Node*) { ++saved; };
    m_window->scroll().selection = 1;
    RunEntry(*m_window, 1);
    EXPECT_EQ(m_window->scroll().selection, 0);
    EXPECT_EQ(m_window->scroll().top, 0);
    EXPECT_EQ(App().CurrentRecord, nullptr);
    EXPECT_EQ(saved, 1);
}

TEST_F(ShellFunctionsTest, HelpOpensTheNamedDocumentAndGroupEntriesDoNothing) {
    RunEntry(*m_window, 2);
    EXPECT_EQ(OpenHelpPages(m_frame->hwnd()), (std::vector<std::string>{"Help|doc\\apu.txt"}));
    // A group entry counts as run (1) although it changes nothing; position 4 is one past the four
    // entries and gives 0.
    EXPECT_EQ(RunEntry(*m_window, 3), 1);
    EXPECT_EQ(RunEntry(*m_window, 4), 0) << "past the last entry";
    EXPECT_EQ(App().CurrentRecord, m_record);
}

}  // namespace
}  // namespace taskora
