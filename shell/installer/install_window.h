// The installer window (class "InstallWindow"): cyan, the logo three times and the maker's
// name five times, the buttons "Install" (101), "Uninstall" (102) and "EXIT" (103), and
// under them the choice (104) of the catalogue that becomes error100.dat, English or
// Finnish; the window's texts follow the choice. The work is Installer's and
// GroupRegistration's; the window replays them: "Please Wait ... !", the logo moving
// between the steps, "Ready !", then the group's registration one posted step at a time,
// at whose end the window goes (and with it the program, when it is the main window).
#pragma once

#include <string>

#include "platform/window.h"
#include "shell/installer/carried_files.h"
#include "shell/installer/group_registration.h"

namespace taskora {

constexpr int kInstallButton = 101, kUninstallButton = 102, kExitButton = 103, kCatalogueChoice = 104;
// The window's size, as a main window and inside the frame.
constexpr int kInstallWindowWidth = 520, kInstallWindowHeight = 320;

class InstallWindow : public Window {
public:
    enum class Status { Idle, Working, Ready };

    // workDir: where the installation goes; program: the file that carries it and that the
    // menu items start (native paths).
    InstallWindow(std::string workDir, std::string program);

    void setupWindow() override;
    bool canClose() override;
    void paint(DeviceContext& dc, const Rect& invalid) override;
    long handle(const Message& message) override;

    // The control of that id (kInstallButton ... kCatalogueChoice), kNoWindow for none.
    WindowHandle control(int id) const;
    Status status() const { return m_status; }
    Catalogue catalogue() const { return m_catalogue; }

protected:
    bool onControlNotify(int id, uint16_t code, WindowHandle control) override;

private:
    void install();
    void uninstall();
    void chooseCatalogue(int position);
    void showStatus(Status status);
    std::string statusText(Status status) const;
    void moveLogo();
    void between();
    void enableButtons(bool enable);

    std::string m_workDir;
    std::string m_program;
    GroupRegistration m_registration;
    Catalogue m_catalogue = Catalogue::English;
    Status m_status = Status::Idle;
    int m_logoLevel = 0;
    bool m_busy = false;
    WindowHandle m_buttons[3] = {};
    WindowHandle m_choice = kNoWindow;
};

// Opens the window titled "SETUP" for the working directory and this program's file: the
// main window when frame is kNoWindow, else a child of frame. kNoWindow when it could not
// be made.
WindowHandle OpenInstallWindow(WindowHandle frame);

// Fills the shell's installer hook (installer mode and the start mode "setup").
void RegisterInstaller();

}  // namespace taskora
