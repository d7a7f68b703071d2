/*
 * Gives each test a directory with four subdirectories and an empty main tree, and converts
 * between that tree and UTF-8 definition text.
 */
#include "tests/support/tree_fixture.h"

#include <filesystem>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"

namespace taskora::test {

void TreeFixture::SetUp() {
    ScratchDirTest::SetUp();
    // path needs m_dir, which the base SetUp fills in, so that call has to come first.
    for (const char* sub : {"asiakas", "viesti", "error", "data"}) std::filesystem::create_directory(path(sub));
    ReleaseChain(App().DefinitionRoot);
    ResetAppContext();
    ResetNameTableForTests();
    App().WorkDir = m_workDir;
    App().CaptionSuffix = m_caption;
}

void TreeFixture::TearDown() {
    // The tree is released before the context that holds its root is reset.
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    ResetAppContext();
    ScratchDirTest::TearDown();
}

void TreeFixture::load(const std::string& utf8Text) {
    std::string text = ToLatin1(utf8Text);
    EXPECT_EQ(ReadDefinitionText(text.data(), text.size(), 0), 1) << utf8Text;
}

std::string TreeFixture::treeText() const { return ToUtf8(DefinitionsText(App().DefinitionRoot, 0, 0)); }

}  // namespace taskora::test
