#include "shell/timer_tick.h"

#include <cstring>
#include <string>

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/file_list.h"
#include "core/node.h"
#include "platform/cursor.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/batch_transfer.h"
#include "shell/environ_names.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

bool is(const char* value, const char* text) { return value && std::strcmp(value, text) == 0; }

void linkDuties() {
    const char* user = GetSettingByNumber(kSettingUserName);
    const char* directory = GetSettingByNumber(kSettingRequestDirectory);
    const char* mode = GetSettingByNumber(kSettingLinkMode);
    if (!user || !directory || !mode) return;
    // With the name numbers wrong these settings are other keys: never act on them.
    if (!ServerStepAllowed()) return;
    if (is(mode, "modem") || is(mode, "readwrite")) {
        if (ShellHooks().serverStep) ShellHooks().serverStep(user, directory);
    } else if (is(mode, "transmit")) {
        TransmitPoll(user, directory);
    }
}

void modemDuties() {
    AppContext& app = App();
    if (!IsWindow(app.ModemWindow)) return;
    // A reply that never comes must not hold the link, even while a file is being sent.
    if (ShellHooks().modemCheckTimeout) ShellHooks().modemCheckTimeout(app.ModemWindow);
    if (!IsWindow(app.ModemWindow) || !is(GetSettingByNumber(kSettingLinkMode), "modem") || app.ModemSending) return;
    if (app.ModemAwake == 1 && ShellHooks().modemStartSending && ShellHooks().modemStartSending(app.ModemWindow)) {
        app.ModemSending = 1;
        return;
    }
    app.ModemAwake = 0;
    if (ShellHooks().modemWakeUp) ShellHooks().modemWakeUp(app.ModemWindow);
}

// The requests a transmit station may hand to the transfer: the names its message writers
// give. Any other name is someone else's (it would go into the script and the command),
// so it stays where it is, logged once.
Node* keepMessageFiles(Node* list) {
    Node* kept = nullptr;
    Node** tail = &kept;
    while (list) {
        Node* entry = list;
        list = list->next;
        entry->next = nullptr;
        const char* path = EntryPath(entry);
        if (path && IsMessageFileName(NamePart(path))) {
            *tail = entry;
            tail = &entry->next;
        } else {
            if (path) AppendToLogOnce(std::string("Request not transferred, its name is not a message file's: ") + path + "\r\n");
            ReleaseFileList(entry);
        }
    }
    return kept;
}

}  // namespace

int TransmitPoll(const char* user, const char* directory) {
    Node* files = keepMessageFiles(ListReadableFiles(directory));
    Node* chosen = nullptr;
    if (ShellHooks().pickNextMessage) chosen = ShellHooks().pickNextMessage(files, user);
    else ReleaseFileList(files);
    int started = 0;
    if (const char* path = EntryPath(chosen)) {
        HourglassCursor wait;
        if (CreateLock(path, "FTP\n")) {
            started = RunBatchTransfer("batch", path);
            // Nothing runs for it: without the lock gone it would never be offered again.
            if (!started) RemoveLock(path);
        }
    }
    ReleaseFileList(chosen);
    return started;
}

void TIMERPROC(WindowHandle, uint32_t, uintptr_t, uint32_t) {
    AppContext& app = App();
    if (app.TimerIdle != 1) {
        MessageBeep(-1);
        return;
    }
    app.TimerIdle = 0;
    if (app.LinkActive == 1) linkDuties();
    modemDuties();
    App().TimerIdle = 1;
}

}  // namespace taskora
