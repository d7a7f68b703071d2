#include "platform/process.h"

#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/window.h"

extern char** environ;

namespace taskora {

// Calls done on the loop's thread once the process has ended and been reaped
// (qt/process_watch.cpp).
void WatchProcessEnd(int pid, std::function<void(int status)> done);

namespace {

int exitStatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 255;
}

// Standard input from the file, output to nowhere, every other descriptor closed; so that a
// serial port or a lock the program holds open does not live on in the child.
bool prepareFiles(posix_spawn_file_actions_t* files, const std::string& inputFile) {
    const char* input = inputFile.empty() ? "/dev/null" : inputFile.c_str();
    return posix_spawn_file_actions_addopen(files, 0, input, O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_addopen(files, 1, "/dev/null", O_WRONLY, 0) == 0 &&
           posix_spawn_file_actions_addopen(files, 2, "/dev/null", O_WRONLY, 0) == 0 &&
           posix_spawn_file_actions_addclosefrom_np(files, 3) == 0;
}

}  // namespace

int StartProgram(const ProgramStart& start, ProgramEnded whenEnded) {
    if (start.arguments.empty() || start.arguments.front().empty()) return 0;
    std::vector<char*> argv;
    for (const std::string& a : start.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&files) != 0) return 0;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return 0;
    }
    pid_t pid = 0;
    // The C library reports a program that cannot be run or an input that cannot be opened
    // as a failed spawn, so no child is left behind for them.
    bool started = prepareFiles(&files, start.inputFile) &&
                   posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID) == 0 &&
                   posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (!started) return 0;
    WatchProcessEnd(pid, [whenEnded = std::move(whenEnded)](int status) {
        if (whenEnded) whenEnded(exitStatusOf(status));
    });
    return pid;
}

int StartProgram(const ProgramStart& start, WindowHandle notify, uint32_t message) {
    auto pid = std::make_shared<int>(0);
    *pid = StartProgram(start, [notify, message, pid](int exitStatus) {
        PostMessage(notify, message, static_cast<uintptr_t>(exitStatus), static_cast<intptr_t>(*pid));
    });
    return *pid;
}

}  // namespace taskora
