// Reading help documents: a file of any size read whole into a list of its own, the default
// page written only where no file exists, and a file that stands but cannot be shown left
// as it is while the default page is shown from memory.
#include "shell/help/help_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_context.h"
#include "core/file_layer_fault.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// The texts of the document's "teksti" items, in order.
std::vector<std::string> textsOf(const Node* document) {
    std::vector<std::string> texts;
    for (const Node* block = document; block; block = block->next)
        for (const Node* n = NodeAs<Atom>(block) ? NodeAs<Atom>(block)->children : nullptr; n; n = n->next)
            if (const Atom* a = NodeAs<Atom>(n); a && a->name == Intern("teksti")) texts.push_back(a->value ? a->value : "");
    return texts;
}

const std::vector<std::string> kDefaultTexts = {
    L1("Valitettavasti tähän kohtaan ei ole vielä"), L1("laitettu APUA-tekstiä"),
    "Apua-tiedoston nimi on doc\\apu.txt "};

class HelpDocumentTest : public ShellTest {};

TEST_F(HelpDocumentTest, AMissingFileGetsTheDefaultPageWrittenAndShown) {
    std::filesystem::create_directory(path("doc"));
    HelpSource source;
    Node* document = ReadHelpDocument("doc\\apu.txt", &source);
    EXPECT_EQ(source, HelpSource::kWrittenDefault);
    EXPECT_EQ(textsOf(document), kDefaultTexts);
    EXPECT_EQ(readFile("doc/apu.txt"),
              L1("document {\r\n fontstyle = Arial\r\n fontsize = 12\r\n fontheight = 20\r\n fontwidth = 15\r\n"
                 " teksti = \"Valitettavasti tähän kohtaan ei ole vielä\"\r\n"
                 " teksti = \"laitettu APUA-tekstiä\"\r\n"
                 " teksti = \"Apua-tiedoston nimi on doc\\apu.txt \"\r\n}\r\n"));
    ReleaseChain(document);

    // The next time the file written is the page.
    document = ReadHelpDocument("doc\\apu.txt", &source);
    EXPECT_EQ(source, HelpSource::kFile);
    EXPECT_EQ(textsOf(document), kDefaultTexts);
    ReleaseChain(document);
}

// Whatever stands at the name is never replaced: the default page comes from memory.
TEST_F(HelpDocumentTest, AFileThatCannotBeShownIsLeftAsItIs) {
    struct Case {
        const char* what;
        const char* content;  // the file there (null: none)
        bool directory;       // a directory in its place
        bool readFails;
    } cases[] = {
        {"a read that fails", "document {\n teksti = \"oma\"\n}\n", false, true},
        {"an empty file", "", false, false},
        {"a directory of that name", nullptr, true, false},
        {"no directory to write it in", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextRun();
        if (c.content) writeFile("doc/apu.txt", c.content);
        if (c.directory) std::filesystem::create_directories(path("doc/apu.txt"));
        if (c.readFails) SetWholeReadFault(1);
        HelpSource source;
        Node* document = ReadHelpDocument("doc\\apu.txt", &source);
        SetWholeReadFault(0);
        EXPECT_EQ(source, HelpSource::kDefaultInMemory);
        EXPECT_EQ(textsOf(document), kDefaultTexts);
        if (c.content) {
            EXPECT_EQ(readFile("doc/apu.txt"), c.content);
        }
        if (!c.content && !c.directory) {
            EXPECT_FALSE(exists("doc"));
        }
        EXPECT_FALSE(exists("doc/apu.ERR")) << "nothing half-written is left beside it";
        ReleaseChain(document);
    }
}

TEST_F(HelpDocumentTest, ALargeDocumentIsReadWhole) {
    std::string text = "document {\n fontsize = 14\n";
    size_t lines = 0;
    while (text.size() < 200000) text += " teksti = \"rivi " + std::to_string(lines++) + " ja vähän lisää\"\n";
    text += " teksti = \"loppu\"\n}\n";
    writeFile("doc/iso.txt", text);
    HelpSource source;
    Node* document = ReadHelpDocument("doc\\iso.txt", &source);
    EXPECT_EQ(source, HelpSource::kFile);
    const std::vector<std::string> texts = textsOf(document);
    ASSERT_EQ(texts.size(), lines + 1);
    EXPECT_EQ(texts.front(), L1("rivi 0 ja vähän lisää"));
    EXPECT_EQ(texts.back(), "loppu");
    EXPECT_EQ(readFile("doc/iso.txt"), ToLatin1(text)) << "left as it was";
    ReleaseChain(document);
}

// Each F1 reads the page again; the main tree never gets a copy of it.
TEST_F(HelpDocumentTest, ADocumentIsNeverMergedIntoTheMainTree) {
    writeFile("doc/apu.txt", "document {\n teksti = \"oma\"\n}\n");
    const Node* root = App().DefinitionRoot;
    for (int i = 0; i < 3; ++i) ReleaseChain(ReadHelpDocument("doc\\apu.txt"));
    EXPECT_EQ(App().DefinitionRoot, root);
    EXPECT_EQ(FindMole(Intern("document"), App().DefinitionRoot), nullptr);
    EXPECT_EQ(ReadHelpDocument(nullptr), nullptr);
}

}  // namespace
}  // namespace taskora
