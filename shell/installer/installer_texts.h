// The installer window's texts in the language of the catalogue it installs: it runs
// before any catalogue is there to read them from.
#pragma once

#include <string>
#include <vector>

#include "shell/installer/carried_files.h"

namespace taskora {

enum class InstallerText {
    Install,
    Uninstall,
    Exit,
    PleaseWait,
    Ready,
    AnotherCopy,      // Install refused: another copy runs
    ReplaceChanged,   // the question before the changed files (the list follows)
    ReplaceQuestion,  // after the list
    NotInstalled,     // before the files that could not be installed
    KeptFiles,        // Uninstall: before the files it kept
    KeptDirectories,  // Uninstall: before the directories it kept
};

// The text in Latin-1.
std::string TextOf(InstallerText text, Catalogue language);

// The names of the languages to choose from, in the order of Catalogue.
std::vector<std::string> CatalogueNames();

// A box text: the heading, then each name on a line of its own.
std::string ListText(const std::string& heading, const std::vector<std::string>& names);

}  // namespace taskora
