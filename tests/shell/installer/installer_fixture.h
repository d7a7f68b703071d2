// What the installer's tests share: a fresh run with a private desktop menu (XDG data and
// config directories in the scratch directory), the build's staged installation to compare
// with, and program files made here the way the build makes them: a small real program
// (sleep, so that a copy can also run) with blocks appended.
#pragma once

#include <string>
#include <vector>

#include "shell/installer/carried_files.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {

struct FixtureBlock {
    int number;
    std::string data;
};

class InstallerTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes as they are (writeFile takes UTF-8 text).
    void writeBytes(const std::string& name, const std::string& bytes) const { test::WriteBytes(path(name), bytes); }
    // Writes name (in the scratch directory) as a program file: the small real program,
    // then the blocks, then the filler; yields its path.
    std::string writeProgram(const std::string& name, const std::vector<FixtureBlock>& blocks);
    // The program packed from the staged installation by the build's own step, as
    // "taskora" in the working directory.
    std::string packedProgram();

    // Where the desktop's menu files go in this test.
    std::string desktopEntry(const std::string& title) const;
    std::string menuFile() const;
};

// The build's staged installation and the bytes of a file in it.
std::string StagedDir();
std::string Staged(const std::string& relative);
// What a carried file is once installed: its staged file (expanded).
inline std::string InstalledBytes(const CarriedFile& file) { return Staged(file.staged); }
// The carried files' blocks as the build packs them (compressed ones in SZDD).
std::vector<FixtureBlock> StagedBlocks();

}  // namespace taskora
