// taskora-tool scramble / descramble: converts between a plain file and the scrambled form
// the installation keeps (environment files, data texts of dispositions). The scrambling
// is keyed by the name the file has in the installation, exactly as the file layer keys it.
#include "app/tool/tool_command.h"

#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/memory_manager.h"
#include "core/scrambler.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace taskora::tool {

namespace {

struct Arguments {
    std::string name;
    bool nameGiven = false;  // by --name, not taken from a file name
    std::string in;
    std::string out;
    std::string keys[3];
};

// Yields false on wrong usage.
bool parse(const std::vector<std::string>& args, bool scramble, Arguments& parsed) {
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool hasValue = i + 1 < args.size();
        if (arg == "--name" && hasValue) {
            parsed.name = args[++i];
            parsed.nameGiven = true;
        }
        else if (arg == "--key1" && hasValue) parsed.keys[0] = args[++i];
        else if (arg == "--key2" && hasValue) parsed.keys[1] = args[++i];
        else if (arg == "--key3" && hasValue) parsed.keys[2] = args[++i];
        else if (!arg.empty() && arg[0] == '-') return false;
        else files.push_back(arg);
    }
    if (files.size() != 2) return false;
    parsed.in = files[0];
    parsed.out = files[1];
    if (parsed.name.empty()) {
        // Without --name, the file is keyed by the name of its scrambled side.
        const std::string& scrambled = scramble ? parsed.out : parsed.in;
        size_t slash = scrambled.rfind('/');
        parsed.name = scrambled.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    return !parsed.name.empty();
}

int convert(const std::vector<std::string>& args, const char* command, bool scramble) {
    Arguments parsed;
    if (!parse(args, scramble, parsed)) return wrongUsage(command);
    std::string key[3];
    for (int i = 0; i < 3; ++i) key[i] = ToLatin1(parsed.keys[i]);
    SetScramblerKeys(key[0].c_str(), key[1].c_str(), key[2].c_str());
    std::string name = ToLatin1(parsed.name);
    // The file layer keeps the name with the open file, as a block of the sub-allocator.
    if (name.size() >= kMaxAllocation) {
        const char* which = parsed.nameGiven ? "the --name" : scramble ? "the file name of OUT" : "the file name of IN";
        return fail(std::string(which) + " the scrambling is keyed by is too long (" + std::to_string(name.size()) +
                    " characters, at most " + std::to_string(kMaxAllocation - 1) + ")");
    }
    // The file layer reads a read error as the end of the file; only a regular file whose
    // every byte arrived is converted, so a short copy is never reported as done.
    if (std::string why = UnreadableReason(parsed.in); !why.empty())
        return fail("cannot read " + parsed.in + ": " + why);
    struct stat info;
    if (::stat(parsed.in.c_str(), &info) != 0) return fail("cannot read " + parsed.in + ": " + std::strerror(errno));
    // OUT is written through a temporary beside it; when IN is that very file (a leftover
    // "environ.ERR" converted to "environ.txt"), opening OUT would empty IN before it is read.
    struct stat temporary;
    if (::stat(NativeTemporaryPath(parsed.out).c_str(), &temporary) == 0 && temporary.st_dev == info.st_dev &&
        temporary.st_ino == info.st_ino)
        return fail(parsed.in + " is the temporary " + parsed.out + " is written through; choose another OUT");
    FileHandle* in = OpenNativeFile(parsed.in, scramble ? kModeRead : kModeScrambledRead, 4096, name.c_str());
    if (!in) return fail("cannot read " + parsed.in + ": " + std::strerror(errno));
    FileHandle* out = OpenNativeFile(parsed.out, scramble ? kModeScrambledReplace : kModeReplace, 4096, name.c_str());
    if (!out) {
        const int error = errno;
        CloseFile(in);
        return fail("cannot write " + parsed.out + ": " + std::strerror(error));
    }
    char block[4096];
    uint64_t copied = 0;
    while (uint32_t count = ReadFile(in, block, sizeof block)) {
        WriteFile(out, block, count);
        copied += count;
    }
    CloseFile(in);
    if (copied != uint64_t(info.st_size)) {
        // Not put in place: the temporary stays behind and OUT keeps what it held.
        out->ok = 0;
        CloseFile(out);
        return fail("could not read all of " + parsed.in + "; " + parsed.out + " is left as it was");
    }
    if (!CloseFileChecked(out)) return fail("writing " + parsed.out + " failed; the file is left as it was");
    return kDone;
}

int runScramble(const std::vector<std::string>& args) { return convert(args, "scramble", true); }
int runDescramble(const std::vector<std::string>& args) { return convert(args, "descramble", false); }

// NAME defaults to the file name of the scrambled side (OUT for scramble, IN for
// descramble); the keys default to the built-in ones.
ToolCommandRegistrar scrambleCommand{{"scramble", "scramble [--name NAME] [--key1 TEXT --key2 TEXT --key3 TEXT] IN OUT",
                                      &runScramble}};
ToolCommandRegistrar descrambleCommand{
    {"descramble", "descramble [--name NAME] [--key1 TEXT --key2 TEXT --key3 TEXT] IN OUT", &runDescramble}};

}  // namespace

}  // namespace taskora::tool
