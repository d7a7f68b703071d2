/*
 * Checks how settings are found in the loaded definition tree, by name and by number, and what a
 * failed lookup writes to the log. The lookups work on the first sovellus block marked as running,
 * so the tests vary the blocks in the tree and compare both the answer and the log. The last tests
 * cover the name table, whose numbers follow the order in which names are first read and must
 * agree with the fixed ones in the code.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/node.h"
#include "shell/environ_names.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

class SettingsTest : public ShellTest {};

TEST_F(SettingsTest, FirstRunningBlockAnswersByNameAndNumber) {
    // Two blocks come before the right one: "yes" in lower case does not count as running, and
    // neither does "NO". The fourth is running too but comes later, so Frame wins over Later.
    loadText(
        "sovellus {\n nimi = \"lower\"\n running = \"yes\"\n ikkunaluokka = \"Wrong\"\n}\n"
        "sovellus {\n nimi = \"off\"\n running = \"NO\"\n ikkunaluokka = \"Off\"\n}\n"
        "sovellus {\n nimi = \"first\"\n running = \"YES\"\n ikkunaluokka = \"Frame\"\n ajastin = \"2\"\n s0 = \"Logo\"\n valikko\n}\n"
        "sovellus {\n nimi = \"second\"\n running = \"YES\"\n ikkunaluokka = \"Later\"\n}\n");
    EXPECT_STREQ(GetSetting("s0"), "Logo");
    EXPECT_STREQ(GetSettingByNumber(kSettingClassName), "Frame");
    EXPECT_STREQ(GetSettingByNumber(kSettingTimerSeconds), "2");
    ASSERT_NE(FindSettingAtom(kSettingMenuBar), nullptr);  // present without a value
    EXPECT_EQ(GetSettingByNumber(kSettingMenuBar), nullptr);
    EXPECT_EQ(FindSettingAtom(kSettingTitle), nullptr);
    // A missing title looked up by number leaves no trace in the log.
    EXPECT_EQ(log(), "");
}

TEST_F(SettingsTest, MissingKeysAndApplicationsAreLoggedAsTheyShouldBe) {
    // The base names only: a sovellus Mole without a running block.
    EXPECT_EQ(GetSetting("s0"), nullptr);
    EXPECT_EQ(GetSettingByNumber(kSettingClassName), nullptr);
    EXPECT_EQ(log(), "") << "no running block is silent";

    loadText("sovellus {\n running = \"YES\"\n}\n");
    // The block is running but lacks both settings. The lookup by name logs the miss and the one
    // by number stays silent.
    EXPECT_EQ(GetSetting("modeemi"), nullptr);
    EXPECT_EQ(GetSettingByNumber(kSettingTitle), nullptr);
    EXPECT_EQ(log(), "Try to find setup information modeemi") << "1059 and the name, nothing more";
}

TEST_F(SettingsTest, NoApplicationMoleLogsEveryLookup) {
    ReleaseChain(App().DefinitionRoot);
    // Cleared by hand because releasing the chain leaves the root pointing at freed nodes.
    App().DefinitionRoot = nullptr;
    EXPECT_EQ(GetSetting("s0"), nullptr);
    EXPECT_EQ(GetSettingByNumber(kSettingTitle), nullptr);
    EXPECT_EQ(FindSettingAtom(kSettingTitle), nullptr);
    const std::string line = MessageText(32074);
    // An empty line would match at every position and make the count below meaningless.
    ASSERT_FALSE(line.empty());
    const std::string text = log();
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    // Three lookups leave two lines in all.
    EXPECT_EQ(count, 2u) << text;
}

TEST(NameNumbers, BaseEnvironGivesTheFixedNumbers) {
    // Numbers are handed out in order of entry, so names left from an earlier test would shift
    // them.
    ResetNameTableForTests();
    const std::string base = BaseEnvironText();
    ASSERT_FALSE(base.empty());
    // Read only for the names it enters; the list itself is not wanted.
    ReleaseChain(ReadDefinitionTextList(base.data(), base.size(), 0));
    EXPECT_EQ(CheckNameNumbers(), 1);
}

class NameNumberCheck : public ShellTest {};

TEST_F(NameNumberCheck, WronglyOrderedEnvironIsLoggedAndStopsTheServer) {
    ResetNameTableForTests();
    // sovellus is entered first and fontsize second, so number 2 goes to fontsize where teksti is
    // expected. So short a text also runs out of names long before number 42.
    loadText("sovellus {\n fontsize = \"1\"\n teksti = \"x\"\n}\n");
    EXPECT_EQ(CheckNameNumbers(), 0);
    const std::string text = log();
    EXPECT_NE(text.find("Name number 2 is \"fontsize\", not \"teksti\""), std::string::npos) << text;
    EXPECT_NE(text.find("Name number 42 is not given"), std::string::npos) << text;
}

}  // namespace
}  // namespace taskora
