#include "messaging/server.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/file_list.h"
#include "core/latin1.h"
#include "core/memory_manager.h"
#include "core/name_table.h"
#include "core/native_path.h"
#include "core/node.h"
#include "core/text_helpers.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"
#include "messaging/message_writers.h"
#include "platform/cursor.h"

namespace taskora {

namespace {

constexpr uint32_t kHeaderBytes = 512;
constexpr long long kNoTime = 2147483647LL;

std::vector<std::string>& acceptedStations() {
    static std::vector<std::string> stations;
    return stations;
}

// Logs a refused message once per run, since it stays in place and is seen every tick.
void logOnce(const std::string& text) {
    static std::set<std::string> said;
    if (said.insert(text).second) AppendToLog(text + "\r\n");
}

long long integerValue(const char* text, long long missing) {
    return text ? std::strtoll(text, nullptr, 10) : missing;
}

bool senderAccepted(Atom* header, const char* path) {
    const std::vector<std::string>& stations = acceptedStations();
    if (stations.empty()) return true;
    const char* sender = ValueIn(header, L1("lähettäjä").c_str());
    for (const std::string& station : stations)
        if (sender && station == sender) return true;
    logOnce(std::string("Message from a station not accepted left in place: ") + path);
    return false;
}

// The first bytes of a message, as the file layer's plain read gives them, with one open,
// one read and one close: a tick looks at every waiting message. The path was listed a
// moment ago, so it is opened as it stands and looked up regardless of case only when that
// fails. 0 when it cannot be opened, logged as the file layer logs it.
uint32_t readHead(const char* path, char* head, uint32_t size) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(NativePath(path).c_str(), flags);
    if (fd < 0 && errno == ENOENT) fd = ::open(ResolvePath(path).c_str(), flags);
    if (fd < 0) {
        AppendToLog(std::string("You can't open file ") + path + "\r\n");
        return 0;
    }
    uint32_t count = 0;
    while (count < size) {
        ssize_t got = ::read(fd, head + count, size - count);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        count += uint32_t(got);
    }
    ::close(fd);
    return count;
}

// Reads the header of one message; true with its rank when it is a candidate for name.
bool readCandidate(const char* path, const char* name, long long& priority, long long& time) {
    char head[kHeaderBytes + 1];
    uint32_t count = readHead(path, head, kHeaderBytes);
    if (count == 0) return false;
    // Only the blocks that closed within the head are read.
    size_t end = TopLevelCut(head, count);
    if (end == 0) return false;
    int error = 0;
    Node* list = ReadDefinitionTextList(head, end, 0, &error);
    Atom* header = NodeAs<Atom>(list);
    bool candidate = !error && header && std::strcmp(NodeName(header), "viesti") == 0 && header->children &&
                     TextEqual(ValueIn(header, "vastaanottaja"), name) && senderAccepted(header, path);
    if (candidate) {
        priority = integerValue(ValueIn(header, "prioriteetti"), 1);
        time = integerValue(ValueIn(header, L1("lähetysaika").c_str()), kNoTime);
    }
    ReleaseChain(list);
    return candidate;
}

bool moveToErrorDirectory(const char* path) {
    namespace fs = std::filesystem;
    fs::path source = ResolvePath(path);
    std::error_code error;
    fs::path directory = fs::path(ResolvePath("error"));
    fs::create_directories(directory, error);
    fs::path target = directory / source.filename();
    for (int i = 1; fs::exists(target, error); ++i)
        target = directory / (source.filename().string() + "." + std::to_string(i));
    fs::rename(source, target, error);
    if (error) {
        fs::copy_file(source, target, error);
        if (!error) fs::remove(source, error);
    }
    return !error;
}

bool isAccepted(const std::vector<std::string>& names, const char* name) {
    for (const std::string& accepted : names)
        if (accepted == name) return true;
    return false;
}

// Merges the blocks of a message's pass that the exchange defines; logs the others.
void mergeAcceptedBlocks(Node* list, const std::vector<std::string>& names, const char* path) {
    Node* kept = nullptr;
    Node** tail = &kept;
    while (list) {
        Node* node = list;
        list = list->next;
        node->next = nullptr;
        const char* name = NodeName(node);
        if (node->type == kTypeAtom && isAccepted(names, name)) {
            *tail = node;
            tail = &node->next;
        } else {
            AppendToLog(std::string("Message ") + path + ": block not merged: " + name + "\r\n");
            ReleaseChain(node);
        }
    }
    if (kept) App().DefinitionRoot = MergeIntoTree(kept, App().DefinitionRoot);
}

void processMessage(const char* path) {
    HourglassCursor hourglass;
    std::string text;
    int status = ReadWholeText(path, kModeRead, text);
    if (status == -1) return;  // taken away since the pick: nothing is left to keep
    if (status != 1) {
        // Kept, but out of the queue, so that it neither blocks the inbox nor vanishes.
        bool moved = moveToErrorDirectory(path);
        AppendToLog(std::string("Message could not be read whole, ") + (moved ? "moved to error: " : "left in place: ") +
                    path + "\r\n");
        return;
    }
    std::vector<std::string> names = AcceptedBlockNames();
    ForEachDefinitionPass(text.data(), text.size(), 0, [&](Node* list) { mergeAcceptedBlocks(list, names, path); });
    AnswerRequests(App().DefinitionRoot);
    std::error_code error;
    std::filesystem::remove(ResolvePath(path), error);
}

// The value of the item name in block, looked up from this block on as requests are read.
const char* requestValue(Node* block, const char* name) {
    Atom* item = ItemOf(block, name);
    return item ? item->value : nullptr;
}

bool answerQuestion(Node* block) {
    const char* id = requestValue(block, L1("henkilötunnus").c_str());
    const char* asker = requestValue(block, L1("kysyjä").c_str());
    if (!id || !asker) return false;
    Node* record = FindCustomer(id);
    if (!record) return false;
    std::string lockKey = L1("lukittu");
    if (Atom* lock = ItemIn(record, lockKey.c_str()))
        return SendLockNotice(asker, "viesti", lock->value ? lock->value : "") == 1;
    bool current = RecordInUse(record);
    // A record in use is sent as it stands in memory, unsaved edits and all.
    bool loaded = !current && LoadDetail(record) == 1;
    bool sent = SendRecord(record, asker, "viesti") == 1;
    if (!sent) {
        // Only what was loaded here goes again: groups held in memory without a file stay.
        if (loaded) DropDetail(record);
        return false;
    }
    AppendToList(&static_cast<Atom*>(record)->children, NewItem(lockKey.c_str(), asker));
    if (current) SaveDetailKeepLoaded(record);
    else SaveDetail(record);
    return true;
}

bool answerRequest(int kind, Node* block) {
    std::string asker = L1("kysyjä");
    switch (kind) {
    case 0: return answerQuestion(block);
    case 1: {
        const char* who = requestValue(block, asker.c_str());
        if (who) SendAnswer(who, kServerName, "viesti");
        return who != nullptr;
    }
    case 2: {
        const char* who = requestValue(block, asker.c_str());
        if (who) SendList(who, "viesti");
        return who != nullptr;
    }
    case 3: return requestValue(block, asker.c_str()) != nullptr;
    default: return requestValue(block, "lukitsija") != nullptr;
    }
}

}  // namespace

