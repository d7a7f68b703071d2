// The clinic's work as the frame, the timer and the dispatcher reach it: customer records'
// detail files, questionnaire scores and group summaries, the server step, and the built-in
// functions "poista lukitus", "muodosta työjono" and "yhdistele".
#include <string>

#include "core/latin1.h"
#include "core/node.h"
#include "forms/customer_records.h"
#include "forms/record_tree.h"
#include "forms/scoring.h"
#include "messaging/merge_duplicates.h"
#include "messaging/server.h"
#include "platform/message_box.h"
#include "shell/builtin_functions.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

// The running application may name the stations whose messages it takes; by default every
// station's are taken. Read on every tick, as settings are, but without logging its absence.
void serverStep(const char* user, const char* directory) {
    const char* accepted = ChildValue(RunningApplication(false), L1("sallitut lähettäjät").c_str());
    SetAcceptedStations(ParseStationList(accepted));
    ServerStep(user, directory);
}

void clearLocks(EntryCall&) {
    int answer = MessageBox(0, L1("Oletko varma, että haluat poistaa kaikki lukitukset"), "Hetkinen",
                            MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) ClearLocks();
}

void buildWorkQueue(EntryCall&) { BuildWorkQueue(); }

void mergeDuplicates(EntryCall&) { MergeDuplicateRecords(); }

const bool g_filled = [] {
    ShellHookTable& hooks = ShellHooks();
    hooks.saveRecordDetails = [](Node* record) { SaveDetail(record); };
    // List and form titles carry the new current record's identity line from now on, not
    // only after the Info window's next paint.
    hooks.loadRecordDetails = [](Node* record) {
        LoadDetail(record);
        UpdateCaptionSuffix();
    };
    hooks.recordSummary = &PatientSummary;
    hooks.groupSummary = &GroupMeans;
    hooks.buildGroupList = &BuildGroupChoiceList;
    hooks.groupAt = &GroupChoiceAt;
    hooks.releaseGroupList = &ReleaseGroupChoiceList;
    hooks.runGroupSummary = [](Node* group) { GroupSummary(group); };
    hooks.serverStep = &serverStep;
    hooks.pickNextMessage = &PickNextMessage;
    RegisterBuiltinFunction("poista lukitus", &clearLocks);
    RegisterBuiltinFunction("muodosta työjono", &buildWorkQueue);
    RegisterBuiltinFunction("yhdistele", &mergeDuplicates);
    return true;
}();

}  // namespace

}  // namespace taskora
