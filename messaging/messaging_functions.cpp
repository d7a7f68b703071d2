// Built-in functions that send and move files between stations: backups, the floppy
// transfer, requests to the servers, sending the current record and "yhdistele"; and the
// timer's server step and the questions for customers whose details are not here.
#include "messaging/messaging_functions.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/native_path.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/text_helpers.h"
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"
#include "messaging/backup_bundle.h"
#include "messaging/floppy_transfer.h"
#include "messaging/merge_duplicates.h"
#include "messaging/message_writers.h"
#include "messaging/server.h"
#include "platform/cursor.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/builtin_functions.h"
#include "shell/current_record.h"
#include "shell/dispatcher.h"
#include "shell/dispo_window.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

bool askBackup() { return AskYesNo(L1("Haluatko tehdä nyt varmuuskopion!").c_str(), "Varmuuskopio"); }

// A bundle copies every file of a directory: the hourglass shows for its length.
void bundle(const char* directory) {
    HourglassCursor wait;
    BundleDirectory(directory, "backup");
}

void backUp(const char* directory) {
    if (askBackup()) bundle(directory);
}

void backUpCustomers(EntryCall&) { backUp("asiakas"); }
void backUpSalesOrders(EntryCall&) { backUp("myyntitilaus"); }
void backUpReservedWords(EntryCall&) { backUp("varattusana"); }

// Asks for a backup, gives the current record up and minimises the frame whatever the answer.
void minimise(EntryCall& call, const char* directory) {
    const bool yes = askBackup();
    call.window.releaseCurrentRecord();
    if (yes) bundle(directory);
    SendMessage(call.frame(), WM_SYSCOMMAND, SC_MINIMIZE);
    call.window.scroll().selection = 0;
    call.window.scroll().top = 0;
    InvalidateInfoWindow();
}

void minimiseCustomers(EntryCall& call) { minimise(call, "asiakas"); }
void minimiseSalesOrders(EntryCall& call) { minimise(call, "myyntitilaus"); }
void minimiseReservedWords(EntryCall& call) { minimise(call, "varattusana"); }

void readFloppy(EntryCall&) {
    if (!AskYesNo(L1("Onko korppu kynämikrolta A: asemassa!").c_str(), "Viestit korpulta")) return;
    HourglassCursor wait;
    MoveFiles("a:", "viesti");
}

bool isDirectory(const char* latin1Path) {
    struct stat st {};
    return stat(ResolvePath(latin1Path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void sendRecord(EntryCall& call) {
    const char* recipient = call.key("vastaanottaja");
    const char* directory = call.key("hakemisto");
    if (!recipient || !directory || !App().CurrentRecord || !isDirectory(directory)) return;
    SendRecord(App().CurrentRecord, recipient, directory);
}

void fetchCustomers(EntryCall& call) {
    call.window.releaseCurrentRecord();
    // A record still open in a form keeps the list: nothing is dropped, nothing fetched.
    Mole* customers = FindMole(Intern("asiakas"), App().DefinitionRoot);
    // Read in first, so that the store knows them emptied rather than not yet loaded.
    if (customers) AtomsOf(customers);
    if (customers && !ReleaseChainUnlessKept(&customers->atoms)) {
        ShowRecordInUse(call.window.hwnd());
        return;
    }
    SendFetchToServers();
}

void checkNetwork(EntryCall&) { SendRefreshToServers(); }

void mergeDuplicates(EntryCall& call) {
    int refused = 0;
    MergeDuplicateRecords(&refused);
    if (refused) ShowRecordInUse(call.window.hwnd());
}

bool hasGroups(Node* record) {
    for (Node* child = NodeAs<Atom>(record) ? static_cast<Atom*>(record)->children : nullptr; child; child = child->next)
        if (child->type == kTypeMole) return true;
    return false;
}

// Whether another customer record names the same detail file as record.
bool detailFileShared(Node* record) {
    const char* name = ValueIn(record, "datatextfile");
    if (!name) return false;
    return FirstCustomer([&](Node* other) {
        return other != record && TextEqual(ValueIn(other, "datatextfile"), name);
    }) != nullptr;
}

// The workbench has no state file of its own: what a message brings is kept by writing
// each new customer's groups into its detail file before the message goes. A record whose
// detail file exists here, or that shares its name with another record, keeps its groups
// in memory for "yhdistele": writing it would replace the history this station holds.
int keepBroughtRecords(const std::vector<Node*>& records) {
    int kept = 1;
    for (Node* record : records) {
        if (record == App().CurrentRecord || !hasGroups(record)) continue;
        if (DetailFileExists(record) || detailFileShared(record)) continue;
        if (!SaveDetail(record)) kept = 0;
    }
    return kept;
}

// The running application may name the stations whose messages it takes; by default every
// station's are taken. Read on every tick, as settings are, but without logging its absence.
// The first tick of a run releases the claims a killed run of this working directory left.
void serverStep(const char* user, const char* directory) {
    const char* accepted = ValueIn(RunningApplication(false), L1("sallitut lähettäjät").c_str());
    SetAcceptedStations(ParseStationList(accepted));
    static bool claimsReleased = false;
    if (!claimsReleased) ReleaseStaleClaims(directory);
    claimsReleased = true;
    MessageKeeping keeping;
    keeping.write = [](const char*, const std::string&, const std::vector<Node*>& records) {
        return keepBroughtRecords(records);
    };
    // A message whose records could not be written is kept whole in "error" rather than
    // merged again on the next tick.
    keeping.setAsideWhenNotWritten = true;
    ServeNextMessage(user, directory, keeping);
}

}  // namespace

void RegisterMessagingFunctions() {
    ShellHookTable& hooks = ShellHooks();
    hooks.serverStep = &serverStep;
    hooks.pickNextMessage = &PickNextMessage;
    hooks.askServersForRecord = [](Node* record) { AskServersForRecord(record); };
    RegisterBuiltinFunction("varmuuskopio", &backUpCustomers);
    RegisterBuiltinFunction("varmuuskopio myyntitilaus", &backUpSalesOrders);
    RegisterBuiltinFunction("varmuuskopio varattusana", &backUpReservedWords);
    RegisterBuiltinFunction("ikonisoi", &minimiseCustomers);
    RegisterBuiltinFunction("ikonisoi myyntitilaus", &minimiseSalesOrders);
    RegisterBuiltinFunction("ikonisoi varattusana", &minimiseReservedWords);
    RegisterBuiltinFunction("korppuluku", &readFloppy);
    RegisterBuiltinFunction("lähetä tavara", &sendRecord);
    RegisterBuiltinFunction("fetch asiakas", &fetchCustomers);
    RegisterBuiltinFunction("check verkko", &checkNetwork);
    RegisterBuiltinFunction("yhdistele", &mergeDuplicates);
}

}  // namespace taskora
