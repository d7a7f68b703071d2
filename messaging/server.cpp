#include "messaging/server.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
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
#include "messaging/station_lock.h"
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
void logOnce(const std::string& text) { AppendToLogOnce(text + "\r\n"); }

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

// The native path of a listed file: its directory resolved once per listing, its name as
// the listing found it on disk. Every step of resolving a path is a round trip on a
// network share, and a tick reads the head of every file it lists.
std::string nativeEntryPath(const std::string& path, std::map<std::string, std::string>& directories) {
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos) return ResolvePath(path);
    std::string directory = path.substr(0, cut == 0 ? 1 : cut);
    auto found = directories.find(directory);
    if (found == directories.end()) found = directories.emplace(directory, ResolvePath(directory)).first;
    std::string native = found->second;
    if (native.empty() || native.back() != '/') native += '/';
    return native + ToUtf8(path.substr(cut + 1));
}

// The first bytes of a message (path for the log, native to open), as the file layer's
// plain read gives them, with one open, one read and one close: a tick looks at every
// waiting message. 0 when it cannot be opened, logged as the file layer logs it.
uint32_t readHead(const char* path, const std::string& native, char* head, uint32_t size) {
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
bool readCandidate(const char* path, const std::string& native, const char* name, long long& priority, long long& time) {
    char head[kHeaderBytes + 1];
    uint32_t count = readHead(path, native, head, kHeaderBytes);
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

std::vector<Node*> customerRecords() {
    std::vector<Node*> records;
    if (Mole* customers = TopGroup("asiakas"))
        for (Node* record = AtomsOf(customers); record; record = record->next) records.push_back(record);
    return records;
}

void setAside(const char* path, const char* why) {
    bool moved = moveToErrorDirectory(path);
    AppendToLog(std::string("Message ") + why + ", " + (moved ? "moved to error: " : "left in place: ") + path + "\r\n");
}

void deleteMessage(const char* path) {
    std::error_code error;
    std::filesystem::remove(ResolvePath(path), error);
    if (error) AppendToLog(std::string("Message taken but not deleted: ") + path + "\r\n");
}

// Whether the message at path is gone. A network share's listing and cached attributes
// may still show a message another server took meanwhile; opening it asks the share itself.
bool goneFromShare(const char* path) {
    int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ENOENT;
}

TickOutcome processMessage(const char* path, const MessageKeeping& keeping) {
    HourglassCursor hourglass;
    std::string text;
    int status = ReadWholeText(path, kModeRead, text);
    // Taken away since the pick: nothing is left to keep.
    if (status == -1 || (status == 0 && goneFromShare(path))) return TickOutcome::kSkipped;
    if (status != 1) {
        // Kept, but out of the queue, so that it neither blocks the inbox nor vanishes.
        setAside(path, "could not be read whole");
        return TickOutcome::kSetAside;
    }
    if (keeping.alreadyKept && keeping.alreadyKept(path, text)) {
        deleteMessage(path);
        return TickOutcome::kProcessed;
    }
    std::vector<Node*> before = customerRecords();
    std::vector<std::string> names = AcceptedBlockNames();
    ForEachDefinitionPass(text.data(), text.size(), 0, [&](Node* list) { mergeAcceptedBlocks(list, names, path); });
    AnswerRequests(App().DefinitionRoot);
    std::vector<Node*> brought;
    const std::set<Node*> earlier(before.begin(), before.end());
    for (Node* record : customerRecords())
        if (!earlier.count(record)) brought.push_back(record);
    if (keeping.write && !keeping.write(path, text, brought)) {
        if (!keeping.setAsideWhenNotWritten) return TickOutcome::kNotWritten;
        setAside(path, "merged but its data could not be written");
        return TickOutcome::kSetAside;
    }
    deleteMessage(path);
    return TickOutcome::kProcessed;
}

std::string& claimDirectory() {
    static std::string directory;
    return directory;
}

// The directories a server takes messages from: its inbox and every remotedatabase "verkko".
std::vector<std::string> messageDirectories(const char* inbox) {
    std::vector<std::string> directories{inbox ? inbox : ""};
    if (Mole* remotes = TopGroup("remotedatabase"))
        for (Node* block = AtomsOf(remotes); block; block = block->next)
            if (const char* network = ValueIn(block, "verkko")) directories.push_back(network);
    return directories;
}

Node* listMessageDirectories(const char* inbox) {
    Node* list = nullptr;
    for (const std::string& directory : messageDirectories(inbox)) list = ListDirectory(list, directory.c_str());
    return list;
}

const char kClaimWord[] = "käsittely ";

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

// The candidates of fileList (consumed; the others released) for station name, best
// first: highest priority, then earliest time, then the order of the list. The ranking
// starts at priority 0 with no time: a message below that can never go first and would
// wait unseen for ever, so it is logged and left out.
std::vector<Node*> rankMessages(Node* fileList, const char* name) {
    struct Ranked {
        Node* entry;
        long long priority, time;
    };
    std::vector<Ranked> candidates;
    std::map<std::string, std::string> directories;
    while (fileList) {
        Node* entry = fileList;
        fileList = fileList->next;
        entry->next = nullptr;
        long long priority = 0, time = 0;
        const char* path = EntryPath(entry);
        const bool candidate = path && name && readCandidate(path, nativeEntryPath(path, directories), name, priority, time);
        if (candidate && (priority < 0 || (priority == 0 && time >= kNoTime))) {
            logOnce(std::string("Message that can never be picked (priority ") + std::to_string(priority) +
                    ") left in place: " + path);
            ReleaseChain(entry);
        } else if (candidate) {
            candidates.push_back({entry, priority, time});
        } else {
            ReleaseChain(entry);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Ranked& a, const Ranked& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.time < b.time;
    });
    std::vector<Node*> ranked;
    for (const Ranked& c : candidates) ranked.push_back(c.entry);
    return ranked;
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
    std::vector<Node*> ranked = rankMessages(fileList, name);
    for (size_t i = 1; i < ranked.size(); ++i) ReleaseChain(ranked[i]);
    return ranked.empty() ? nullptr : ranked.front();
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

void SetClaimDirectory(const std::string& directory) { claimDirectory() = directory; }

std::string ClaimText() {
    if (claimDirectory().empty()) {
        std::error_code error;
        claimDirectory() = std::filesystem::current_path(error).string();
    }
    return L1(kClaimWord) + ProcessTag() + " " + claimDirectory();
}

int ReleaseStaleClaims(const char* inbox) {
    const std::string word = L1(kClaimWord);
    ClaimText();  // settles the claim directory
    int released = 0;
    Node* list = listMessageDirectories(inbox);
    for (Node* entry = list; entry; entry = entry->next) {
        std::string path = EntryPath(entry) ? EntryPath(entry) : "";
        if (path.size() <= 4 || path.compare(path.size() - 4, 4, ".lck") != 0) continue;
        std::string text;
        if (ReadWholeText(path.c_str(), kModeRead, text) != 1 || text.rfind(word, 0) != 0) continue;
        size_t tagEnd = text.find(' ', word.size());
        if (tagEnd == std::string::npos || text.substr(tagEnd) != " " + claimDirectory()) continue;
        if (ProcessTagAlive(text.substr(word.size(), tagEnd - word.size()))) continue;
        if (RemoveLock(path.substr(0, path.size() - 4).c_str())) ++released;
    }
    ReleaseFileList(list);
    for (const std::string& directory : messageDirectories(inbox)) RemoveDeadHiddenLocks(ResolvePath(directory));
    return released;
}

int DeleteKeptMessage(const char* inbox, const std::string& fileName,
                      const std::function<bool(const std::string& bytes)>& kept) {
    if (fileName.empty()) return 0;
    for (std::string directory : messageDirectories(inbox)) {
        if (!directory.empty() && directory.back() != '\\') directory += '\\';
        std::string path = directory + fileName;
        if (FileSize(path.c_str()) < 0 || !CreateWholeLock(path.c_str(), ClaimText())) continue;
        std::string bytes;
        bool deleted = ReadWholeText(path.c_str(), kModeRead, bytes) == 1 && kept(bytes);
        if (deleted) deleteMessage(path.c_str());
        RemoveLock(path.c_str());
        if (deleted) return 1;
    }
    return 0;
}

ServerTick ServeNextMessage(const char* name, const char* inbox, const MessageKeeping& keeping) {
    ServerTick tick;
    Node* list = DropLockedFiles(listMessageDirectories(inbox));
    for (Node* entry = list; entry; entry = entry->next) ++tick.seen;
    std::vector<Node*> ranked = rankMessages(list, name);
    if (!ranked.empty()) tick.outcome = TickOutcome::kSkipped;
    // The claim: whoever made the lock first takes the message. A server that lost it, or
    // whose listing still showed a message already taken, goes on to the next one, so
    // that servers sharing a directory take different messages on the same tick.
    const std::string claim = ClaimText();
    for (Node* entry : ranked) {
        if (tick.outcome != TickOutcome::kSkipped) break;
        const char* path = EntryPath(entry);
        if (!CreateWholeLock(path, claim)) continue;
        // Another server may have taken it whole between the listing and the claim.
        if (FileSize(path) >= 0) tick.outcome = processMessage(path, keeping);
        RemoveLock(path);
    }
    for (Node* entry : ranked) ReleaseChain(entry);
    return tick;
}

int ServerStep(const char* name, const char* inbox) { return ServeNextMessage(name, inbox, {}).seen; }

}  // namespace taskora
