// A test run in one edition of the staged installation: every part registered, the tree
// and the names started empty, then the base environ and the edition's read in, as a
// start in the edition's directory reads them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program_parts.h"
#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/name_table.h"
#include "core/node.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {

class EditionTest : public ShellTest {
protected:
    // Call with ASSERT_NO_FATAL_FAILURE from SetUp.
    void loadEdition(const std::string& edition) {
        RegisterProgramParts();
        const char* binary = std::getenv("TASKORA_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        m_install = std::string(binary) + "/installation";
        ASSERT_TRUE(std::filesystem::exists(m_install + "/environ")) << "build the taskora_installation target";
        ReleaseChain(App().DefinitionRoot);
        App().DefinitionRoot = nullptr;
        ResetNameTableForTests();
        ASSERT_EQ(LoadDefinitionFileNative(m_install + "/environ", 1, 0, "environ"), 1);
        ASSERT_EQ(LoadDefinitionFileNative(m_install + "/" + edition + "/environ", 1, 1, "environ"), 1);
    }
    std::string m_install;
};

}  // namespace taskora
