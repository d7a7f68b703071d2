#include "shell/shell_application.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/error_log.h"
#include "platform/application.h"
#include "platform/menu.h"
#include "platform/single_instance.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "shell/main_frame.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

constexpr int kNoAccelerators = -5;

// The accelerators act only while the application's main window runs.
class AcceleratorsInUse {
public:
    explicit AcceleratorsInUse(const AcceleratorTable* table) { SetAccelerators(table); }
    ~AcceleratorsInUse() { SetAccelerators(nullptr); }
    AcceleratorsInUse(const AcceleratorsInUse&) = delete;
    AcceleratorsInUse& operator=(const AcceleratorsInUse&) = delete;
};

// Benchmarks time the start-up to the first window shown: with TASKORA_EXIT_WHEN_SHOWN set,
// once the frame and what the start-up opened in it are shown and painted (the first
// tick of a timer comes after the paints waiting), the program writes "shown", its
// resident and peak memory in kB, on standard output and ends.
void reportShownAndQuit(WindowHandle, uint32_t, uintptr_t id, uint32_t) {
    KillTimer(kNoWindow, id);
    long resident = 0, peak = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            std::sscanf(line, "VmRSS: %ld", &resident);
            std::sscanf(line, "VmHWM: %ld", &peak);
        }
        std::fclose(status);
    }
    std::printf("shown %ld %ld\n", resident, peak);
    std::fflush(stdout);
    QuitMessageLoop(0);
}

}  // namespace

ShellApplication::ShellApplication(std::string name) : m_name(std::move(name)) {}

ShellApplication::~ShellApplication() = default;

bool ShellApplication::initApplication() {
    m_accelerators = LoadAccelerators("FileCommands");
    if (!m_accelerators) m_status = kNoAccelerators;
    return m_accelerators != nullptr;
}

int ShellApplication::runInstaller() {
    if (!ShellHooks().installerWindow) {
        AppendToLog("No application is set up here (setting 9 is missing) and this build has no installer window\r\n");
        return m_status = 0;
    }
    AcceleratorsInUse accelerators(m_accelerators.get());
    const WindowHandle installer = ShellHooks().installerWindow(kNoWindow);
    if (!IsWindow(installer)) return m_status = 0;
    SetMainWindow(installer);
    return m_status = RunMessageLoop();
}

int ShellApplication::runFrame(const char* className, const char* title) {
    AcceleratorsInUse accelerators(m_accelerators.get());
    MainFrame* frame = CreateMainFrame();
    if (!frame) return m_status = 0;
    RegisterInstance(className ? className : "", title ? title : "", frame->hwnd());
    if (std::getenv("TASKORA_EXIT_WHEN_SHOWN")) SetTimer(kNoWindow, 0, 1, &reportShownAndQuit);
    m_status = RunMessageLoop();
    UnregisterInstance();
    return m_status;
}

}  // namespace taskora
