#include "forms/scoring/scoring.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app_context.h"
#include "core/dates.h"
#include "core/definition_writer.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/memory_manager.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"
#include "platform/cursor.h"
#include "platform/message_box.h"

namespace taskora {

namespace {

const std::string kSummary = "yhteenvetokysely";
const std::string kQuestionnaires[] = {L1("selkämillion"), L1("niskamillion"), L1("oswestrykysely")};
const std::string kSums = "summa-arvo";
const std::string kCount = "n-luku";
const std::string kGroupSummary = L1("ryhmäyhteenveto");
const std::string kGroup = L1("ryhmä");
const std::string kArrival = L1("tulopäivä");
const std::string kUnknown = "TUNTEMATON";
constexpr int kSummaryBlocks = 6;

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

Node* childrenOf(Node* block) {
    Atom* atom = NodeAs<Atom>(block);
    return atom ? atom->children : nullptr;
}

Node** childLink(Node* block) { return &static_cast<Atom*>(block)->children; }

// A new group of name appended to block, with count empty member blocks.
Mole* appendGroup(Node* block, const std::string& name, int count) {
    Mole* group = NewMole(name.c_str());
    if (!group) return nullptr;
    AppendToList(childLink(block), group);
    for (int i = 0; i < count; ++i) AppendToList(&group->atoms, NewBlock(name.c_str()));
    return group;
}

// A group of name with count empty member blocks, not yet linked anywhere.
Mole* newGroup(const std::string& name, int count) {
    Mole* group = NewMole(name.c_str());
    if (!group) return nullptr;
    for (int i = 0; i < count; ++i) AppendToList(&group->atoms, NewBlock(name.c_str()));
    return group;
}

// Before the groups of that name in *list are freed, whoever shows one of them (a list, a
// print page, a form on one of its blocks) is handed the rebuilt group and its block of the
// same position, so that no window is left on freed memory.
void handOverGroups(Node* list, const std::string& name, Mole* rebuilt) {
    NameId id = Intern(name.c_str());
    for (Node* node = list; node; node = node->next) {
        Mole* old = NodeAs<Mole>(node);
        if (!old || old->name != id) continue;
        Node* replacement = rebuilt ? AtomsOf(rebuilt) : nullptr;
        for (Node* member = AtomsOf(old); member; member = member->next) {
            ReplaceHeldRecord(member, replacement);
            if (replacement) replacement = replacement->next;
        }
        ReplaceHeldRecord(old, rebuilt);
    }
}

// Rebuilds record's "yhteenvetokysely": the old groups go, a new one with six empty blocks
// becomes the record's last child.
Mole* rebuildSummaryGroup(Node* record) {
    Mole* rebuilt = newGroup(kSummary, kSummaryBlocks);
    handOverGroups(childrenOf(record), kSummary, rebuilt);
    RemoveMoles(childLink(record), kSummary.c_str());
    if (rebuilt) AppendToList(childLink(record), rebuilt);
    return rebuilt;
}

Node* memberAt(Mole* group, int index) {
    Node* member = group ? AtomsOf(group) : nullptr;
    for (int i = 0; member && i < index; ++i) member = member->next;
    return member;
}

int memberCount(Mole* group) {
    int count = 0;
    for (Node* member = group ? AtomsOf(group) : nullptr; member; member = member->next) ++count;
    return count;
}

void appendMean(Mole* summary, int index, const std::string& questionnaire, double sum, int count) {
    Node* block = memberAt(summary, index);
    if (!block) return;
    double mean = count ? sum / count : 0.0;
    AppendToList(childLink(block), NewItem(questionnaire.c_str(), formatted("%.2f", mean).c_str()));
}

// Adds to sum and count what one filling (or merged filling) contributes to its mean.
using Accumulate = void (*)(Node* member, double& sum, int& count);

// Rebuilds record's "yhteenvetokysely": block i gets, for each questionnaire, the mean that
// accumulate gathers from the i-th member of the record's last group of that questionnaire.
void rebuildMeans(Node* record, Accumulate accumulate) {
    if (!NodeAs<Atom>(record)) return;
    Mole* summary = rebuildSummaryGroup(record);
    for (const std::string& questionnaire : kQuestionnaires) {
        Mole* group = LastChildMole(record, questionnaire.c_str());
        int index = 0;
        for (Node* member = group ? AtomsOf(group) : nullptr; member; member = member->next, ++index) {
            double sum = 0;
            int count = 0;
            accumulate(member, sum, count);
            appendMean(summary, index, questionnaire, sum, count);
        }
    }
}

// A patient's filling: its answers that are numbers.
void accumulateAnswers(Node* filling, double& sum, int& count) {
    for (Node* child = childrenOf(filling); child; child = child->next) {
        Atom* answer = NodeAs<Atom>(child);
        double value;
        if (answer && !answer->children && IsScoreNumber(answer->value, &value)) {
            sum += value;
            ++count;
        }
    }
}

// A merged filling: each item's running sum over its count, in every group of the member.
void accumulateItemMeans(Node* member, double& sum, int& count) {
    NameId countName = Intern(kCount.c_str());
    for (Node* inner = childrenOf(member); inner; inner = inner->next) {
        Mole* sums = NodeAs<Mole>(inner);
        if (!sums) continue;
        for (Node* block = AtomsOf(sums); block; block = block->next) {
            double n = 0;
            if (!IsScoreNumber(ValueIn(block, kCount.c_str()), &n) || n <= 0) continue;
            for (Node* child = childrenOf(block); child; child = child->next) {
                Atom* atom = NodeAs<Atom>(child);
                double value;
                if (atom && atom->name != countName && IsScoreNumber(atom->value, &value)) {
                    sum += value / n;
                    ++count;
                }
            }
        }
    }
}

// Adds value to the running sum of item name in summary's "summa-arvo" group.
void addToSums(Node* summary, const char* name, double value) {
    if (!NodeAs<Atom>(summary)) return;
    Mole* sums = LastChildMole(summary, kSums.c_str());
    if (!sums) sums = appendGroup(summary, kSums, 0);
    if (!sums) return;
    for (Node* member = AtomsOf(sums); member; member = member->next) {
        Atom* item = ItemIn(member, name);
        if (!item) continue;
        double sum = 0, count = 0;
        IsScoreNumber(item->value, &sum);
        IsScoreNumber(ValueIn(member, kCount.c_str()), &count);
        SetChildValue(member, name, formatted("%0.4f", sum + value).c_str());
        SetChildValue(member, kCount.c_str(), formatted("%0.4f", count + 1).c_str());
        return;
    }
    Atom* member = NewBlock(kSums.c_str());
    if (!member) return;
    AppendToList(&member->children, NewItem(name, formatted("%0.4f", value).c_str()));
    AppendToList(&member->children, NewItem(kCount.c_str(), "1.0"));
    AppendToList(&sums->atoms, member);
}

Mole* findOrAppendGroup(Node* summary, const char* name) {
    if (!NodeAs<Atom>(summary)) return nullptr;
    Mole* group = LastChildMole(summary, name);
    return group ? group : appendGroup(summary, name, 0);
}

// Whether record's value of criterion equals the criterion's; the choice list shows a
// missing value as TUNTEMATON, so that choice stands for records without the value.
bool matchesCriterion(Node* record, Atom* criterion) {
    const char* name = NameOf(criterion->name);
    const char* wanted = criterion->value ? criterion->value : "";
    const char* value = ValueIn(record, name);
    if (value && std::strcmp(value, wanted) == 0) return true;
    return (!value || !*value) && kUnknown == wanted;
}

bool matchesAll(Node* record, Node* criteria) {
    for (Node* node = criteria; node; node = node->next) {
        Atom* criterion = NodeAs<Atom>(node);
        if (criterion && !matchesCriterion(record, criterion)) return false;
    }
    return true;
}

double arrivalValue(const char* text) {
    DateRecord record;
    ParseDateText(text, record);
    return ValueOfDate(record);
}

// Whether a new item a goes before item b in the choice list.
bool goesBefore(Node* a, Node* b) {
    const char* groupA = ValueIn(a, kGroup.c_str());
    const char* groupB = ValueIn(b, kGroup.c_str());
    if (!groupA || !groupB) return false;  // an item short of memory goes last
    int order = std::strcmp(groupB, groupA);
    if (order != 0) return order > 0;
    return arrivalValue(ValueIn(b, kArrival.c_str())) > arrivalValue(ValueIn(a, kArrival.c_str()));
}

// Puts record's group and arrival date into the sorted choice list, unless listed already.
void addChoice(Node** list, Node* record) {
    const char* group = ValueIn(record, kGroup.c_str());
    const char* arrival = ValueIn(record, kArrival.c_str());
    std::string g = group && *group ? group : kUnknown;
    std::string d = arrival && *arrival ? arrival : kUnknown;
    std::string text = g + " " + d;
    for (Node* item = *list; item; item = item->next)
        if (text == static_cast<Atom*>(item)->value) return;
    Atom* item = NewItem("item", text.c_str());
    if (!item) return;
    AppendToList(&item->children, NewItem(kGroup.c_str(), g.c_str()));
    AppendToList(&item->children, NewItem(kArrival.c_str(), d.c_str()));
    Node** link = list;
    while (*link && !goesBefore(item, *link)) link = &(*link)->next;
    item->next = *link;
    *link = item;
}

}  // namespace

bool IsScoreNumber(const char* value, double* number) {
    if (!value) return false;
    const char* p = value;
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '+' || *p == '-')) return false;
    int points = 0;
    for (; *p && *p != ' '; ++p) {
        char c = *p;
        if (c == '.') ++points;
        else if (!(std::isdigit(static_cast<unsigned char>(c)) || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return false;
    }
    if (points > 1) return false;
    if (number) *number = std::strtod(std::string(start, p).c_str(), nullptr);
    return true;
}

void PatientSummary(Node* record) { rebuildMeans(record, &accumulateAnswers); }

Node* BuildGroupChoiceList() {
    Node* list = nullptr;
    ForEachCustomer([&list](Node* record) { addChoice(&list, record); });
    return list;
}

Node* GroupChoiceAt(Node* list, int position) {
    if (position < 1) return nullptr;
    Node* item = list;
    for (int i = 1; item && i < position; ++i) item = item->next;
    return item;
}

Node* ReleaseGroupChoiceList(Node* list) { return ReleaseChain(list); }

void MergeIntoSummary(Node* source, Node* summary) {
    for (Node* child = childrenOf(source); child; child = child->next) {
        if (Mole* group = NodeAs<Mole>(child)) {
            const char* name = NodeName(group);
            MessageBox(0, L1("Lisää Mole"), name, MB_OK);
            Mole* target = findOrAppendGroup(summary, name);
            if (!target) continue;
            int members = memberCount(group);
            for (int have = memberCount(target); have < members; ++have) {
                Atom* block = NewBlock(name);
                if (!block) break;  // out of memory: the members past the last one are skipped
                AppendToList(&target->atoms, block);
            }
            int index = 0;
            for (Node* member = AtomsOf(group); member; member = member->next, ++index)
                MergeIntoSummary(member, memberAt(target, index));
            continue;
        }
        Atom* atom = NodeAs<Atom>(child);
        if (!atom) continue;
        if (atom->children) {
            MessageBox(0, L1("Lisää Atom"), NodeName(atom), MB_OK);
            findOrAppendGroup(summary, NodeName(atom));
            continue;
        }
        double value;
        if (IsScoreNumber(atom->value, &value)) addToSums(summary, NodeName(atom), value);
    }
}

int GroupSummary(Node* chosenItem) {
    Atom* item = NodeAs<Atom>(chosenItem);
    if (!item) return 0;
    HourglassCursor hourglass;
    Mole* group = newGroup(kGroupSummary, 1);
    Node* summary = group ? AtomsOf(group) : nullptr;
    if (!summary) ReleaseChain(group);
    // The page that shows the group summary follows it to the new one.
    handOverGroups(App().DefinitionRoot, kGroupSummary, summary ? group : nullptr);
    RemoveMoles(&App().DefinitionRoot, kGroupSummary.c_str());
    if (!summary) return 0;
    AppendToList(&App().DefinitionRoot, group);
    for (Node* criterion = item->children; criterion; criterion = criterion->next)
        PrependToList(childLink(summary), CopyNode(criterion, kTagRecordAtom));

    ForEachCustomer([&](Node* record) {
        if (!matchesAll(record, item->children)) return;
        // Only what was loaded for the merge is dropped again: groups a record holds in
        // memory without a file behind them (a record just received) are all there is of them.
        bool loaded = !RecordInUse(record) && LoadDetail(record) == 1;
        MergeIntoSummary(record, summary);
        if (loaded) DropDetail(record);
    });
    FileHandle* file = OpenFile("ryhma.txt", kModeWrite, 4096);
    if (!file) return 0;
    WriteNode(file, group, 0, 0);
    return CloseFileChecked(file);
}

void GroupMeans(Node* summaryRecord) { rebuildMeans(summaryRecord, &accumulateItemMeans); }

}  // namespace taskora
