// taskora-tool names: reads definition files and prints the name table they produce, so
// that the numbers the program's code relies on can be checked.
#include <cstdio>
#include <string>
#include <vector>

#include "app/tool/tool_command.h"
#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/node.h"

namespace taskora::tool {

// Defined with the parse command. The declaration stands outside the unnamed namespace because
// inside it would name a different function, local to this file.
int loadDefinitionFiles(const std::vector<std::string>& paths, bool scrambled, int16_t origin,
                        const std::string& keyName);

namespace {

int runNames(const std::vector<std::string>& args) {
    bool scrambled = false;
    std::string keyName;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--scrambled") {
            scrambled = true;
        } else if (arg == "--name") {
            // An empty name is refused because loadDefinitionFiles takes an empty keyName to mean
            // that a file is keyed by its own file name.
            if (++i == args.size() || args[i].empty()) return wrongUsage("names");
            keyName = args[i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return wrongUsage("names");
        } else {
            files.push_back(arg);
        }
    }
    // Tested after the loop, since --name may come before --scrambled. A key name has no use for
    // plain files, so it is refused there.
    if (files.empty() || (!keyName.empty() && !scrambled)) return wrongUsage("names");
    // The files are read into the shared application state with origin 0, and the name table
    // printed below is what they leave behind. A failed file stops the command before a line is
    // printed.
    if (int result = loadDefinitionFiles(files, scrambled, 0, keyName); result != kDone) return result;
    for (NameEntry* entry = App().NameTableHead; entry; entry = static_cast<NameEntry*>(entry->next)) {
        std::printf("%u ", unsigned(entry->number));
        // The name is written by its stored length, so the output does not depend on a terminating
        // zero.
        std::fwrite(entry->text, 1, size_t(entry->length), stdout);
        std::putchar('\n');
    }
    return std::fflush(stdout) == 0 ? kDone : fail("cannot write the output");
}

ToolCommandRegistrar registrar{{"names",
                                "names [--scrambled [--name NAME]] FILE...   read definition files and print the name table (NUMBER NAME)",
                                &runNames}};

}  // namespace

}  // namespace taskora::tool
