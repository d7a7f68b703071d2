/*
 * Lays the carried files out under the working directory and takes them away again, deciding by a
 * byte comparison which ones may be replaced or removed. Installing makes the directories, sorts
 * the files into absent, present and changed, asks once about the changed ones, then extracts and
 * expands what is needed. Uninstalling rebuilds from the same program file the bytes each name may
 * hold, removes the files that match, and only then tries the directories. Both gather their
 * outcome in a report, and the seams let the caller answer questions and run between the steps.
 */
#include "shell/installer/installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <utility>

#include "core/error_log.h"
#include "core/native_path.h"
#include "platform/lz_expand.h"
#include "platform/whole_file.h"
#include "shell/installer/container.h"

namespace taskora {

namespace {

std::string shown(const char* name) { return NativePath(name); }

// The bytes a carried file ends up as: the block's data, expanded when compressed. Empty
// with why set when the block cannot be had.
bool carriedBytes(const std::string& program, const CarriedFile& file, std::string& bytes, std::string& why) {
    std::string data;
    const BlockStatus status = ReadBlock(program, file.block, data);
    if (status != BlockStatus::Found) {
        why = BlockProblem(status, file.block, program);
        return false;
    }
    if (!file.compressed()) {
        bytes = std::move(data);
        return true;
    }
    if (ExpandBytes(data, bytes) != 1) {
        why = "block " + std::to_string(file.block) + " does not expand";
        return false;
    }
    return true;
}

}  // namespace

// Where a target stands before anything is written. Neither flag set means that the target is
// absent, and it is then laid out without a question.
struct Installer::Planned {
    const CarriedFile* file;
    bool present;  // the target is there already, as carried
    bool changed;  // the target is there and differs
};

Installer::Installer(std::string workDir, std::string program, InstallerSeams seams)
    : m_workDir(std::move(workDir)), m_program(std::move(program)), m_seams(std::move(seams)) {}

void Installer::between() const {
    if (m_seams.between) m_seams.between();
}

// A file whose block cannot be read or expanded goes straight into report.failed and stays out of
// the result, so install neither asks about it nor touches its target.
std::vector<Installer::Planned> Installer::plan(Catalogue catalogue, InstallReport& report) const {
    std::vector<Planned> planned;
    for (const CarriedFile& file : CarriedFiles()) {
        if (file.isCatalogue && file.language != catalogue) continue;
        std::string wanted, why;
        if (!carriedBytes(m_program, file, wanted, why)) {
            report.failed.push_back(shown(file.finalName()) + ": " + why);
            AppendToLog(why + "; " + file.finalName() + " is not installed\r\n");
            continue;
        }
        std::string existing;
        // A result of -1 counts as changed, so a target whose bytes could not be compared is not
        // replaced without consent. With the English catalogue in place, installing the Finnish
        // one finds error100.dat differing and puts it among the changed files.
        const int there = ReadFileBytes(InstalledPath(m_workDir, file.finalName()), existing);
        planned.push_back({&file, there == 1 && existing == wanted, there == -1 || (there == 1 && existing != wanted)});
    }
    return planned;
}

// The original's steps for one file: the block extracted, a compressed one expanded to its
// final name and the compressed file deleted.
bool Installer::lay(const CarriedFile& file) const {
    const std::string target = InstalledPath(m_workDir, file.installedAs);
    if (!ExtractBlock(target, m_program, file.block)) return false;
    if (!file.compressed()) return true;
    const std::string expanded = InstalledPath(m_workDir, file.expandedAs);
    const bool ok = ExpandFile(target, expanded) == 1;
    if (!ok) AppendToLog(LatinPath(target) + " could not be expanded to " + LatinPath(expanded) + "\r\n");
    // Runs after a failed expansion too, so the compressed file does not stay behind under its own
    // name.
    std::remove(target.c_str());
    return ok;
}

bool Installer::refuses() const { return m_seams.anotherCopyRunning && m_seams.anotherCopyRunning(); }

InstallReport Installer::install(Catalogue catalogue) {
    InstallReport report;
    if (refuses()) {
        report.refused = true;
        return report;
    }
    // The result is not looked at: mkdir also fails for a directory that already exists, which is
    // normal on a second install. Each call makes one level only, so a parent has to come before
    // its children in the list.
    for (const char* directory : InstallDirectories()) ::mkdir(InstalledPath(m_workDir, directory).c_str(), 0777);
    between();
    const std::vector<Planned> planned = plan(catalogue, report);
    std::vector<std::string> changed;
    for (const Planned& p : planned)
        if (p.changed) changed.push_back(shown(p.file->finalName()));
    // Asked before the first file is laid, and the one answer holds for all the changed files.
    // Without a callback the answer is no.
    const bool replace = !changed.empty() && m_seams.replaceChanged && m_seams.replaceChanged(changed);
    for (const Planned& p : planned) {
        const std::string name = shown(p.file->finalName());
        if (p.changed && !replace) {
            report.kept.push_back(name);
        } else if (p.present || lay(*p.file)) {
            report.written.push_back(name);
        } else {
            report.failed.push_back(name + ": could not be written");
        }
        between();
    }
    return report;
}

UninstallReport Installer::uninstall() {
    UninstallReport report;
    // Every form a carried name may have been laid out in (error100.dat: either catalogue).
    std::map<std::string, std::vector<std::string>> carried;
    for (const CarriedFile& file : CarriedFiles()) {
        std::string bytes, why, data;
        // The entry is made even when the block cannot be read. Its list of forms is then empty,
        // nothing can match, and a file of that name is kept and reported.
        auto& forms = carried[file.finalName()];
        if (carriedBytes(m_program, file, bytes, why)) forms.push_back(bytes);
        // A compressed file left behind by an install that stopped half-way.
        if (file.compressed() && ReadBlock(m_program, file.block, data) == BlockStatus::Found) carried[file.installedAs].push_back(data);
    }
    for (const auto& [name, forms] : carried) {
        std::string existing;
        const std::string path = InstalledPath(m_workDir, name.c_str());
        const int there = ReadFileBytes(path, existing);
        // A file that is not there appears in neither list of the report.
        if (there == 0) continue;
        bool asLaid = false;
        // One matching form is enough, so error100.dat goes whichever catalogue was installed.
        for (const std::string& form : forms) asLaid = asLaid || (there == 1 && existing == form);
        if (asLaid && std::remove(path.c_str()) == 0) report.removed.push_back(shown(name.c_str()));
        else report.keptFiles.push_back(shown(name.c_str()));
    }
    // Removed by name alone, without a comparison, as it is not among the carried files looked at
    // above.
    if (std::remove(InstalledPath(m_workDir, kGroupFile).c_str()) == 0) report.removed.push_back(kGroupFile);
    between();
    for (const char* directory : UninstallDirectories()) {
        const std::string path = InstalledPath(m_workDir, directory);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        // rmdir takes only an empty directory, so this loop has to follow the removal of the
        // files, and an inner directory has to be listed before the one around it.
        if (::rmdir(path.c_str()) == 0) report.removed.push_back(shown(directory));
        else report.keptDirectories.push_back(shown(directory));
    }
    between();
    return report;
}

}  // namespace taskora
