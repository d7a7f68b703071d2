/*
 * Runs socat as a child process and learns the names of its two pseudo-terminals from what it
 * prints on standard error. start puts a pipe in place of that stream, readEnds collects both
 * names from it, and start then waits for the requested links and stores them over the device
 * names. A failure once the pipe exists goes through stop, which ends and reaps the child, closes
 * the pipe and clears the names, so that start can be called again.
 */
#include "tests/support/pty/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace taskora::test {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(20);

bool exists(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a link counts only once the device it points to is there
    // too.
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

bool PtyPair::start(const std::string& firstLink, const std::string& secondLink) {
    stop();
    int notices[2];
    // Close-on-exec keeps the pipe's own descriptors out of socat; the duplicate made as
    // descriptor 2 does not inherit the flag.
    if (::pipe2(notices, O_CLOEXEC) != 0) return false;
    std::string a = "pty,raw,echo=0", b = a;
    if (!firstLink.empty()) a += ",link=" + firstLink;
    if (!secondLink.empty()) b += ",link=" + secondLink;
    const char* argv[] = {"socat", "-d", "-d", a.c_str(), b.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, notices[1], 2);
    int spawned = ::posix_spawnp(&m_pid, "socat", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(notices[1]);
    // With the write end closed on this side, reading meets end of file when socat exits, and
    // readEnds need not wait out its limit.
    m_notices = notices[0];
    if (spawned != 0) {
        // A failed spawn leaves the process number unspecified, and stop would signal whatever it
        // held.
        m_pid = -1;
        stop();
        return false;
    }
    if (!readEnds()) {
        stop();
        return false;
    }
    // The links may come a moment after the notices.
    auto giveUp = std::chrono::steady_clock::now() + kStartLimit;
    for (int i = 0; i < 2; ++i) {
        const std::string& link = i == 0 ? firstLink : secondLink;
        if (link.empty()) continue;
        while (!exists(link)) {
            if (std::chrono::steady_clock::now() > giveUp) {
                stop();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_ends[i] = link;
    }
    return true;
}

// socat -d -d says "PTY is /dev/pts/N" for each end it makes.
bool PtyPair::readEnds() {
    std::string text;
    std::vector<std::string> ends;
    auto giveUp = std::chrono::steady_clock::now() + kStartLimit;
    while (ends.size() < 2) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        pollfd wait{m_notices, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0) return false;
        char buffer[512];
        ssize_t got = ::read(m_notices, buffer, sizeof buffer);
        if (got <= 0) return false;
        text.append(buffer, size_t(got));
        // A read can end in the middle of a line, so the names are taken afresh from all the text
        // so far, and a name counts only when its newline has come. "PTY is " is 7 characters
        // long, hence at + 7.
        ends.clear();
        for (size_t at = text.find("PTY is "); at != std::string::npos; at = text.find("PTY is ", at + 1)) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            ends.push_back(text.substr(at + 7, end - at - 7));
        }
    }
    m_ends[0] = ends[0];
    m_ends[1] = ends[1];
    return true;
}

void PtyPair::stop() {
    // kill with -1 would signal every process it may reach, so only a real child gets there.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    // Kept open while socat runs: it writes its notices here, and a closed pipe would end it.
    if (m_notices >= 0) ::close(m_notices);
    m_notices = -1;
    m_ends[0].clear();
    m_ends[1].clear();
}

bool HaveProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The <= lets a trailing colon yield its empty last entry, meaning the working directory:
    // "/bin:" has size 5 and gives "/bin" from 0, then "." from 5.
    for (size_t from = 0; from <= dirs.size();) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        std::string dir = dirs.substr(from, to - from);
        if (::access(((dir.empty() ? "." : dir) + "/" + name).c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

}  // namespace taskora::test
