/*
 * Keeps track of the current record and has its details saved and loaded around a change. The
 * record is stored both in the application context and in a hold that guards its freeing;
 * setCurrent() writes the two together so that they agree. The public functions that change the
 * record then invalidate the Info window.
 */
#include "shell/current_record.h"

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/record_holds.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

// CurrentRecord is kept: the freeing paths that ask leave it alone, and one that frees it
// anyway leaves no current record rather than a dangling one.
HeldNode& currentHold() {
    static HeldNode hold(HoldKind::kKeep, [](Node* gone, Node* replacement) {
        if (App().CurrentRecord == gone) App().CurrentRecord = replacement;
        InvalidateInfoWindow();
    });
    return hold;
}

void setCurrent(Node* record) {
    App().CurrentRecord = record;
    currentHold().set(record);
}

}  // namespace

void InvalidateInfoWindow() {
    if (IsWindow(App().InfoWindow)) InvalidateRect(App().InfoWindow);
}

void MakeRecordCurrent(Node* record) {
    if (!record || record == App().CurrentRecord) return;
    // The save runs while the old record is still current and the load after the new one has
    // become so; a hook that reads CurrentRecord thus finds the record it was given. Either hook
    // may be unset.
    if (App().CurrentRecord && ShellHooks().saveRecordDetails) ShellHooks().saveRecordDetails(App().CurrentRecord);
    setCurrent(record);
    if (ShellHooks().loadRecordDetails) ShellHooks().loadRecordDetails(record);
    InvalidateInfoWindow();
}

int GiveUpCurrentRecord() {
    Node* record = App().CurrentRecord;
    if (!record) return 0;
    if (ShellHooks().saveRecordDetails) ShellHooks().saveRecordDetails(record);
    setCurrent(nullptr);
    InvalidateInfoWindow();
    return 1;
}

void SetNewCurrentRecord(Node* record) {
    setCurrent(record);
    InvalidateInfoWindow();
}

void ShowRecordInUse(WindowHandle owner) {
    MessageBox(owner, L1(kRecordInUseText), kRecordInUseCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace taskora
