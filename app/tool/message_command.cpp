// taskora-tool message: the text of one catalogue entry, as the program would fetch it.
// Without --catalogue it reads error100.dat beside the tool, as the program reads its
// own; when that is missing, the build's staged installation (../installation/error100.dat
// from the tool's directory).
#include "app/tool/tool_command.h"

#include "core/latin1.h"
#include "core/message_catalogue.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace taskora::tool {

namespace {

std::string defaultCatalogue() {
    std::string beside = CataloguePath();
    if (beside.empty() || ::access(beside.c_str(), R_OK) == 0) return beside;
    size_t slash = beside.rfind('/');
    std::string staged = beside.substr(0, slash) + "/../installation/error100.dat";
    return ::access(staged.c_str(), R_OK) == 0 ? staged : beside;
}

int run(const std::vector<std::string>& args) {
    std::string catalogue;
    std::string number;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--catalogue" && i + 1 < args.size()) catalogue = args[++i];
        else if (number.empty() && !args[i].empty() && args[i][0] != '-') number = args[i];
        else return wrongUsage("message");
    }
    char* end = nullptr;
    long value = number.empty() ? 0 : std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end != 0 || value < 0 || value > 99999) return wrongUsage("message");
    if (catalogue.empty()) catalogue = defaultCatalogue();
    if (std::string why = UnreadableReason(catalogue); !why.empty())
        return fail("cannot read catalogue " + catalogue + ": " + why);
    SetCataloguePath(catalogue);
    char target[4096];
    if (!MessageText(int(value), target, sizeof target))
        return fail("message " + number + " is not in " + catalogue);
    std::printf("%s\n", ToUtf8(target).c_str());
    return kDone;
}

ToolCommandRegistrar reg{{"message",
                          "message [--catalogue FILE] N",
                          &run}};

}  // namespace

}  // namespace taskora::tool
