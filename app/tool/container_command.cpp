// taskora-tool container: the program file that installs itself. "pack" appends the staged
// installation to a program file as the installer's blocks (the build makes taskora-setup
// this way); "list" shows the blocks a program file carries.
#include "app/tool/tool_command.h"

#include <cstdio>
#include <string>

#include "platform/lz_expand.h"
#include "shell/installer/carried_files.h"
#include "shell/installer/container.h"
#include "shell/installer/container_writer.h"

namespace taskora::tool {

namespace {

int pack(const std::vector<std::string>& args) {
    if (args.size() != 3) return wrongUsage("container");
    // PackProgram fills error when it returns false, and that text becomes the whole message.
    std::string error;
    if (!PackProgram(args[0], args[1], args[2], error)) return fail(error);
    return kDone;
}

// Searches the installer's own table for the block number. A block that no entry claims gives an
// empty string, so its line in the list simply ends without a name.
const char* installedName(int block) {
    for (const CarriedFile& file : CarriedFiles())
        if (file.block == block) return file.finalName();
    return "";
}

int list(const std::vector<std::string>& args) {
    if (args.size() != 1) return wrongUsage("container");
    int found = 0;
    // Tries each number from 1 to 255 instead of stopping at the first gap, so blocks need not be
    // numbered without holes.
    for (int block = 1; block <= 255; ++block) {
        std::string data;
        const BlockStatus status = ReadBlock(args[0], block, data);
        // An unreadable program file ends the list at once, since the other numbers would be
        // looked for in the same file.
        if (status == BlockStatus::NoSource) return fail("cannot read " + args[0]);
        if (status == BlockStatus::NotFound) continue;
        // A block that is cut short is still listed and counted as found, so it does not by itself
        // make the command fail.
        if (status == BlockStatus::CutShort) {
            std::printf("%3d  cut short\n", block);
        } else {
            std::string expanded;
            // The expansion is made just to learn whether the block is compressed. The size
            // printed is that of data as ReadBlock returned it, not the expanded size.
            const bool compressed = ExpandBytes(data, expanded) == 1;
            std::printf("%3d  %8zu bytes%s  %s\n", block, data.size(), compressed ? " (SZDD)" : "", installedName(block));
        }
        ++found;
    }
    if (found == 0) return fail(args[0] + " carries no blocks");
    return kDone;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return wrongUsage("container");
    // The subcommand word is dropped here, so pack and list count only their own arguments.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "pack") return pack(rest);
    if (args[0] == "list") return list(rest);
    return wrongUsage("container");
}

ToolCommandRegistrar containerCommand{
    {"container", "container pack PROGRAM STAGED-INSTALLATION OUT\ncontainer list PROGRAM", &run}};

}  // namespace

}  // namespace taskora::tool
