#include "shell/current_record.h"

#include "core/app_context.h"
#include "platform/window.h"
#include "shell/shell_hooks.h"

namespace taskora {

void InvalidateInfoWindow() {
    if (IsWindow(App().InfoWindow)) InvalidateRect(App().InfoWindow);
}

void MakeRecordCurrent(Node* record) {
    if (!record || record == App().CurrentRecord) return;
    if (App().CurrentRecord && ShellHooks().saveRecordDetails) ShellHooks().saveRecordDetails(App().CurrentRecord);
    App().CurrentRecord = record;
    if (ShellHooks().loadRecordDetails) ShellHooks().loadRecordDetails(record);
    InvalidateInfoWindow();
}

int GiveUpCurrentRecord() {
    Node* record = App().CurrentRecord;
    if (!record) return 0;
    if (ShellHooks().saveRecordDetails) ShellHooks().saveRecordDetails(record);
    App().CurrentRecord = nullptr;
    InvalidateInfoWindow();
    return 1;
}

void SetNewCurrentRecord(Node* record) {
    App().CurrentRecord = record;
    InvalidateInfoWindow();
}

}  // namespace taskora
