// Install and Uninstall on real files: every carried file laid out and expanded, a file
// the user changed kept unless replacing it is agreed, a failed write or a bad block
// leaving what was there, a second running copy stopping Install, and Uninstall taking
// away only what Install laid out and only empty directories.
#include "shell/installer/installer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_support.h"
#include "shell/installer/carried_files.h"
#include "shell/installer/container_writer.h"
#include "shell/installer/running_copies.h"
#include "tests/shell/installer/installer_fixture.h"

namespace taskora {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class InstallerLogicTest : public InstallerTest {
protected:
    // The seams as a user who answers the question with answer; the questions asked are
    // kept in asked.
    InstallerSeams answering(bool answer) {
        // The second-copy check keeps its default unless a test sets it. The lambdas hold the
        // fixture's this, so the seams must not be used after the test ends.
        InstallerSeams seams;
        seams.replaceChanged = [this, answer](const Names& changed) {
            asked.push_back(changed);
            return answer;
        };
        seams.between = [this] { ++steps; };
        return seams;
    }
    // Each call makes a new Installer, as a new start of the program would. Without an answer
    // given, changed files are kept.
    InstallReport install(const std::string& program, bool answer = false, Catalogue catalogue = Catalogue::English) {
        return Installer(m_dir, program, answering(answer)).install(catalogue);
    }
    // The final names Install lays out for a catalogue.
    static Names finalNames(Catalogue catalogue) {
        // Keeps the order of the carried files' table, because the tests compare this list with
        // report.written entry by entry.
        Names names;
        for (const CarriedFile& f : CarriedFiles())
            if (!f.isCatalogue || f.language == catalogue) names.push_back(NativeName(f.finalName()));
        return names;
    }
    static std::string NativeName(const char* name) {
        std::string s = name;
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    }

