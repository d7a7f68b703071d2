/*
 * Makes program files that carry the installer's blocks, in two ways. packedProgram runs the
 * build's own pack step on the staged installation, while writeProgram appends whatever blocks it
 * is given, so that a test can drop or damage some from StagedBlocks first. SetUp points the
 * desktop's XDG variables into the scratch directory, and desktopEntry and menuFile name the files
 * expected there.
 */
#include "tests/shell/installer/installer_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "platform/lz_expand.h"
#include "shell/installer/container_writer.h"

namespace taskora {

namespace {

constexpr const char* kSmallProgram = "/usr/bin/sleep";

// The compressed name loses its last letter, as dispo.txt becomes dispo.tx_, so the SZDD header
// keeps it. An empty name yields 0, since back() needs at least one character.
char lastCharacter(const std::string& name) { return name.empty() ? 0 : name.back(); }

}  // namespace

void InstallerTest::SetUp() {
    ShellTest::SetUp();
    ::setenv("XDG_DATA_HOME", path("xdg/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", path("xdg/config").c_str(), 1);
}

void InstallerTest::TearDown() {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ShellTest::TearDown();
}

std::string StagedDir() {
    const char* binary = std::getenv("TASKORA_BINARY_DIR");
    return std::string(binary ? binary : "build") + "/installation";
}

std::string Staged(const std::string& relative) {
    const std::string file = StagedDir() + "/" + relative;
    EXPECT_TRUE(test::Exists(file)) << file << " (build the installation first)";
    return test::ReadBytes(file);
}

std::vector<FixtureBlock> StagedBlocks() {
    std::vector<FixtureBlock> blocks;
    for (const CarriedFile& file : CarriedFiles()) {
        std::string data = Staged(file.staged);
        if (file.compressed()) {
            // data is both source and result here, so the compressor reads from a copy.
            EXPECT_EQ(CompressChecked(std::string(data), lastCharacter(file.staged), data), 1);
        }
        blocks.push_back({file.block, data});
    }
    return blocks;
}

std::string InstallerTest::writeProgram(const std::string& name, const std::vector<FixtureBlock>& blocks) {
    std::string bytes = test::ReadBytes(kSmallProgram);
    EXPECT_FALSE(bytes.empty()) << kSmallProgram;
    for (const FixtureBlock& b : blocks) AppendBlock(bytes, b.number, b.data);
    AppendFiller(bytes);
    const std::string file = path(name);
    test::WriteBytes(file, bytes);
    // A newly written file is not executable, and some tests start it as a running copy.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file;
}

std::string InstallerTest::packedProgram() {
    std::string error;
    EXPECT_EQ(PackProgram(kSmallProgram, StagedDir(), path("taskora"), error), 1) << error;
    return path("taskora");
}

std::string InstallerTest::desktopEntry(const std::string& title) const {
    return path("xdg/data/applications/taskora-pemako-oy--" + title + ".desktop");
}

std::string InstallerTest::menuFile() const { return path("xdg/config/menus/applications-merged/taskora-pemako-oy.menu"); }

}  // namespace taskora
