// taskora-tool station: runs one workstation's side of the exchange without windows, as the
// timer of a running workbench does: a few server ticks over an inbox, for headless
// stations and for trying two stations against each other. The station's records live in
// DIR/station.txt, which is read at the start and written back after every tick.
//
// A message is deleted only after station.txt holds what it brought, and station.txt names
// the last message so kept (its file name and a checksum of its bytes): a station killed
// between that write and the delete finds the message again at its next start and deletes
// it without merging it twice. One process at a time uses a station directory.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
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
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"
#include "messaging/merge_duplicates.h"
#include "messaging/message_writers.h"
#include "messaging/server.h"
#include "messaging/station_lock.h"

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

// The last message whose data station.txt holds: its file name and a checksum of its bytes.
struct KeptMessage {
    std::string name, checksum;
};

const std::string kKeptBlock = L1("käsitelty");

std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string checksumOf(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Everything a station holds between runs: its records and settings, and the requests and
// data merged from messages whose files are gone (a request waiting for a later tick among
// them), and the last message kept. Only the headers of processed messages are left out.
int saveStation(const KeptMessage& kept) {
    FileHandle* file = OpenFile("station.txt", kModeReplace, 4096);
    if (!file) return 0;
    for (Node* top = App().DefinitionRoot; top; top = top->next)
        if (top->type == kTypeMole && std::string(NodeName(top)) != "viesti") WriteNode(file, top, 0, 0);
    std::string name;
    if (!kept.name.empty() && MessageValue(kept.name.c_str(), name))
        WriteText(file, (kKeptBlock + " {\r\n viesti = " + name + "\r\n tarkiste = " + kept.checksum + "\r\n}\r\n").c_str());
    return CloseFileChecked(file);
}

// Takes the record of the last kept message out of the tree read from station.txt.
KeptMessage takeKeptMessage() {
    KeptMessage kept;
    if (Mole* block = TopGroup(kKeptBlock.c_str())) {
        Node* last = AtomsOf(block);
        while (last && last->next) last = last->next;
        const char* name = ValueIn(last, "viesti");
        const char* checksum = ValueIn(last, "tarkiste");
        if (name && checksum) kept = {name, checksum};
    }
    RemoveMoles(&App().DefinitionRoot, kKeptBlock.c_str());
    return kept;
}

// The station's own file is read whole, whatever its size: a record of any size that a tick
// wrote must come back at the next start.
int loadStation() {
    std::string text;
    int status = ReadWholeText("station.txt", kModeRead, text);
    if (status == -1) return 1;
    return status == 1 && ReadDefinitionText(text.data(), text.size(), 0);
}

// The ticks: each message is merged, then station.txt is written naming it, then it goes.
int serve(const StationOptions& options, const std::string& name, const std::string& inbox, KeptMessage& kept) {
    bool saved = false;
    MessageKeeping keeping;
    keeping.alreadyKept = [&kept](const char* path, const std::string& bytes) {
        return !kept.name.empty() && fileNameOf(path) == kept.name && checksumOf(bytes) == kept.checksum;
    };
    keeping.write = [&](const char* path, const std::string& bytes, const std::vector<Node*>&) {
        if (options.merge) MergeDuplicateRecords();
        KeptMessage now{fileNameOf(path), checksumOf(bytes)};
        saved = saveStation(now) == 1;
        if (saved) kept = now;
        return saved ? 1 : 0;
    };
    const std::string notWritten = "could not write " + options.dir + "/station.txt";
    for (int tick = 0; tick < options.ticks; ++tick) {
        if (tick && options.intervalMs) std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
        saved = false;
        ServerTick done = ServeNextMessage(name.c_str(), inbox.c_str(), keeping);
        if (done.outcome == TickOutcome::kNotWritten) return fail(notWritten + "; the message stays in the inbox");
        if (saved) continue;
        if (options.merge) MergeDuplicateRecords();
        if (!saveStation(kept)) return fail(notWritten);
    }
    return kDone;
}

int askForRecord(const StationOptions& options) {
    Node* record = FindCustomer(ToLatin1(options.ask).c_str());
    if (!record) return fail("no customer \"" + options.ask + "\" in " + options.dir);
    // Details of its own are kept as they are; without them the servers are asked.
    const int found = LoadDetail(record);
    if (found == kDetailLoaded) SaveDetail(record);
    else if (found == kDetailUnavailable) AskServersForRecord(record);
    return kDone;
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
    StationDirectoryLock directoryLock;
    std::string why;
    if (!directoryLock.acquire(&why)) return fail("station directory \"" + options.dir + "\" cannot be used: " + ToUtf8(why));
    static char workDir[512];
    static char caption[512] = " ";
    App().WorkDir = workDir;
    App().CaptionSuffix = caption;
    if (!loadStation())
        return fail("could not read all of \"" + options.dir + "/station.txt\"");
    KeptMessage kept = takeKeptMessage();
    SetAcceptedStations(ParseStationList(ToLatin1(options.accept).c_str()));

    std::string name = ToLatin1(options.name), inbox = ToLatin1(options.inbox);
    // What a run killed in mid-tick left: its claims, and the message it kept but had not
    // deleted yet.
    std::error_code cwdError;
    SetClaimDirectory(std::filesystem::current_path(cwdError).string());
    ReleaseStaleClaims(inbox.c_str());
    DeleteKeptMessage(inbox.c_str(), kept.name, [&kept](const std::string& bytes) { return checksumOf(bytes) == kept.checksum; });
    if (!options.ask.empty())
        if (int status = askForRecord(options); status != kDone) return status;
    return serve(options, name, inbox, kept);
}

ToolCommandRegistrar reg{{"station",
                          "station DIR --name NAME --inbox DIR [--ask ID] [--accept NAMES] [--merge]\n"
                          "        [--ticks N] [--interval MS]",
                          &run}};

}  // namespace
}  // namespace taskora::tool
