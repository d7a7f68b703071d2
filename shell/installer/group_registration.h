// The program group "Pemako Oy" with its items ZELVA (the workbench in the edition's
// directory) and SETUP (this installer), registered as the Program Manager conversation
// went, one step per posted message so that the window keeps answering between them, and
// carried out as the desktop's menu files under the user's XDG directories.
//
// Each failure ends the chain with its number in WM_USER+104's wParam: 2 and 1 when the
// directories of the desktop entries and of the menu files are not known (the service and
// the topic), 5 when they cannot be made (no connection), 6 when the group cannot be
// created, 8 when an item cannot be added; 10 is success. (4 and 3, the callback and DDE
// itself, have nothing to fail here.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace taskora {

constexpr uint32_t kRegisterStart = WM_USER + 100;
constexpr uint32_t kRegisterConnect = WM_USER + 101;
constexpr uint32_t kRegisterGroup = WM_USER + 102;
constexpr uint32_t kRegisterItems = WM_USER + 103;
constexpr uint32_t kRegisterEnd = WM_USER + 104;

enum RegistrationEnd : uintptr_t {
    kNoTopic = 1,
    kNoService = 2,
    kNotConnected = 5,
    kGroupNotCreated = 6,
    kItemsNotAdded = 8,
    kRegistered = 10,
};

// The DDE error number of an execute transaction the server did not carry out.
constexpr unsigned kDdeNotProcessed = 0x4009;

class GroupRegistration {
public:
    // workDir and program (this program's file, which the items start): native paths.
    GroupRegistration(std::string workDir, std::string program);

    struct Step {
        uint32_t next = kRegisterEnd;  // the message to post now
        uintptr_t wParam = 0;
        // A box is due when the caption is set: "Error 2" or "Error 3", the DDE error
        // number in hexadecimal.
        const char* boxCaption = nullptr;
        std::string boxText;
    };
    // What message (kRegisterStart ... kRegisterItems) does, and what follows it.
    Step step(uint32_t message) const;
    // kRegisterEnd: an end other than success is logged.
    void finish(uintptr_t how) const;

    // Uninstall: the group and its items go, the steps run at once. 0 done, else the
    // failure number of the step that failed.
    uintptr_t deleteGroup() const;

    // The Program Manager commands Install executes (Latin-1).
    std::string createGroupCommand() const;
    std::vector<std::string> itemCommands() const;

private:
    uintptr_t openDirectories() const;
    bool connect() const;
    // 0 done, else the DDE error number.
    unsigned execute(const std::string& command) const;
    void writeGroupFile(const std::vector<std::string>& commands) const;

    std::string m_workDir;
    std::string m_program;
};

}  // namespace taskora
