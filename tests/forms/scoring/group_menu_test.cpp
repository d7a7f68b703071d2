// The group summary as the clinic runs it from a disposition: the entry "käynnistä menu"
// with "tee_ryhmä" offers the customer groups in the choice list "Menu", sorted by group
// and arrival date; the pick runs the group summary, which shows one "Lisää Mole" box per
// group merged (captioned with its name), nested groups too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/forms_functions.h"
#include "platform/mdi.h"
#include "platform/message_box.h"
#include "platform/test_support.h"
#include "shell/controls/menu_class.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Two customers share "selkä" and stand with the later date first. Compared as text, "10.1.1995"
// would still come before "2.1.1995", so the expected order holds only if the dates are compared
// as dates. The customer with number 2 has the nested picture block.
const char* kClinic =
    "dispositio {\n nimi = \"klinikka\"\n kappale {\n  teksti = \"Ryhmät\"\n  käynnistä menu = \"ryhmät\"\n"
    "  prefunction = \"tee_ryhmä\"\n }\n}\n"
    "asiakas {\n henkilötunnus = \"1\"\n ryhmä = \"selkä\"\n tulopäivä = \"10.1.1995\"\n"
    " oswestrykysely {\n  osio1 = \"20\"\n }\n}\n"
    "asiakas {\n henkilötunnus = \"2\"\n ryhmä = \"selkä\"\n tulopäivä = \"2.1.1995\"\n"
    " oswestrykysely {\n  osio1 = \"40\"\n }\n selkämillion {\n  kipu = \"50\"\n }\n"
    " kipukuvat {\n  kuva-alue {\n   bitmap = \"etukuva\"\n  }\n }\n}\n"
    "asiakas {\n henkilötunnus = \"3\"\n ryhmä = \"niska\"\n tulopäivä = \"2.1.1995\"\n}\n";

class GroupMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Registered before a disposition is opened, because its entry refers to "tee_ryhmä" only
        // by name.
        RegisterFormsFunctions();
        m_frame = new MdiFrame(ClassNamed("Kehys"));
        ASSERT_EQ(m_frame->create(nullptr, "Kehys", 0, 0, 900, 700), 1);
        keep(m_frame->hwnd());
    }
    MdiFrame* m_frame = nullptr;
};

TEST_F(GroupMenuTest, ThePickedGroupIsSummedWithABoxPerMergedGroup) {
    loadText(kClinic);
    DispoWindow* dispo = OpenDisposition(m_frame, "Dispositio", App().DefinitionRoot, nullptr, "klinikka", true);
    ASSERT_NE(dispo, nullptr);
    test::SendKey(dispo->hwnd(), VK_RETURN);
    const WindowHandle menu = FindWindow("MenuClass", "Menu");
    ASSERT_NE(menu, kNoWindow);
    auto* list = dynamic_cast<MenuClass*>(WindowFromHandle(menu));
    ASSERT_NE(list, nullptr);
    std::vector<std::string> items;
    for (const ChoiceItem& item : list->list().items) items.push_back(ToUtf8(item.text));
    EXPECT_EQ(items, (std::vector<std::string>{"niska 2.1.1995", "selkä 2.1.1995", "selkä 10.1.1995"}));

    // The answers must be queued before the keys, since the boxes come up while Return is handled.
    // Six are queued for four expected boxes, so a surplus box reaches the comparison below.
    for (int i = 0; i < 6; ++i) test::ScriptMessageBox(IDOK);
    // Two Downs land on the second item, "selkä 2.1.1995": the first one only moves onto the top
    // of the list.
    test::SendKey(menu, VK_DOWN);
    test::SendKey(menu, VK_DOWN);
    test::SendKey(menu, VK_RETURN);
    EXPECT_FALSE(IsWindow(menu));
    // Only customer 2 matches both group and date. Had customer 1 been merged on the group alone,
    // "oswestrykysely" would appear twice.
    std::vector<std::string> boxes;
    for (const auto& box : test::ShownMessageBoxes()) boxes.push_back(ToUtf8(box.text + "|" + box.caption));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Lisää Mole|oswestrykysely", "Lisää Mole|selkämillion",
                                               "Lisää Mole|kipukuvat", "Lisää Mole|kuva-alue"}))
        << "the reader files the nested picture block under a group of its name too";
    Node* summary = AtomsOf(TopGroup(L1("ryhmäyhteenveto").c_str()));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(ToUtf8(ValueIn(summary, L1("tulopäivä").c_str())), "2.1.1995");
    // The disposition still holds the chosen item after the menu window is gone, and its value is
    // the line that was shown in the list.
    ASSERT_NE(dispo->chosenGroup(), nullptr);
    EXPECT_EQ(ToUtf8(static_cast<Atom*>(dispo->chosenGroup())->value), "selkä 2.1.1995");
}

}  // namespace
}  // namespace taskora
