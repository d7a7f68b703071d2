// The installation as the build lays it out: the name numbers its base environ fixes, the
// surveying edition's settings, and a start disposition whose every function exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/program_parts.h"
#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "output/survey/job_file.h"
#include "shell/builtin_functions.h"
#include "shell/entry_tree.h"
#include "shell/environ_names.h"
#include "shell/settings.h"
#include "tests/app/edition_fixture.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

class InstallationTest : public EditionTest {
protected:
    void SetUp() override {
        // EditionTest has no SetUp of its own, so this reaches the shell fixture's, which has to
        // run before the edition is loaded. A fatal failure in loadEdition counts as one in SetUp,
        // and gtest then leaves out the test body.
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadEdition("zelva"));
    }
};

// Name numbers follow the order in which names first appear, and loadEdition empties the table
// before it reads the base environ. Moving or inserting a name early in that file therefore shifts
// the numbers after it away from the constants compiled into the program, which this test would
// show.
TEST_F(InstallationTest, BaseEnvironFixesEveryNameNumber) {
    struct Case {
        NameNumber number;
        const char* name;
    } cases[] = {
        {kNameTeksti, "teksti"},          {kNameAreaWidth, "leveys"},           {kNameAreaHeight, "korkeus"},
        {kNameAreaLeft, "vasen x"},       {kNameAreaTop, "ylä y"},              {kNameFontSize, "fontsize"},
        {kSettingClassName, "ikkunaluokka"}, {kSettingMenuBar, "valikko"},      {kSettingExitQuestion, "lopetuskysymys"},
        {kSettingStartDisposition, "aloitusvalikko"}, {kSettingStartMode, "aloitustila"},
        {kSettingTitle, "pääotsikko"},    {kSettingProgramInfoTemplate, "pif-malli"},
        {kSettingTransferCommand, "siirtokomento"}, {kSettingScriptFirstLine, "skriptin alku"},
        {kSettingScriptLastLine, "skriptin loppu"}, {kSettingUserName, "käyttäjä"},
        {kSettingRequestDirectory, "pyyntöhakemisto"}, {kSettingLinkMode, "linkkitila"},
        {kSettingTimerSeconds, "ajastin"}, {kSettingTalleScrambled, "talle salattu"},
        {kNameFontStyle, "fontstyle"},    {kNameFontHeight, "fontheight"},      {kNameFontWidth, "fontwidth"},
        {kNameParagraph, "paragraph"},    {kNameFontColor, "fontcolor"},        {kNameLeftMargin, "leftmargin"},
        {kNameRightMargin, "rightmargin"}, {kNameFontWeight, "fontweight"},
    };
    for (const Case& c : cases) {
        // The table holds names in Latin-1 while the expected ones are UTF-8, so "ylä y" would
        // never match without the conversion. The null check must stop the test, as the name is
        // used right after it.
        const char* name = NameOf(c.number);
        ASSERT_NE(name, nullptr) << c.number;
        EXPECT_EQ(ToUtf8(name), c.name) << "name number " << c.number;
    }
    EXPECT_EQ(CheckNameNumbers(), 1);
}

TEST_F(InstallationTest, EditionRunsTheSurveyingApplication) {
    EXPECT_STREQ(GetSettingByNumber(kSettingClassName), "ZelvaFrame");
    // Only the presence of the menu bar setting is fixed here, not its value.
    EXPECT_NE(FindSettingAtom(kSettingMenuBar), nullptr);
    EXPECT_STRNE(GetSettingByNumber(kSettingExitQuestion), "quick");
    EXPECT_STREQ(GetSettingByNumber(kSettingStartDisposition), "geodimet");
    EXPECT_STREQ(GetSettingByNumber(kSettingTitle), "Zelvanomatics");
    // Settings are kept as text, so even the number of seconds is compared as a string.
    EXPECT_STREQ(GetSettingByNumber(kSettingTimerSeconds), "1");
    for (const char* key : {"s0", "s1", "s2", "s3", "modeemi"}) EXPECT_NE(GetSetting(key), nullptr) << key;
    EXPECT_EQ(log(), "");
}

TEST_F(InstallationTest, StartDispositionOffersEverySurveyingFunction) {
    // SetUp reads only the two environs, so the disposition file has to be loaded here before it
    // can be found. Its name is the one the edition gives as its start disposition in the test
    // above.
    ASSERT_EQ(LoadDefinitionFileNative(m_install + "/zelva/talle/geodimet", 0, 0), 1);
    Node* disposition = FindDisposition(App().DefinitionRoot, "geodimet");
    ASSERT_NE(disposition, nullptr);
    std::set<std::string> functions;
    // EntryAt gives null past the last entry, which ends the loop. An empty disposition would pass
    // straight through it and is caught by the list of wanted functions below.
    for (int64_t i = 0; Node* entry = EntryAt(disposition, i); ++i) {
        ASSERT_NE(ValueInNumber(entry, kNameTeksti), nullptr) << "entry " << i;
        const char* function = ValueIn(entry, "function");
        // Has to be fatal: the set builds a std::string from this pointer, which must not be null.
        ASSERT_NE(function, nullptr) << "entry " << i;
        // The lookup relies on RegisterProgramParts, which loadEdition calls first.
        EXPECT_NE(FindBuiltinFunction(function), nullptr) << function;
        functions.insert(function);
    }
    // The set folds repeated functions into one, so a count of 1 means that at least one entry
    // offers it. Further functions in the disposition do no harm.
    for (const char* wanted : {"lattatiedot", "lattatiedottemp", "savelattatiedot", "savelattatiedottemp",
                               "clean latta", "paint latta", "NCtiedot", "NCInchtiedot4", "NCInchtiedot25",
                               "NCInchtiedot6", "multiply254", "multiply100", "divide254", "divide100", "PrintNC",
                               "cleanNC", "paintNC", "paintNC4", "F1Help", "lopetus", "laajennus"})
        EXPECT_EQ(functions.count(wanted), 1u) << wanted;
    EXPECT_STREQ(ValueIn(disposition, "escape"), "none");
}

TEST_F(InstallationTest, SampleFilesAreThere) {
    for (const char* job : {"test1.job", "test2.job", "test3.job", "temp0001.job"}) {
        const std::string path = ToLatin1(m_install + "/zelva/data/" + job);
        // The job files are actually read and must give a positive result, while the files below
        // are only checked for being there.
        EXPECT_GT(readJobFile(path.c_str()), 0) << job;
    }
    for (const char* file : {"error100.dat", "zelva/doc/dispo.txt", "zelva/doc/print.txt", "zelva/doc/right.txt",
                             "zelva/data/levy1.drl"})
        EXPECT_TRUE(std::filesystem::exists(m_install + "/" + file)) << file;
}

}  // namespace
}  // namespace taskora
