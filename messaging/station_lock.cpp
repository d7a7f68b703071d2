#include "messaging/station_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/file_layer.h"
#include "core/native_path.h"

namespace taskora {

namespace {

const char kStationFile[] = "station.txt";
const char kLockWord[] = "asema ";
const std::string kHiddenLockPrefix = ".lock-";

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

// The start time of a process in clock ticks since boot (field 22 of /proc/PID/stat), or
// empty when it cannot be read.
std::string startTime(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return {};
    size_t close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Fields 3 to 22 follow the closing bracket of the name.
    for (int index = 3; index <= 22 && (fields >> field); ++index)
        if (index == 22) return field;
    return {};
}

bool procReadable() { return !startTime(long(::getpid())).empty(); }

std::string lockText() { return kLockWord + ProcessTag(); }

bool readLock(std::string& text) { return ReadWholeText((std::string(kStationFile) + ".lck").c_str(), kModeRead, text) == 1; }

std::string tagOf(const std::string& text) {
    return text.rfind(kLockWord, 0) == 0 ? text.substr(sizeof kLockWord - 1) : std::string();
}

// Moves a stale lock out of the way by renaming it, so that of two processes taking it
// over only one wins; the loser finds a lock that is not the stale one and puts it back.
bool takeOver(const std::string& staleText) {
    std::string lock = ResolvePath((std::string(kStationFile) + ".lck").c_str());
    std::string aside = lock + ".stale." + std::to_string(long(::getpid()));
    if (::rename(lock.c_str(), aside.c_str()) != 0) return false;
    std::ifstream in(aside, std::ios::binary);
    std::ostringstream moved;
    moved << in.rdbuf();
    if (moved.str() != staleText) {
        if (::link(aside.c_str(), lock.c_str()) == 0) ::unlink(aside.c_str());
        return false;
    }
    ::unlink(aside.c_str());
    return CreateWholeLock(kStationFile, lockText()) == 1;
}

mode_t currentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += size_t(wrote);
    }
    return true;
}

}  // namespace

int CreateWholeLock(const char* name, const std::string& text) {
    if (!name) return 0;
    std::string lock = ResolvePath(std::string(name) + ".lck");
    size_t slash = lock.rfind('/');
    std::string directory = slash == std::string::npos ? std::string(".") : lock.substr(0, slash);
    // A file without a name first, so that a kill leaves nothing behind; where the file
    // system has none, a hidden one that names its process.
    std::string hidden;
    int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        hidden = directory + "/" + kHiddenLockPrefix + hostName() + "-" + std::to_string(long(::getpid())) + "-XXXXXX";
        fd = ::mkstemp(hidden.data());
        if (fd < 0) return 0;  // no directory, or none to write in: no lock either
        ::fchmod(fd, 0666 & ~currentUmask());  // mkstemp makes it private
    }
    bool written = writeAll(fd, text);
    int linked = -1;
    if (written && hidden.empty()) {
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, lock.c_str(), AT_SYMLINK_FOLLOW);
    } else if (written) {
        linked = ::link(hidden.c_str(), lock.c_str());
    }
    int why = errno;
    if (::close(fd) != 0) written = false;
    if (!hidden.empty()) ::unlink(hidden.c_str());
    if (linked == 0) return 1;
    if (written && why != EEXIST) return CreateLock(name, text.c_str());
    return 0;
}

int RemoveDeadHiddenLocks(const std::string& nativeDirectory) {
    std::error_code error;
    int removed = 0;
    const std::string prefix = kHiddenLockPrefix + hostName() + "-";
    for (std::filesystem::directory_iterator it(nativeDirectory, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::string pid = name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size());
        if (ProcessTagAlive(hostName() + ":" + pid + ":")) continue;
        std::error_code ignored;
        if (std::filesystem::remove(it->path(), ignored)) ++removed;
    }
    return removed;
}

std::string ProcessTag() {
    long pid = long(::getpid());
    return hostName() + ":" + std::to_string(pid) + ":" + startTime(pid);
}

bool ProcessTagAlive(const std::string& tag) {
    size_t second = tag.rfind(':');
    size_t first = second == std::string::npos || second == 0 ? std::string::npos : tag.rfind(':', second - 1);
    if (first == std::string::npos) return true;
    if (tag.substr(0, first) != hostName()) return true;
    char* end = nullptr;
    long pid = std::strtol(tag.c_str() + first + 1, &end, 10);
    if (pid <= 0 || end != tag.c_str() + second) return true;
    std::string start = tag.substr(second + 1);
    if (!start.empty() && procReadable()) return startTime(pid) == start;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

StationDirectoryLock::~StationDirectoryLock() { release(); }

int StationDirectoryLock::acquire(std::string* why) {
    RemoveDeadHiddenLocks(".");
    std::string reason = "its lock station.txt.lck cannot be made";
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (CreateWholeLock(kStationFile, lockText())) {
            m_held = true;
            return 1;
        }
        std::string text;
        if (!LockExists(kStationFile)) continue;  // dropped meanwhile, or none can be made here
        if (!readLock(text)) {
            reason = "its lock station.txt.lck cannot be read";
            continue;
        }
        std::string tag = tagOf(text);
        if (!tag.empty() && !ProcessTagAlive(tag)) {
            if (takeOver(text)) {
                m_held = true;
                return 1;
            }
            continue;
        }
        reason = "it is in use by " + text;
        break;
    }
    if (why) *why = reason;
    return 0;
}

void StationDirectoryLock::release() {
    if (!m_held) return;
    std::string text;
    // Only a lock that is still this process's own is dropped.
    if (readLock(text) && text == lockText()) RemoveLock(kStationFile);
    m_held = false;
}

}  // namespace taskora
