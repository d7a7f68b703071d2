// taskora-tool parse: reads definition files into one tree as the program does and prints
// the tree back in the definition text form.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tool/tool_command.h"
#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/latin1.h"
#include "core/node.h"

namespace taskora::tool {

// Reads each file into the main tree, as the program reads definition files; on the first
// that cannot be read wholly, a message and kFailed. A scrambled file is keyed by keyName,
// or when that is empty by its own file name, as the scramble command keys it. Shared with
// the names command.
int loadDefinitionFiles(const std::vector<std::string>& paths, bool scrambled, int16_t origin,
                        const std::string& keyName) {
    for (const std::string& path : paths) {
        if (std::string why = UnreadableReason(path); !why.empty()) return fail("cannot open \"" + path + "\": " + why);
        std::string key = ToLatin1(keyName.empty() ? std::filesystem::path(path).filename().string() : keyName);
        if (!LoadDefinitionFileNative(path, scrambled ? 1 : 0, origin, key.c_str()))
            return fail("could not read all of \"" + path +
                        "\" (a read error, or a top-level block of 64,000 bytes or more)");
    }
    return kDone;
}

namespace {

struct ParseOptions {
    bool scrambled = false;
    bool list = false;
    int origin = 0;
    std::string keyName;
    std::vector<std::string> files;
};

bool parseOrigin(const std::string& text, int& origin) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < -32768 || value > 32767) return false;
    origin = int(value);
    return true;
}

// 1 when the arguments make sense, else 0.
int readOptions(const std::vector<std::string>& args, ParseOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--scrambled") {
            options.scrambled = true;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--origin") {
            if (++i == args.size() || !parseOrigin(args[i], options.origin)) return 0;
        } else if (arg == "--name") {
            if (++i == args.size() || args[i].empty()) return 0;
            options.keyName = args[i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return 0;
        } else {
            options.files.push_back(arg);
        }
    }
    if (options.files.empty()) return 0;
    // A list is read plainly, from one file.
    if (options.list && (options.files.size() != 1 || options.scrambled)) return 0;
    if (!options.keyName.empty() && !options.scrambled) return 0;
    return 1;
}

int readList(const std::string& path, Node*& tree) {
    int status = 0;
    tree = ReadDefinitionListNative(path, &status);
    if (status == -1) return fail("\"" + path + "\" is too large for a list (64,000 bytes or more)");
    if (status != 1) return fail("cannot open \"" + path + "\"");
    return kDone;
}

int runParse(const std::vector<std::string>& args) {
    ParseOptions options;
    if (!readOptions(args, options)) return wrongUsage("parse");
    Node* tree = nullptr;
    if (options.list) {
        if (int result = readList(options.files[0], tree); result != kDone) return result;
    } else {
        if (int result = loadDefinitionFiles(options.files, options.scrambled, int16_t(options.origin), options.keyName); result != kDone)
            return result;
        tree = App().DefinitionRoot;
    }
    std::string text = DefinitionsText(tree, 0, int16_t(options.origin));
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (options.list) ReleaseChain(tree);
    return std::fflush(stdout) == 0 ? kDone : fail("cannot write the output");
}

ToolCommandRegistrar registrar{{"parse",
                                "parse [--scrambled [--name NAME]] [--origin N] FILE...   read definition files into one tree and print it\n"
                                "parse --list FILE   read one file as a list (as help documents are read) and print it",
                                &runParse}};

}  // namespace

}  // namespace taskora::tool