    // One entry for each question, holding the names it listed. It grows over several installs in
    // a test, which clears it where it counts again.
    std::vector<Names> asked;
    int steps = 0;
};

TEST_F(InstallerLogicTest, InstallLaysOutEveryFileExpandedWithTheChosenCatalogue) {
    struct Case {
        Catalogue catalogue;
        const char* catalogueFile;
    } cases[] = {{Catalogue::English, "error100.dat"}, {Catalogue::Finnish, "error100.fi"}};
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        const std::string program = packedProgram();
        const InstallReport report = install(program, false, c.catalogue);
        EXPECT_FALSE(report.refused);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(report.failed.empty()) << report.failed.front();
        EXPECT_EQ(report.written, finalNames(c.catalogue));
        for (const CarriedFile& f : CarriedFiles()) {
            // Both catalogues end up as error100.dat, so comparing each with that file would fail
            // for the one not chosen. The right one is compared after the loop.
            if (f.isCatalogue) continue;
            EXPECT_EQ(readFile(NativeName(f.finalName())), InstalledBytes(f)) << f.finalName();
            if (f.compressed()) {
                EXPECT_FALSE(exists(NativeName(f.installedAs))) << "the compressed file goes";
            }
        }
        EXPECT_EQ(readFile("error100.dat"), Staged(c.catalogueFile));
        EXPECT_TRUE(asked.empty()) << "nothing was there to ask about";
        EXPECT_GE(steps, 10) << "the window is told between the steps";
        for (const char* d : {"zelva", "zelva/data", "zelva/doc", "zelva/talle"}) EXPECT_TRUE(fs::is_directory(path(d))) << d;
        // Files are written beside their target under a .tmp name first; a finished install must
        // leave none of these behind.
        for (const auto& entry : fs::recursive_directory_iterator(m_dir))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

TEST_F(InstallerLogicTest, AChangedFileIsKeptUnlessTheUserAgreesToReplaceIt) {
    const std::string program = packedProgram();
    ASSERT_TRUE(install(program).failed.empty());
    writeBytes("zelva/environ", "asetukset, jotka lopetus kirjoitti");
    writeBytes("environ", "käyttäjän perusympäristö");
    writeBytes("zelva/talle/geodimet", "oma valikko");
    fs::remove(path("zelva/doc/print.txt"));  // a missing file is laid out again

    InstallReport report = install(program, false);
    // Three files were changed, yet asked holds one entry: the names are gathered into a single
    // question. The missing print.txt is not among them, as there is nothing of the user's to
    // lose.
    ASSERT_EQ(asked.size(), 1u) << "one question for every changed file";
    EXPECT_EQ(asked[0], (Names{"environ", "zelva/environ", "zelva/talle/geodimet"}));
    EXPECT_EQ(report.kept, asked[0]);
    EXPECT_EQ(readFile("zelva/environ"), "asetukset, jotka lopetus kirjoitti");
    EXPECT_EQ(readFile("environ"), "käyttäjän perusympäristö");
    EXPECT_EQ(readFile("zelva/talle/geodimet"), "oma valikko");
    EXPECT_EQ(readFile("zelva/doc/print.txt"), Staged("zelva/doc/print.txt"));

    // A write that fails leaves the old file whole: the file beside it cannot be made.
    fs::create_directories(path("zelva/environ.tmp/kiinni"));
    report = install(program, true);
    // The failure stops only its own file. The other two changed files are still replaced, as the
    // next checks show.
    EXPECT_EQ(report.failed, (Names{"zelva/environ: could not be written"}));
    EXPECT_EQ(readFile("zelva/environ"), "asetukset, jotka lopetus kirjoitti");
    EXPECT_EQ(readFile("environ"), Staged("environ")) << "replaced, as the user agreed";
    EXPECT_EQ(readFile("zelva/talle/geodimet"), Staged("zelva/talle/geodimet"));

    fs::remove_all(path("zelva/environ.tmp"));
    // The failed install asked its question too, so the list is emptied before counting again.
    asked.clear();
    ASSERT_TRUE(install(program, true).failed.empty());
    ASSERT_EQ(asked.size(), 1u);
    // The other two were replaced last time and now match what the program carries. Only
    // zelva/environ, whose write failed, still differs.
    EXPECT_EQ(asked[0], (Names{"zelva/environ"}));
    asked.clear();
    report = install(program, false);
    EXPECT_TRUE(asked.empty()) << "installing over an unchanged installation asks nothing";
    // The program carries eleven blocks, two of them catalogues of which one is installed, which
    // leaves ten. Files that were already the same count as written.
    EXPECT_EQ(report.written.size(), 10u);
}

TEST_F(InstallerLogicTest, ABlockThatCannotBeHadIsReportedAndTheRestIsInstalled) {
    std::vector<FixtureBlock> blocks = StagedBlocks();
    std::string broken = blocks[5].data;  // block 6: its stated length is more than it holds
    // In the SZDD header the expanded length starts at byte 10, lowest byte first, so this changes
    // the length and leaves the signature and the packed data alone.
    broken[10] = '\x7f';
    blocks[5].data = broken;
    // Block n is at index n - 1 only until something is erased, so block 6 is changed before block
    // 5 is taken out.
    blocks.erase(blocks.begin() + 4);  // block 5 is not there
    const FixtureBlock last = blocks.back();
    blocks.pop_back();  // block 11 follows, cut short
    std::string program = writeProgram("taskora", blocks);
    std::string bytes = readFile("taskora");
    AppendBlock(bytes, last.number, last.data);
    // Cuts about half of the last block's data off the end of the file, while its length field
    // still promises the whole. The block is found but cannot be read in full.
    bytes.resize(bytes.size() - last.data.size() / 2);
    writeBytes("taskora", bytes);
    fs::create_directories(path("zelva/talle"));
    writeBytes("zelva/talle/geodimet", "vanha valikko");

    // The answer is yes, so it is the bad block and not the user's choice that saves the old
    // geodimet.
    const InstallReport report = install(program, true);
    ASSERT_EQ(report.failed.size(), 3u);
    EXPECT_EQ(report.failed[0].rfind("zelva/data/test1.job: block 5 is not in", 0), 0u) << report.failed[0];
    EXPECT_EQ(report.failed[1], "zelva/data/test2.job: block 6 does not expand");
    EXPECT_EQ(report.failed[2].rfind("zelva/talle/geodimet: block 11 of", 0), 0u) << report.failed[2];
    EXPECT_NE(report.failed[2].find("is cut short"), std::string::npos);
    EXPECT_FALSE(exists("zelva/data/test1.job"));
    EXPECT_FALSE(exists("zelva/data/test2.job"));
    // The compressed form must not stay behind either when expanding it fails.
    EXPECT_FALSE(exists("zelva/data/test2.jo_"));
    EXPECT_EQ(readFile("zelva/talle/geodimet"), "vanha valikko") << "a cut block leaves the old file";
    EXPECT_EQ(readFile("zelva/data/test3.job"), Staged("zelva/data/test3.job"));
    // Ten files belong to an installation and three failed.
    EXPECT_EQ(report.written.size(), 7u);
    EXPECT_NE(log().find("block 11 of"), std::string::npos) << log();
}

// Starts program as a running copy (the small program it is made of waits); yields its pid.
pid_t startCopy(const std::string& program) {
    char name[] = "taskora";
    char seconds[] = "60";
    char* argv[] = {name, seconds, nullptr};
    pid_t pid = 0;
    // The spawn returns without waiting for the program to end; the caller must hand the pid to
    // stopCopy.
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    return pid;
}

// Waiting after the kill makes sure the process is gone and reaped, so that the next
// AnotherCopyRunning does not still find it.
void stopCopy(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST_F(InstallerLogicTest, ASecondRunningCopyMakesInstallDoNothing) {
    const std::string program = packedProgram();
    InstallerSeams seams = answering(true);
    // The real check takes the place of the default and looks for this test's program. Only an
    // answer of 1 counts as a running copy.
    seams.anotherCopyRunning = [&] { return AnotherCopyRunning(program) == 1; };
    EXPECT_EQ(AnotherCopyRunning(program), 0);

    const pid_t copy = startCopy(program);
    // The new process may need a moment before it shows up under the program's path, so the check
    // is repeated until it does or the time runs out.
    ASSERT_TRUE(test::RunUntil([&] { return AnotherCopyRunning(program) == 1; }, 500));
    Installer installer(m_dir, program, seams);
    EXPECT_TRUE(installer.refuses());
    const InstallReport refused = installer.install(Catalogue::English);
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.written.empty());
    EXPECT_FALSE(exists("zelva"));
    EXPECT_FALSE(exists("environ"));

    // A newer program put in its place: the copy that runs is still the program at that path.
    writeBytes("taskora.uusi", readFile("taskora"));
    fs::permissions(path("taskora.uusi"), fs::perms::owner_all);
    // After the rename the path leads to another file than the one the copy was started from.
    // Comparing the files' identity alone would miss the copy.
    fs::rename(path("taskora.uusi"), path("taskora"));
    EXPECT_EQ(AnotherCopyRunning(program), 1);
    EXPECT_EQ(AnotherCopyRunning(path("muu")), 0);

    stopCopy(copy);
    EXPECT_EQ(AnotherCopyRunning(program), 0);
    // The same seams now let the install through, so the refusal came from the running copy and
    // nothing else.
    EXPECT_TRUE(Installer(m_dir, program, seams).install(Catalogue::English).failed.empty());
    EXPECT_EQ(readFile("zelva/environ"), Staged("zelva/environ"));
}

TEST_F(InstallerLogicTest, UninstallRemovesOnlyWhatInstallLaidOutAndOnlyEmptyDirectories) {
    const std::string program = packedProgram();
    ASSERT_TRUE(install(program, false, Catalogue::Finnish).failed.empty());
    // The group file is written by the registration, which Installer does not run, so the test
    // puts one there for Uninstall to remove.
    writeBytes(kGroupFile, "[CreateGroup(\"Pemako Oy\")]\r\n");
    // What the workbench and its user made meanwhile.
    for (const char* d : {"asiakas", "backup", "batch", "error", "message", "viesti"})
        fs::create_directories(path(std::string("zelva/") + d));
    writeBytes("zelva/asiakas/12345.txt", "asiakkaan tiedot");
    writeBytes("zelva/backup/varmuus.001", "varmuuskopio");
    writeBytes("zelva/message/viesti.msg", "viesti");
    // The carried jobs in zelva/data go, but this file of the user's keeps the directory.
    writeBytes("zelva/data/oma.job", "oma mittaus");
    writeBytes("zelva/environ", "muutetut asetukset");
    // A compressed file left behind by an install that stopped half-way.
    writeBytes("zelva/doc/dispo.tx_", StagedBlocks()[7].data);

    const UninstallReport report = Installer(m_dir, program, answering(false)).uninstall();
    EXPECT_EQ(report.keptFiles, (Names{"zelva/environ"}));
    // Directories are dealt with from the inside out, so zelva comes last: it can go only when the
    // ones in it have gone. batch, error and viesti were empty and are not in the list.
    EXPECT_EQ(report.keptDirectories, (Names{"zelva/asiakas", "zelva/backup", "zelva/data", "zelva/message", "zelva"}));
    // zelva/doc can be gone only if the leftover dispo.tx_ was removed as well. error100.dat holds
    // the Finnish catalogue here and is still known as an installed file.
    for (const char* gone : {"environ", "error100.dat", "taskora.grp", "zelva/data/test1.job", "zelva/data/test3.job",
                             "zelva/doc", "zelva/talle", "zelva/batch", "zelva/error", "zelva/viesti"}) {
        EXPECT_FALSE(exists(gone)) << gone;
        EXPECT_NE(std::find(report.removed.begin(), report.removed.end(), gone), report.removed.end()) << gone;
    }
    EXPECT_EQ(readFile("zelva/asiakas/12345.txt"), "asiakkaan tiedot");
    EXPECT_EQ(readFile("zelva/backup/varmuus.001"), "varmuuskopio");
    EXPECT_EQ(readFile("zelva/message/viesti.msg"), "viesti");
    EXPECT_EQ(readFile("zelva/data/oma.job"), "oma mittaus");
    EXPECT_EQ(readFile("zelva/environ"), "muutetut asetukset");
    EXPECT_TRUE(exists("taskora")) << "the program itself stays";

    // A program that carries nothing cannot tell its files from the user's: it keeps them.
    nextRun();
    ASSERT_TRUE(install(packedProgram()).failed.empty());
    const UninstallReport blind = Installer(m_dir, "/usr/bin/sleep").uninstall();
    // The ten installed files are unchanged, but without blocks there is nothing to compare them
    // with, so each is treated as if it were the user's.
    EXPECT_EQ(blind.keptFiles.size(), 10u);
    EXPECT_EQ(readFile("zelva/environ"), Staged("zelva/environ"));
}

}  // namespace
}  // namespace taskora
