// What the program file carries behind its own image, block by block, and where Install
// puts it: the base environ and a message catalogue beside the program, the surveying
// edition in "zelva". The build packs the staged installation by this same table, so the
// two never disagree about which file is which block.
#pragma once

#include <span>
#include <string>

namespace taskora {

// The message catalogue Install makes "error100.dat" of.
enum class Catalogue { English, Finnish };

struct CarriedFile {
    int block;
    // Where Install puts it, relative to the working directory, as the program writes
    // paths; a compressed block goes there first and is expanded to expandedAs.
    const char* installedAs;
    const char* expandedAs;  // null: a plain block, installedAs is its final name
    // The file of the staged installation (native, relative) the build packs.
    const char* staged;
    // A catalogue block is installed only when its language is the chosen one.
    bool isCatalogue;
    Catalogue language;

    bool compressed() const { return expandedAs != nullptr; }
    // The name the file ends up with.
    const char* finalName() const { return expandedAs ? expandedAs : installedAs; }
};

// Blocks 1 to 11, in the order Install lays them out.
std::span<const CarriedFile> CarriedFiles();

// The directories Install makes, and those Uninstall removes when they are empty (the
// edition's working directories and the edition itself, innermost first).
std::span<const char* const> InstallDirectories();
std::span<const char* const> UninstallDirectories();

// The group and its file, as Install registers them.
inline constexpr const char* kGroupName = "Pemako Oy";
inline constexpr const char* kGroupFile = "taskora.grp";

// The native path of a carried name below the working directory (native).
std::string InstalledPath(const std::string& workDir, const char* name);

}  // namespace taskora
