#include "shell/timer_tick.h"

#include <cstring>

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/file_list.h"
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
    if (!IsWindow(app.ModemWindow) || !is(GetSettingByNumber(kSettingLinkMode), "modem") || app.ModemSending) return;
    if (app.ModemAwake == 1 && ShellHooks().modemStartSending && ShellHooks().modemStartSending(app.ModemWindow)) {
        app.ModemSending = 1;
        return;
    }
    app.ModemAwake = 0;
    if (ShellHooks().modemWakeUp) ShellHooks().modemWakeUp(app.ModemWindow);
}

}  // namespace

int TransmitPoll(const char* user, const char* directory) {
    Node* files = ListReadableFiles(directory);
    Node* chosen = ShellHooks().pickNextMessage ? ShellHooks().pickNextMessage(files, user) : nullptr;
    int started = 0;
    if (const char* path = EntryPath(chosen)) {
        HourglassCursor wait;
        if (CreateLock(path, "FTP\n")) started = RunBatchTransfer("batch", path);
    }
    ReleaseFileList(files);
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
