// The program's main window: the MDI frame that holds every other window, builds its menu
// bar, opens the start-up windows in a fixed order, answers its commands, asks before the
// program ends and writes the working directory's environment back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mdi.h"

namespace taskora {

class MainFrame : public MdiFrame {
public:
    // Class name from setting 9; the menu bar only with setting 11.
    MainFrame();

    // The frame set-up: menu bar, the login and the Info window, the serial window, the
    // definition files of "talle", the start window. A login that is not passed ends the
    // program (status 1) before anything else opens.
    void setupWindow() override;
    long handle(const Message& message) override;
    // The exit question (setting 12) and the write-back of environ.
    bool canClose() override;

    // Opens the start window: the disposition of setting 13, else by setting 14.
    void selectStartWindow();
    // Runs one of the frame's commands; false when it is not one of them.
    bool runCommand(uint32_t command);
    int nextTextWindowNumber() const { return m_textWindowCounter; }
    // Whether the login holds the set-up now.
    bool holdingForLogin() const { return m_holding; }

private:
    bool onCommand(int id) override;
    bool onDestroy() override;
    void openCommWindow();
    void openModemWindow();
    void openListCommand(const char* utf8ListName);
    void openQueryCommand(const char* utf8ListName);
    void openDispositions(std::initializer_list<const char*> names);
    void openHelp(const char* caption, const char* file);
    void openTextWindow(const char* file);
    void openTextFile();
    // The question of commands 201 and 202, then the file dialog; true when a file was chosen.
    bool askForCustomerFile(const char* utf8Question, std::string& file);
    void exportCustomers();
    void importCustomers();

    // The login on the user-name form (the login hook, else the form alone); false: the
    // program ends.
    bool passLogin();

    int m_textWindowCounter = 1;
    bool m_holding = false;
    int m_exitStatus = 0;
};

// Posted to the frame when its login was not passed: it goes without asking.
constexpr uint32_t kEndWithoutLogin = WM_USER + 30;

// Creates the frame full screen, titled with setting 15, as the main window. Null when it
// could not be made.
MainFrame* CreateMainFrame();

// True when the working directory lies on drive A: (a floppy or stick): nothing is written
// back and no directories are made there.
bool WorkDirOnDriveA();

}  // namespace taskora
