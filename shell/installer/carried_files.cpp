/*
 * Holds the fixed tables of blocks to install, directories to make and directories to remove, and
 * hands them out as read-only views. The tables are static constants, so a view stays valid for
 * the whole run. InstalledPath turns a table name, relative and written with backslashes, into a
 * path below the working directory.
 */
#include "shell/installer/carried_files.h"

#include "core/native_path.h"

namespace taskora {

namespace {

// Blocks 2 and 3 share the final name error100.dat and differ in staged file and language. A
// non-null third column is what marks a block as compressed.
constexpr CarriedFile kCarried[] = {
    {1, "environ", nullptr, "environ", false, Catalogue::English},
    {2, "error100.dat", nullptr, "error100.fi", true, Catalogue::Finnish},
    {3, "error100.dat", nullptr, "error100.dat", true, Catalogue::English},
    {4, "zelva\\environ", nullptr, "zelva/environ", false, Catalogue::English},
    {5, "zelva\\data\\test1.jo_", "zelva\\data\\test1.job", "zelva/data/test1.job", false, Catalogue::English},
    {6, "zelva\\data\\test2.jo_", "zelva\\data\\test2.job", "zelva/data/test2.job", false, Catalogue::English},
    {7, "zelva\\data\\test3.jo_", "zelva\\data\\test3.job", "zelva/data/test3.job", false, Catalogue::English},
    {8, "zelva\\doc\\dispo.tx_", "zelva\\doc\\dispo.txt", "zelva/doc/dispo.txt", false, Catalogue::English},
    {9, "zelva\\doc\\print.tx_", "zelva\\doc\\print.txt", "zelva/doc/print.txt", false, Catalogue::English},
    {10, "zelva\\doc\\right.tx_", "zelva\\doc\\right.txt", "zelva/doc/right.txt", false, Catalogue::English},
    {11, "zelva\\talle\\geodimet", nullptr, "zelva/talle/geodimet", false, Catalogue::English},
};

// Parents stand before children: "zelva" must exist before "zelva\data" can be made.
constexpr const char* kMade[] = {"zelva", "zelva\\data", "zelva\\doc", "zelva\\talle"};

// "zelva" stands last, as it cannot be empty while one of the others is still in it.
constexpr const char* kRemoved[] = {"zelva\\asiakas", "zelva\\backup",  "zelva\\batch", "zelva\\data",
                                    "zelva\\doc",     "zelva\\error",   "zelva\\message", "zelva\\talle",
                                    "zelva\\viesti",  "zelva"};

}  // namespace

std::span<const CarriedFile> CarriedFiles() { return kCarried; }
std::span<const char* const> InstallDirectories() { return kMade; }
std::span<const char* const> UninstallDirectories() { return kRemoved; }

std::string InstalledPath(const std::string& workDir, const char* name) {
    // A directory copied from Windows may spell "ZELVA" or "Data": the existing one is used.
    return ResolveNativePath(workDir + "/" + NativePath(name));
}

}  // namespace taskora
