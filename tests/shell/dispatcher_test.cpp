/*
 * Runs entries of a menu and checks which windows they open and with what data. The menu is loaded
 * as text, a disposition window is opened on it, and RunEntry is called with an entry's position.
 * Hooks take the place of the list and print windows and write a line to g_opened, so the order
 * and kind of openings can be compared as plain text.
 */
#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "platform/mdi.h"
#include "platform/test_support.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

std::vector<std::string> g_opened;

// The position of each kappale, counted from 0, is the number given to RunEntry. Entries 0 and 1
// start the same list and differ only in valinta, which makes the first one choosing. Entry 2
// names a list that no resource describes.
const char* kMenu =
    "resource {\n listan nimi = \"tilaus#lista\"\n datatieto = \"tilaus\"\n listan otsikko = \"Tilaukset\"\n}\n"
    "dispositio {\n nimi = \"d\"\n"
    " kappale {\n  teksti = \"Valitse\"\n  käynnistä = \"tilaus#lista\"\n  valinta\n }\n"
    " kappale {\n  teksti = \"Selaa\"\n  käynnistä = \"tilaus#lista\"\n }\n"
    " kappale {\n  teksti = \"Ei listaa\"\n  käynnistä = \"puuttuu#lista\"\n }\n"
    " kappale {\n  teksti = \"Kartta\"\n  function = \"paint latta\"\n }\n"
    " kappale {\n  teksti = \"Tuloste\"\n  tuloste = \"sivu1\"\n }\n"
    " kappale {\n  teksti = \"Ryhmä\"\n  ryhmätuloste1 = \"sivu2\"\n }\n"
    "}\n"
    "asiakas {\n nimi = \"Aapo\"\n}\n";

class DispatcherTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_opened.clear();
        loadText(kMenu);
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
        // Each opening becomes one line made of the title, the mode and whether there was an
        // owner. No window is made, so kNoWindow is returned.
        ShellHooks().listWindow = [](WindowHandle, WindowHandle owner, const char* title, Node*, Node* data,
                                     bool choosing) -> WindowHandle {
            g_opened.push_back(std::string(title) + (choosing ? " choosing" : " browsing") + (owner ? " owned" : ""));
            EXPECT_NE(data, nullptr);
            return kNoWindow;
        };
        ShellHooks().printPageWindow = [](WindowHandle, const char* title, const char* page, Node*, Node*) -> WindowHandle {
            g_opened.push_back(std::string(title) + " " + page);
            return kNoWindow;
        };
        // The first asiakas record, looked up only after the text has been loaded. Tests pass it
        // to open() or make it current.
        m_record = AtomsOf(FindMole(Intern("asiakas"), App().DefinitionRoot));
    }
    DispoWindow* open(Node* record) {
        DispoWindow* w = OpenDisposition(m_frame, "Valikko", App().DefinitionRoot, record, "d", true);
        test::RunUntilIdle();
        return w;
    }
    MdiFrame* m_frame = nullptr;
    Node* m_record = nullptr;
};

TEST_F(DispatcherTest, ListsOpenInChoosingOrBrowsingModeOnTheirMole) {
    DispoWindow* w = open(m_record);
    const NameId orders = Intern("tilaus");
    RunEntry(*w, 0);
    // DefinitionRoot is read again after RunEntry because the new mole goes in front and becomes
    // the root.
    EXPECT_EQ(App().DefinitionRoot->type, kTypeMole);
    EXPECT_EQ(static_cast<Mole*>(App().DefinitionRoot)->name, orders) << "made at the front of the tree";
    RunEntry(*w, 1);
    EXPECT_NE(FindMoleIn(orders, m_record), nullptr) << "browsing with a record: inside the record";
    RunEntry(*w, 2);
    // Three entries were run but two lines are expected: the one without a resource opens nothing.
    EXPECT_EQ(g_opened, (std::vector<std::string>{"Tilaukset choosing owned", "Tilaukset browsing owned"}));
}

TEST_F(DispatcherTest, PrintPagesNeedTheirData) {
    DispoWindow* w = open(nullptr);
    RunEntry(*w, 4);
    RunEntry(*w, 5);
    EXPECT_TRUE(g_opened.empty()) << "no record and no group summary";
    // The window was opened without a record, so the record for the page has to come from the
    // current one. The text loaded next gives entry 5 the group summary that it needs.
    App().CurrentRecord = m_record;
    loadText("ryhmäyhteenveto {\n n = \"1\"\n}\n");
    RunEntry(*w, 4);
    RunEntry(*w, 5);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"Potilas sivu1", "Potilas sivu2"}));
}

}  // namespace
}  // namespace taskora
