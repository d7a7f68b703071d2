// The application object of a run, named after its maker. Its initialisation loads the
// accelerator table "FileCommands"; its main window is the installer window when no
// application is set up here, else the MDI frame, and the run lasts as long as that window.
#pragma once

#include <memory>
#include <string>

namespace taskora {

class AcceleratorTable;

class ShellApplication {
public:
    explicit ShellApplication(std::string name = "Pemako Oy");
    ~ShellApplication();
    ShellApplication(const ShellApplication&) = delete;
    ShellApplication& operator=(const ShellApplication&) = delete;

    const std::string& name() const { return m_name; }

    // Loads "FileCommands". Without it the application cannot start: false, and the
    // status becomes -5.
    bool initApplication();
    // The installer window as the main window, until it ends; yields the status.
    int runInstaller();
    // The frame (class name setting 9, title setting 15) as the main window, registered as
    // this installation's running copy, until it ends; yields the status.
    int runFrame(const char* className, const char* title);

    int status() const { return m_status; }

private:
    std::string m_name;
    std::unique_ptr<AcceleratorTable> m_accelerators;
    int m_status = 0;
};

}  // namespace taskora