void SetAcceptedStations(const std::vector<std::string>& stations) { acceptedStations() = stations; }

std::vector<std::string> ParseStationList(const char* text) {
    std::vector<std::string> stations;
    std::string current;
    for (const char* p = text ? text : ""; ; ++p) {
        if (*p == 0 || *p == ',' || *p == ' ' || *p == ';' || *p == '\t') {
            if (!current.empty()) stations.push_back(current);
            current.clear();
            if (*p == 0) break;
        } else {
            current += *p;
        }
    }
    return stations;
}

std::vector<std::string> AcceptedBlockNames() {
    std::vector<std::string> names = {"viesti", L1("kysymys"), "refresh", "fetch", "server answer",
                                      "lukittu", "asiakas", L1("työjono"), "myyntitilaus", "varattusana"};
    for (const char* definitions : {"resource", "dispositio"}) {
        for (Node* top = App().DefinitionRoot; top; top = top->next) {
            Mole* mole = NodeAs<Mole>(top);
            if (!mole || std::strcmp(NodeName(mole), definitions) != 0) continue;
            for (Node* block = AtomsOf(mole); block; block = block->next)
                if (const char* group = ValueIn(block, "datatieto"))
                    if (!isAccepted(names, group)) names.push_back(group);
        }
    }
    return names;
}

Node* PickNextMessage(Node* fileList, const char* name) {
    Node* best = nullptr;
    long long topPriority = 0, earliest = kNoTime;
    while (fileList) {
        Node* entry = fileList;
        fileList = fileList->next;
        entry->next = nullptr;
        long long priority = 0, time = 0;
        const char* path = EntryPath(entry);
        if (path && name && readCandidate(path, name, priority, time) &&
            (priority > topPriority || (priority == topPriority && time < earliest))) {
            topPriority = priority;
            earliest = time;
            ReleaseChain(best);
            best = entry;
        } else {
            ReleaseChain(entry);
        }
    }
    return best;
}

void AnswerRequests(Node* tree) {
    const std::string groups[] = {L1("kysymys"), "refresh", "fetch", "server answer", "lukittu"};
    for (int kind = 0; kind < 5; ++kind) {
        Mole* mole = FindMole(Intern(groups[kind].c_str()), tree);
        if (!mole) continue;
        AtomsOf(mole);  // loads a stored Mole's blocks into mole->atoms
        Node** link = &mole->atoms;
        while (*link) {
            Node* block = *link;
            if (answerRequest(kind, block)) {
                *link = block->next;
                block->next = nullptr;
                ReleaseChain(block);
            } else {
                link = &block->next;
            }
        }
    }
}

int ServerStep(const char* name, const char* inbox) {
    Node* list = ListDirectory(nullptr, inbox);
    if (Mole* remotes = TopGroup("remotedatabase"))
        for (Node* block = AtomsOf(remotes); block; block = block->next)
            if (const char* network = ValueIn(block, "verkko")) list = ListDirectory(list, network);
    list = DropLockedFiles(list);
    int count = 0;
    for (Node* entry = list; entry; entry = entry->next) ++count;
    Node* best = PickNextMessage(list, name);
    if (best) {
        if (const char* path = EntryPath(best)) processMessage(path);
        ReleaseChain(best);
    }
    return count;
}

}  // namespace taskora
