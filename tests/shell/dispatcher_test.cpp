#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "output/nc_program.h"
#include "platform/mdi.h"
#include "platform/test_support.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"
#include "tests/shell/shell_support.h"

namespace taskora {
namespace {

std::vector<std::string> g_opened;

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
        m_frame = new MdiFrame();
        ASSERT_EQ(m_frame->create(nullptr, "frame", 0, 0, 1024, 768), 1);
        keep(m_frame->hwnd());
        ShellHooks().listWindow = [](Window*, Window* owner, const char* title, Node*, Node* data, bool choosing) -> Window* {
            g_opened.push_back(std::string(title) + (choosing ? " choosing" : " browsing") + (owner ? " owned" : ""));
            EXPECT_NE(data, nullptr);
            return nullptr;
        };
        ShellHooks().printPageWindow = [](Window*, const char* title, const char* page, Node*, Node*) -> Window* {
            g_opened.push_back(std::string(title) + " " + page);
            return nullptr;
        };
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
    EXPECT_EQ(App().DefinitionRoot->type, kTypeMole);
    EXPECT_EQ(static_cast<Mole*>(App().DefinitionRoot)->name, orders) << "made at the front of the tree";
    RunEntry(*w, 1);
    EXPECT_NE(FindMoleIn(orders, m_record), nullptr) << "browsing with a record: inside the record";
    RunEntry(*w, 2);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"Tilaukset choosing owned", "Tilaukset browsing owned"}));
}

TEST_F(DispatcherTest, PrintPagesNeedTheirData) {
    DispoWindow* w = open(nullptr);
    RunEntry(*w, 4);
    RunEntry(*w, 5);
    EXPECT_TRUE(g_opened.empty()) << "no record and no group summary";
    App().CurrentRecord = m_record;
    loadText("ryhmäyhteenveto {\n n = \"1\"\n}\n");
    RunEntry(*w, 4);
    RunEntry(*w, 5);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"Potilas sivu1", "Potilas sivu2"}));
}

TEST_F(DispatcherTest, MapIsOpenedOnceAndRaisedAfterwards) {
    static int made = 0;
    made = 0;
    ShellHooks().mapWindow = [](Window* frame, const char* title) -> Window* {
        ++made;
        auto* map = new Window();
        map->create(frame, title);
        return map;
    };
    DispoWindow* w = open(nullptr);
    RunEntry(*w, 3);
    RunEntry(*w, 3);
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(IsWindow(w->mapWindow));
    EXPECT_EQ(App().MapWindowHandle, w->mapWindow);
    EXPECT_EQ(GetWindowText(w->mapWindow), "Kartta");
    DestroyWindow(w->mapWindow);
    test::RunUntilIdle();
    RunEntry(*w, 3);
    EXPECT_EQ(made, 2) << "a map that is gone is opened anew";
}

}  // namespace
}  // namespace taskora

namespace taskora {
namespace {

class NcEntriesTest : public ShellTest {};

// The X value of the program's first word.
double firstX() {
    NcWord* word = FirstNcBlock(App().NcProgram);
    return word ? word->value : -1;
}

TEST_F(NcEntriesTest, ScalingEntriesMultiplyTheProgramAndCleanReleasesIt) {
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
    auto* frame = new MdiFrame();
    ASSERT_EQ(frame->create(nullptr, "frame", 0, 0, 1024, 768), 1);
    keep(frame->hwnd());
    DispoWindow* w = OpenDisposition(frame, "Valikko", App().DefinitionRoot, nullptr, "nc", true);
    ASSERT_NE(w, nullptr);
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
