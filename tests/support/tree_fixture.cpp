#include "tests/support/tree_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/error_log.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"

namespace taskora::test {

void TreeFixture::SetUp() {
    char pattern[] = "/tmp/taskora-tree-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    m_previousDir = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    for (const char* sub : {"asiakas", "viesti", "error", "data"})
        std::filesystem::create_directory(m_dir + "/" + sub);
    ReleaseChain(App().DefinitionRoot);
    ResetAppContext();
    ResetNameTableForTests();
    App().WorkDir = m_workDir;
    App().CaptionSuffix = m_caption;
    UseErrorLog(m_dir + "/log.txt");
}

void TreeFixture::TearDown() {
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    ResetAppContext();
    UseErrorLog("");
    if (chdir(m_previousDir.c_str()) != 0) return;
    std::error_code error;
    std::filesystem::remove_all(m_dir, error);
}

void TreeFixture::load(const std::string& utf8Text) {
    std::string text = ToLatin1(utf8Text);
    ReadDefinitionText(text.data(), text.size(), 0);
}

std::string TreeFixture::treeText() const { return ToUtf8(DefinitionsText(App().DefinitionRoot, 0, 0)); }

void TreeFixture::writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(m_dir + "/" + name, std::ios::binary) << bytes;
}

std::string TreeFixture::readFile(const std::string& name) const {
    std::ifstream in(m_dir + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TreeFixture::exists(const std::string& name) const { return std::filesystem::exists(m_dir + "/" + name); }

std::string TreeFixture::logText() const { return ToUtf8(readFile("log.txt")); }

}  // namespace taskora::test
