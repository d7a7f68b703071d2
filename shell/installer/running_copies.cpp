/*
 * Walks the process directories under /proc and stops at the first other process of this user that
 * runs the given program, matched by file identity or by path.
 */
#include "shell/installer/running_copies.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace taskora {

namespace {

// The path a process's program file has, as the system names it; a file deleted or
// replaced since the process started is named with " (deleted)" behind it.
std::string programOf(const std::string& process) {
    char buffer[PATH_MAX];
    // readlink does not end the text with a zero, so the string is built from the returned length.
    // An unreadable link gives an empty path.
    const ssize_t n = ::readlink((process + "/exe").c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

bool isProcessNumber(const char* name) {
    if (!*name) return false;
    for (; *name; ++name)
        if (!std::isdigit(static_cast<unsigned char>(*name))) return false;
    return true;
}

}  // namespace

int AnotherCopyRunning(const std::string& program) {
    char resolved[PATH_MAX];
    // The system names a process's program by its resolved path, so links in the given one are
    // resolved first; if that fails, it is compared as given.
    const std::string path = ::realpath(program.c_str(), resolved) ? std::string(resolved) : program;
    struct stat file {};
    const bool present = ::stat(path.c_str(), &file) == 0;
    const std::string self = std::to_string(::getpid());
    DIR* processes = ::opendir("/proc");
    if (!processes) return 0;
    int found = 0;
    while (dirent* entry = ::readdir(processes)) {
        if (!isProcessNumber(entry->d_name) || self == entry->d_name) continue;
        const std::string process = std::string("/proc/") + entry->d_name;
        struct stat owner {};
        // A process may end between the listing and this call; it is then skipped like another
        // user's.
        if (::stat(process.c_str(), &owner) != 0 || owner.st_uid != ::getuid()) continue;
        struct stat running {};
        // Device and inode together identify a file, so a copy started through another hard link
        // is found too.
        const bool sameFile = present && ::stat((process + "/exe").c_str(), &running) == 0 &&
                              running.st_dev == file.st_dev && running.st_ino == file.st_ino;
        if (sameFile || programOf(process) == path) {
            found = 1;
            break;
        }
    }
    ::closedir(processes);
    return found;
}

}  // namespace taskora
