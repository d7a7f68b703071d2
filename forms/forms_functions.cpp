// The clinic's work as the frame, the timer and the dispatcher reach it: customer records'
// detail files, questionnaire scores and group summaries, and the built-in functions
// "poista lukitus" and "muodosta työjono".
#include "forms/forms_functions.h"

#include "core/latin1.h"
#include "core/node.h"
#include "forms/calendar/calendar_window.h"
#include "forms/lists/list_opening.h"
#include "forms/query/query_opening.h"
#include "forms/records/customer_records.h"
#include "forms/records/info_window.h"
#include "forms/records/login.h"
#include "forms/scoring/scoring.h"
#include "platform/message_box.h"
#include "shell/builtin_functions.h"
#include "shell/current_record.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

void clearLocks(EntryCall&) {
    int answer = MessageBox(0, L1("Oletko varma, että haluat poistaa kaikki lukitukset"), "Hetkinen",
                            MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) ClearLocks();
}

void buildWorkQueue(EntryCall& call) {
    if (BuildWorkQueue() == 0) ShowRecordInUse(call.window.hwnd());
}

// A customer becoming current whose details are not here is asked of the servers, when
// messaging is there to ask.
void loadRecordDetails(Node* record) {
    if (LoadDetail(record) == kDetailUnavailable && ShellHooks().askServersForRecord)
        ShellHooks().askServersForRecord(record);
    // List and form titles carry the new current record's identity line from now on, not
    // only after the Info window's next paint.
    UpdateCaptionSuffix();
}

}  // namespace

void RegisterFormsFunctions() {
    ShellHookTable& hooks = ShellHooks();
    hooks.listWindow = &OpenListWindow;
    hooks.saveRecordDetails = [](Node* record) { SaveDetail(record); };
    hooks.loadRecordDetails = &loadRecordDetails;
    hooks.recordSummary = &PatientSummary;
    hooks.groupSummary = &GroupMeans;
    hooks.buildGroupList = &BuildGroupChoiceList;
    hooks.groupAt = &GroupChoiceAt;
    hooks.releaseGroupList = &ReleaseGroupChoiceList;
    hooks.runGroupSummary = [](Node* group) { GroupSummary(group); };
    hooks.calendarWindow = &OpenCalendar;
    hooks.infoWindow = &OpenInfoWindow;
    hooks.login = &RunLogin;
    RegisterQueryForms();
    RegisterBuiltinFunction("poista lukitus", &clearLocks);
    RegisterBuiltinFunction("muodosta työjono", &buildWorkQueue);
}

}  // namespace taskora
