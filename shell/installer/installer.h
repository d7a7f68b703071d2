// What Install and Uninstall do to the files, without a window (the installer window
// replays it): the edition's directories, the carried files extracted from the program
// file and expanded, and taken away again.
//
// Nothing the user made or changed is lost on the way. Install writes every file beside
// its target and renames it into place, and keeps a file that differs from the one it
// would lay out (an environ whose settings the user changed and the exit wrote back, a
// menu the user edited) unless the user agrees to replace it. Uninstall removes only the
// files that are still as Install laid them out, and a directory only when it is empty,
// so customer records, backups and messages stay, and it says what it kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/installer/carried_files.h"

namespace taskora {

struct InstallerSeams {
    // Whether another copy of the program runs; Install then does nothing.
    std::function<bool()> anotherCopyRunning;
    // Asked once with the files that differ from what Install would lay out; true
    // replaces them, false (and no question at all) keeps them.
    std::function<bool(const std::vector<std::string>& changed)> replaceChanged;
    // Between the steps, so that the window shows the work going on.
    std::function<void()> between;
};

// Names are native paths relative to the working directory ("zelva/environ").
struct InstallReport {
    bool refused = false;               // another copy runs: nothing was done
    std::vector<std::string> written;   // in place as carried (also those that already were)
    std::vector<std::string> kept;      // changed files the user kept
    std::vector<std::string> failed;    // "name: why"
};

struct UninstallReport {
    std::vector<std::string> removed;
    std::vector<std::string> keptFiles;        // not as Install laid them out
    std::vector<std::string> keptDirectories;  // not empty
};

class Installer {
public:
    // workDir: where the installation goes; program: the file that carries it (native).
    Installer(std::string workDir, std::string program, InstallerSeams seams = {});

    // Whether Install would do nothing now (another copy runs).
    bool refuses() const;
    InstallReport install(Catalogue catalogue);
    UninstallReport uninstall();

private:
    struct Planned;
    std::vector<Planned> plan(Catalogue catalogue, InstallReport& report) const;
    bool lay(const CarriedFile& file) const;
    void between() const;

    std::string m_workDir;
    std::string m_program;
    InstallerSeams m_seams;
};

}  // namespace taskora
