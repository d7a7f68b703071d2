/*
 * Registers the program group and its two items by running Program Manager commands, and can
 * delete the group again. step does the work of one message and returns the message to post next,
 * so the order of start, connect, group and items lives in these return values and the window only
 * passes them on. The object changes no state of its own between steps; what was registered is
 * written to the group file. deleteGroup runs the same directory checks without messages.
 */
#include "shell/installer/group_registration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "core/error_log.h"
#include "core/native_path.h"
#include "platform/program_groups.h"
#include "platform/whole_file.h"
#include "shell/installer/carried_files.h"

namespace taskora {

namespace {

// Makes each leading part in turn: "/home/u" gives "/home", then "/home/u". Starting at 1 avoids
// an empty name for the leading slash. The results of mkdir are ignored because existing
// directories are normal; the check at the end decides.
bool makeDirectories(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
    struct stat st {};
    // An empty path also ends here with false, since stat fails on it.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// A path inside a command, quoted so that a comma in it does not split the arguments.
std::string quoted(const std::string& nativePath) { return "\"" + LatinPath(nativePath) + "\""; }

std::string hexadecimal(unsigned number) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", number);
    return text;
}

}  // namespace

GroupRegistration::GroupRegistration(std::string workDir, std::string program)
    : m_workDir(std::move(workDir)), m_program(std::move(program)) {}

std::string GroupRegistration::createGroupCommand() const {
    return std::string("[CreateGroup(\"") + kGroupName + "\"," + quoted(InstalledPath(m_workDir, kGroupFile)) + ")]";
}

// The commands must run in this order, as each ReplaceItem clears the way for the AddItem of the
// same name. Both items start the same program; they differ in icon index (6 and 0) and in
// starting directory, the edition's or the working directory.
std::vector<std::string> GroupRegistration::itemCommands() const {
    const std::string program = quoted(m_program);
    return {
        "[ReplaceItem(ZELVA)]",
        "[AddItem(" + program + ",ZELVA,,6,-1,-1," + quoted(InstalledPath(m_workDir, "zelva")) + ")]",
        "[ReplaceItem(SETUP)]",
        "[AddItem(" + program + ",SETUP,,0,-1,-1," + quoted(m_workDir) + ")]",
    };
}

uintptr_t GroupRegistration::openDirectories() const {
    // True unless the path begins with a slash, so an empty or relative path counts as unknown.
    if (DesktopEntryDirectory().rfind('/', 0) != 0) return kNoService;
    if (MenuMergeDirectory().rfind('/', 0) != 0) return kNoTopic;
    return 0;
}

bool GroupRegistration::connect() const {
    return makeDirectories(DesktopEntryDirectory()) && makeDirectories(MenuMergeDirectory());
}

// Turns the platform's 1 for success into 0, so that a result other than 0 can be tested as an
// error.
unsigned GroupRegistration::execute(const std::string& command) const {
    if (ExecuteProgmanCommand(command) == 1) return 0;
    AppendToLog("The desktop's menu did not take " + command + "\r\n");
    return kDdeNotProcessed;
}

// The group's file lists the commands that made the group, so that it says what was
// registered and where.
void GroupRegistration::writeGroupFile(const std::vector<std::string>& commands) const {
    std::string text;
    for (const std::string& command : commands) text += command + "\r\n";
    const std::string path = InstalledPath(m_workDir, kGroupFile);
    if (WriteFileReplacing(path, text) != 1) AppendToLog(LatinPath(path) + " could not be written\r\n");
}

// A new Step already leads to kRegisterEnd. A failing case therefore sets only wParam, and a
// succeeding one before the last sets next.
GroupRegistration::Step GroupRegistration::step(uint32_t message) const {
    Step s;
    switch (message) {
    case kRegisterStart:
        s.wParam = openDirectories();
        if (s.wParam == 0) s.next = kRegisterConnect;
        break;
    case kRegisterConnect:
        if (connect()) s.next = kRegisterGroup;
        else s.wParam = kNotConnected;
        break;
    case kRegisterGroup:
        if (const unsigned error = execute(createGroupCommand())) {
            s.boxCaption = "Error 2";
            s.boxText = hexadecimal(error);
            s.wParam = kGroupNotCreated;
        } else {
            writeGroupFile({createGroupCommand()});
            s.next = kRegisterItems;
        }
        break;
    case kRegisterItems: {
        // Each item is its own transaction, and any one that fails fails the step: a
        // missing ZELVA item is no success because the SETUP item after it went in.
        unsigned error = 0;
        // The group file is written anew as a whole, so the list begins with the command that made
        // the group in the step before.
        std::vector<std::string> done = {createGroupCommand()};
        for (const std::string& command : itemCommands()) {
            // The first error is kept for the box and later commands still run. Those that failed
            // are left out of the group file.
            if (const unsigned e = execute(command)) error = error ? error : e;
            else done.push_back(command);
        }
        writeGroupFile(done);
        if (error) {
            s.boxCaption = "Error 3";
            s.boxText = hexadecimal(error);
            s.wParam = kItemsNotAdded;
        } else {
            s.wParam = kRegistered;
        }
        break;
    }
    default: break;
    }
    return s;
}

void GroupRegistration::finish(uintptr_t how) const {
    // Both 10, from a finished installation, and 0, from a finished uninstall, pass without a log
    // line.
    if (how != kRegistered && how != 0)
        AppendToLog("The program group \"" + std::string(kGroupName) + "\" ended with failure " + std::to_string(how) + "\r\n");
}

// Failures use the numbers of the installation steps; a refused deletion comes back as 6.
uintptr_t GroupRegistration::deleteGroup() const {
    if (const uintptr_t failure = openDirectories()) return failure;
    if (!connect()) return kNotConnected;
    const unsigned error = execute(std::string("[DeleteGroup(\"") + kGroupName + "\")]");
    return error ? uintptr_t(kGroupNotCreated) : 0;
}

}  // namespace taskora
