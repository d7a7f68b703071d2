/*
 * Starts the program, runs it and winds it down. RunTaskora is the path through the rest:
 * platform, profile and environment come first, then the settings decide between the installer, a
 * signal to a copy already running, and the frame with its timer. The steps lean on each other
 * through AppContext, the error log and the definition tree, so their order matters: the log is
 * started before the port probe that may write to it, and the tree is loaded before RunTaskora
 * asks for a setting. TimerIdle is shared with the timer's procedure, which works only while it is
 * 1.
 */
#include "shell/startup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/app_context.h"
#include "core/binary_store.h"
#include "core/definition_reader.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/memory_manager.h"
#include "core/message_catalogue.h"
#include "core/native_path.h"
#include "core/trace.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/serial_port.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "shell/environ_names.h"
#include "shell/main_frame.h"
#include "shell/shell_application.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"
#include "shell/shell_tags.h"
#include "shell/splash.h"
#include "shell/timer_period.h"
#include "shell/timer_tick.h"

namespace taskora {

namespace {

// One size serves the context's buffers and InitEnvironment's length check: 511 characters and the
// ending zero.
constexpr size_t kPathBufferSize = 512;
// Written by runApplication alone: nonzero from the making of the timer until KillTimer, then 0
// again.
uintptr_t g_timer = 0;

char* newBuffer(const std::string& text, MemTag tag) {
    auto* buffer = static_cast<char*>(Allocate(kPathBufferSize, tag));
    if (!buffer) return nullptr;
    std::memset(buffer, 0, kPathBufferSize);
    // At most 511 bytes are copied, so the last zero from memset always ends the text; anything
    // longer is cut without notice.
    std::memcpy(buffer, text.data(), std::min(text.size(), kPathBufferSize - 1));
    return buffer;
}

void loadTree() {
    // A store must hold more than its banner to be tried at all. One that is missing, too short or
    // fails to load leads on to the text files.
    if (FileSize("database") > static_cast<long>(kStoreBannerSize) && LoadDatabase() == 1) {
        App().EnvironLoaded = 0;
        return;
    }
    // The installation's own file: found whatever its letter case (a copy from Windows). It
    // is never written back, so reading part of it loses nothing.
    (void)LoadDefinitionFileNative(ResolveNativePath(ModuleDirectory() + "/environ"), 1, 0, "environ");
    // The working directory's is, at the exit; one that is there but did not read whole must
    // not be replaced by its part. A missing one is no loss (the file layer logs it).
    const bool present = FileSize("environ") >= 0;
    App().EnvironPartial = LoadDefinitionFile("environ", 1, 1) != 1 && present;
    App().EnvironLoaded = 1;
}

// The catalogue beside the program, and the settings of this installation that live in the
// user's profile (drive A:, the Scrambler's key texts).
void applyProfile() {
    SetCatalogueDirectory(ModuleDirectory());
    ApplyProfileSettings();
}

void stop(const std::string& text) {
    // The console gets UTF-8, while the message box takes the Latin-1 text as it is.
    std::fprintf(stderr, "taskora: %s\n", ToUtf8(text).c_str());
    MessageBox(kNoWindow, text, "TASKORA", MB_OK | MB_ICONSTOP);
}

}  // namespace

uintptr_t CreateProgramTimer(uint32_t period) {
    for (;;) {
        // SetTimer yields 0 when it fails. Each Retry asks again, so the loop ends only with an id
        // or with an answer other than Retry.
        const uintptr_t id = SetTimer(kNoWindow, 0, period, &TIMERPROC);
        if (id) return id;
        if (MessageBox(kNoWindow, "Too many clocks or timers!\r\nMax 32 timers at one time", "TASKORA",
                       MB_ICONEXCLAMATION | MB_RETRYCANCEL) != IDRETRY)
            return 0;
    }
}

namespace {

int runApplication(ShellApplication& application, const char* className, const char* title) {
    const uint32_t period = TimerPeriodMs(GetSettingByNumber(kSettingTimerSeconds));
    // TIMERPROC only beeps while this is not 1, so no tick does any work before the timer's id is
    // kept in g_timer.
    App().TimerIdle = 0;
    g_timer = CreateProgramTimer(period);
    if (!g_timer) return 0;
    App().TimerIdle = 1;
    TraceEnter("sovellus");
    if (ShellHooks().loadPicture) {
        App().FrontFigure = ShellHooks().loadPicture("etuukko.bmp");
        App().BackFigure = ShellHooks().loadPicture("takaukko.bmp");
    }
    const int status = application.runFrame(className, title);
    if (ShellHooks().releasePicture) {
        App().FrontFigure = ShellHooks().releasePicture(App().FrontFigure);
        App().BackFigure = ShellHooks().releasePicture(App().BackFigure);
    }
    TraceLeave("sovellus");
    // Cleared before KillTimer, so that a tick still arriving during shutdown does no work.
    App().TimerIdle = 0;
    KillTimer(kNoWindow, g_timer);
    g_timer = 0;
    return status;
}

}  // namespace

uintptr_t ProgramTimer() { return g_timer; }

int ProbeCommPorts() {
    int opened = 0;
    for (int n = 1; n <= 8; ++n) {
        const std::string port = "COM" + std::to_string(n);
        const int id = OpenComm(port.c_str(), 16, 16);
        if (id >= 0) {
            CloseComm(id);
            ++opened;
        } else if (id != IE_HARDWARE) {
            // IE_HARDWARE is passed over in silence; any other negative code is logged under the
            // port's own message, COM3 under 1013.
            AppendToLog(FormatMessageText(1010 + n, {id}) + "\r\n");
        }
    }
    return opened;
}

void MakeWorkingDirectories() {
    static const char* const names[] = {"data", "doc", "error", "viesti", "asiakas", "backup", "message", "batch"};
    // This runs on later starts too: mkdir then fails on a directory that exists and leaves it as
    // it is.
    for (const char* name : names) mkdir(ResolvePath(name).c_str(), 0777);
}

void PrepareWorkingDirectory() {
    if (WorkDirOnDriveA()) return;
    MakeWorkingDirectories();
    // A first run makes "error" only now: start its log so that this run has one too.
    if (ErrorLogPath().empty()) StartErrorLog("error");
}

int InitEnvironment(uint16_t instance) {
    // Must come first, since it would wipe the fields set below.
    ResetAppContext();
    App().Instance = instance;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const std::string workDir = LatinPath(WorkingDirectory());
    // Checked before newBuffer, which would cut the path: 511 characters pass, 512 stop the start.
    if (workDir.size() >= kPathBufferSize) {
        stop("The working directory is longer than 511 characters; TASKORA cannot start in it:\n" + workDir);
        return 0;
    }
    App().WorkDir = newBuffer(workDir, kTagWorkDir);
    StartErrorLog("error");
    ProbeCommPorts();
    loadTree();
    return 1;
}

void FreeEnvironment() {
    App().WorkDir = Release(App().WorkDir);
    App().CaptionSuffix = Release(App().CaptionSuffix);
}

int RunTaskora(int argc, char** argv) {
    ShellApplication application;
    if (!StartPlatform(argc, argv)) {
        std::fprintf(stderr, "taskora: no display to run on (try xvfb-run, or --headless)\n");
        return 1;
    }
    applyProfile();
    if (!InitEnvironment(1)) return 1;
    TraceEnter("WinMain");
    // The logo depends on the setting "s0"; without it the start goes on and only message 32075 is
    // logged.
    if (const char* logo = GetSetting("s0")) ShowSplash(logo);
    else AppendMessageToLog(32075);
    App().CaptionSuffix = newBuffer(" ", kTagCaptionSuffix);
    const char* className = GetSettingByNumber(kSettingClassName);
    const char* title = GetSettingByNumber(kSettingTitle);
    // Must be settled before runApplication makes the timer: the tick's link duties act on
    // numbered settings and do nothing unless this allowed them.
    SetServerStepAllowed(CheckNameNumbers() == 1);

    int status = 0;
    if (!application.initApplication()) {
        status = application.status();
    } else if (!className) {
        // No class name among the settings means installer mode, which makes no working
        // directories and no timer.
        status = application.runInstaller();
    } else {
        PrepareWorkingDirectory();
        if (!title) {
            // A missing title is only logged, and the program then ends with status 0, as it does
            // after signalling a running copy.
            AppendMessageToLog(32052);
        } else if (InstanceExists(className, title)) {
            SignalInstance(className, title, SC_MAXIMIZE);
        } else {
            status = runApplication(application, className, title);
        }
    }
    // The logos were drawn over the desktop: they go with the program.
    InvalidateRect(kNoWindow);
    FreeEnvironment();
    TraceLeave("WinMain");
    return status;
}

}  // namespace taskora
