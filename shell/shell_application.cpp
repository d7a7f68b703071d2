#include "shell/shell_application.h"

#include <utility>

#include "core/error_log.h"
#include "platform/application.h"
#include "platform/menu.h"
#include "platform/single_instance.h"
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
    m_status = RunMessageLoop();
    UnregisterInstance();
    return m_status;
}

}  // namespace taskora
