#include "forms/records/customer_records.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/memory_manager.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/text_helpers.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"

namespace taskora {

namespace {

const std::string kDetailKey = L1("datatextfile");
const std::string kIdKey = L1("henkilötunnus");
const std::string kCustomers = L1("asiakas");
// AppContext CaptionSuffix is a buffer of this size, made at start-up.
constexpr size_t kCaptionSuffixSize = 512;

// Records whose detail file existed but could not be read, with the name they were read
// under: such a file is never written over, so a damaged or unreadable history stays.
std::map<const Node*, std::string>& unreadableDetails() {
    static std::map<const Node*, std::string> records;
    return records;
}

std::string detailPath(const char* name) {
    const char* workDir = App().WorkDir;
    if (!workDir || !*workDir) return name;
    std::string path = workDir;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    return path + name;
}

// The record's detail file name when it may be used, else null (a name leading outside the
// working directory is logged and treated as absent).
const char* usableDetailName(Node* record) {
    const char* name = ValueIn(record, kDetailKey.c_str());
    if (!name) return nullptr;
    if (IsConfinedRelativeName(name)) return name;
    AppendToLog(std::string("Detail file name outside the working directory ignored: ") + name + "\r\n");
    return nullptr;
}

// Moves the children of the first block of the first group of list into record.
bool takeFirstBlock(Node* record, Node* list) {
    Node* group = list;
    while (group && group->type != kTypeMole) group = group->next;
    Atom* source = group ? NodeAs<Atom>(AtomsOf(group)) : nullptr;
    if (!source) return false;
    Atom* target = static_cast<Atom*>(record);
    Node* former = target->children;
    target->children = source->children;
    source->children = former;  // released with the rest of what was read
    return true;
}

int saveDetail(Node* record, bool keepLoaded) {
    Atom* atom = NodeAs<Atom>(record);
    if (!atom) return 0;
    const char* name = usableDetailName(record);
    if (!name) {
        char fresh[512];
        if (!UniqueName(kCustomers.c_str(), fresh, sizeof fresh)) return 0;
        if (!SetChildValue(record, kDetailKey.c_str(), fresh)) return 0;
        name = ValueIn(record, kDetailKey.c_str());
    }
    std::string path = detailPath(name);
    auto unreadable = unreadableDetails().find(record);
    if (unreadable != unreadableDetails().end() && unreadable->second == name && FileSize(path.c_str()) >= 0) {
        AppendToLog("Detail file " + path + " could not be read; it is not written over\r\n");
        return 0;
    }
    FileHandle* file = OpenFile(path.c_str(), kModeScrambledReplace, 4096);
    if (!file) return 0;
    WriteNode(file, record, 0, 0);
    if (!CloseFileChecked(file)) return 0;
    unreadableDetails().erase(record);
    if (!keepLoaded) DropDetail(record);
    return 1;
}

// The work queue's blocks, one per order row, newest order and row first.
void fillWorkQueue(Mole* queue) {
    const std::string queueName = L1("työjono");
    const std::string keys[] = {L1("toimitusaika"), L1("lukumäärä"), L1("piirustusnumero"), L1("osannimi")};
    NameId orders = Intern("myyntitilaus");
    NameId rows = Intern("tilausrivi");
    for (Node* top = App().DefinitionRoot; top; top = top->next) {
        Mole* orderGroup = NodeAs<Mole>(top);
        if (!orderGroup || orderGroup->name != orders) continue;
        for (Node* order = AtomsOf(orderGroup); order; order = order->next) {
            Atom* orderBlock = NodeAs<Atom>(order);
            if (!orderBlock) continue;
            for (Node* child = orderBlock->children; child; child = child->next) {
                Mole* rowGroup = NodeAs<Mole>(child);
                if (!rowGroup || rowGroup->name != rows) continue;
                for (Node* row = AtomsOf(rowGroup); row; row = row->next) {
                    Atom* entry = NewBlock(queueName.c_str());
                    if (!entry) return;
                    for (const std::string& key : keys)
                        AppendToList(&entry->children, NewItem(key.c_str(), ValueIn(row, key.c_str())));
                    PrependToList(&queue->atoms, entry);
                }
            }
        }
    }
}

}  // namespace

int LoadDetail(Node* record) {
    if (!NodeAs<Atom>(record)) return kDetailNone;
    const char* name = usableDetailName(record);
    if (!name) return kDetailNone;
    std::string path = detailPath(name);
    std::string text;
    int status = ReadWholeText(path.c_str(), kModeScrambledRead, text);
    if (status == 1) {
        Node* list = ReadGroupedList(text, 0);
        bool taken = takeFirstBlock(record, list);
        ReleaseChain(list);
        if (taken) {
            unreadableDetails().erase(record);
            return kDetailLoaded;
        }
    }
    if (status == 0 || (status == 1 && !text.empty())) {
        unreadableDetails()[record] = name;
        AppendToLog("Detail file " + path + " could not be read\r\n");
    }
    return kDetailUnavailable;
}

int SaveDetail(Node* record) { return saveDetail(record, false); }

int SaveDetailKeepLoaded(Node* record) { return saveDetail(record, true); }

void DropDetail(Node* record) { DropChildGroups(record); }

int ClearLocks() {
    NameId lockName = Intern(L1("lukittu").c_str());
    int removed = 0;
    ForEachCustomer([&](Node* record) {
        Atom* atom = NodeAs<Atom>(record);
        if (!atom) return;
        Node** link = &atom->children;
        while (*link) {
            Atom* child = NodeAs<Atom>(*link);
            if (child && child->name == lockName && !child->children) {
                *link = child->next;
                child->next = nullptr;
                ReleaseChain(child);
                ++removed;
            } else {
                link = &(*link)->next;
            }
        }
    });
    return removed;
}

int BuildWorkQueue() {
    std::string queueName = L1("työjono");
    NameId queueId = Intern(queueName.c_str());
    // A work item open in a form would be freed with the old queue: the queue stays.
    for (Node* top = App().DefinitionRoot; top; top = top->next) {
        Mole* old = NodeAs<Mole>(top);
        if (old && old->name == queueId && FirstKeptIn(AtomsOf(old))) return 0;
    }
    Mole* queue = NewMole(queueName.c_str());
    if (!queue) return -1;
    fillWorkQueue(queue);
    // A list showing the old queue goes on with the new one; windows on its items close.
    for (Node* top = App().DefinitionRoot; top; top = top->next) {
        Mole* old = NodeAs<Mole>(top);
        if (old && old->name == queueId) ReplaceHeldRecord(old, queue);
    }
    RemoveMoles(&App().DefinitionRoot, queueName.c_str());
    AppendToList(&App().DefinitionRoot, queue);
    return 1;
}


void UpdateCaptionSuffix() {
    Node* record = App().CurrentRecord;
    char* suffix = App().CaptionSuffix;
    if (!suffix) return;
    // Without a current record the titles carry no one's identity, not the last record's.
    if (!record) {
        std::snprintf(suffix, kCaptionSuffixSize, " ");
        return;
    }
    auto text = [record](const char* key) {
        const char* value = ValueIn(record, L1(key).c_str());
        return value ? value : "";
    };
    // Each field may be up to 1,023 characters: the line is cut at the buffer's end.
    std::snprintf(suffix, kCaptionSuffixSize, "  %s  %s  %s", text("henkilötunnus"), text("etunimi"), text("sukunimi"));
}

Node* FindCustomer(const char* id) {
    if (!id) return nullptr;
    return FirstCustomer([id](Node* record) {
        const char* value = ValueIn(record, kIdKey.c_str());
        return value && TextEqual(value, id);
    });
}

Node* FirstCustomer(const std::function<bool(Node*)>& match) {
    NameId customers = Intern(kCustomers.c_str());
    for (Node* group = App().DefinitionRoot; group; group = group->next) {
        Mole* mole = NodeAs<Mole>(group);
        if (!mole || mole->name != customers) continue;
        for (Node* record = AtomsOf(mole); record; record = record->next)
            if (match(record)) return record;
    }
    return nullptr;
}

void ForEachCustomer(const std::function<void(Node*)>& visit) {
    FirstCustomer([&visit](Node* record) {
        visit(record);
        return false;
    });
}

bool RecordInUse(const Node* record) {
    return record && (record == App().CurrentRecord || FirstKeptUnder(record));
}

bool DetailFileExists(Node* record) {
    const char* name = ValueIn(record, kDetailKey.c_str());
    return name && IsConfinedRelativeName(name) && FileSize(detailPath(name).c_str()) >= 0;
}

bool IsConfinedRelativeName(const char* text) {
    if (!text || !*text) return false;
    size_t length = std::strlen(text);
    if (length > 255) return false;
    if (length >= 2 && text[1] == ':') return false;   // a drive
    int separators = 0;
    const char* component = text;
    for (const char* p = text;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            size_t size = size_t(p - component);
            if (size == 0) return false;                 // leading, doubled or trailing separator
            if (size <= 2 && std::strncmp(component, "..", size) == 0) return false;  // "." or ".."
            if (*p == 0) break;
            if (++separators > 1) return false;
            component = p + 1;
        } else if (static_cast<unsigned char>(*p) < 32) {
            return false;
        }
    }
    return true;
}


}  // namespace taskora
