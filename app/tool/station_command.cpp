// taskora-tool station: runs one workstation's side of the exchange without windows, as the
// timer of a running workbench does: a few server ticks over an inbox, for headless
// stations and for trying two stations against each other. The station's records live in
// DIR/station.txt, which is read at the start and written back after every tick, so a
// station stopped between ticks has lost nothing.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/tool/tool_command.h"
#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "forms/records/customer_records.h"
#include "messaging/merge_duplicates.h"
#include "messaging/message_writers.h"
#include "messaging/server.h"

namespace taskora::tool {
namespace {

struct StationOptions {
    std::string dir, name, inbox, ask, accept;
    int ticks = 1;
    int intervalMs = 0;
    bool merge = false;
};

int readOptions(const std::vector<std::string>& args, StationOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) return false;
            target = args[++i];
            return true;
        };
        std::string number;
        if (arg == "--name") { if (!value(options.name)) return 0; }
        else if (arg == "--inbox") { if (!value(options.inbox)) return 0; }
        else if (arg == "--ask") { if (!value(options.ask)) return 0; }
        else if (arg == "--accept") { if (!value(options.accept)) return 0; }
        else if (arg == "--merge") { options.merge = true; }
        else if (arg == "--ticks" || arg == "--interval") {
            if (!value(number)) return 0;
            char* end = nullptr;
            long parsed = std::strtol(number.c_str(), &end, 10);
            if (number.empty() || *end || parsed < 0 || parsed > 100000) return 0;
            (arg == "--ticks" ? options.ticks : options.intervalMs) = int(parsed);
        } else if (!arg.empty() && arg[0] == '-') {
            return 0;
        } else if (options.dir.empty()) {
            options.dir = arg;
        } else {
            return 0;
        }
    }
    return !options.dir.empty() && !options.name.empty() && !options.inbox.empty();
}

// Everything a station holds between runs: its records and settings, and the requests and
// data merged from messages whose files are gone (a request waiting for a later tick among
// them). Only the headers of processed messages are left out.
int saveStation() {
    FileHandle* file = OpenFile("station.txt", kModeReplace, 4096);
    if (!file) return 0;
    for (Node* top = App().DefinitionRoot; top; top = top->next)
        if (top->type == kTypeMole && std::string(NodeName(top)) != "viesti") WriteNode(file, top, 0, 0);
    return CloseFileChecked(file);
}

int run(const std::vector<std::string>& args) {
    StationOptions options;
    if (!readOptions(args, options)) return wrongUsage("station");
    if (chdir(options.dir.c_str()) != 0) return fail("cannot enter \"" + options.dir + "\"");
    std::error_code error;
    for (const char* sub : {"asiakas", "viesti", "error"}) {
        std::filesystem::create_directories(sub, error);
        if (error) return fail("cannot make \"" + options.dir + "/" + sub + "\": " + error.message());
    }
    UseErrorLog("error/station.txt");
    static char workDir[512];
    static char caption[512] = " ";
    App().WorkDir = workDir;
    App().CaptionSuffix = caption;
    const bool stored = std::filesystem::exists("station.txt", error);
    if (error) return fail("cannot read \"" + options.dir + "/station.txt\": " + error.message());
    if (stored && !LoadDefinitionFile("station.txt", 0, 0))
        return fail("could not read all of \"" + options.dir + "/station.txt\"");
    SetAcceptedStations(ParseStationList(ToLatin1(options.accept).c_str()));

    std::string name = ToLatin1(options.name), inbox = ToLatin1(options.inbox);
    if (!options.ask.empty()) {
        Node* record = FindCustomer(ToLatin1(options.ask).c_str());
        if (!record) return fail("no customer \"" + options.ask + "\" in " + options.dir);
        // Details of its own are kept as they are; without them the servers are asked.
        const int found = LoadDetail(record);
        if (found == kDetailLoaded) SaveDetail(record);
        else if (found == kDetailUnavailable) AskServersForRecord(record);
    }
    for (int tick = 0; tick < options.ticks; ++tick) {
        if (tick && options.intervalMs) std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
        ServerStep(name.c_str(), inbox.c_str());
        if (options.merge) MergeDuplicateRecords();
        if (!saveStation()) return fail("could not write " + options.dir + "/station.txt");
    }
    return kDone;
}

ToolCommandRegistrar reg{{"station",
                          "station DIR --name NAME --inbox DIR [--ask ID] [--accept NAMES] [--merge]\n"
                          "        [--ticks N] [--interval MS]",
                          &run}};

}  // namespace
}  // namespace taskora::tool
