// Names, sizes and locks of the file layer.
#include "core/file_layer.h"

#include "core/file_layer_fault.h"
#include "core/native_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace taskora {

namespace {

const char kNameCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Seeded with the time and the process id, so two stations (or two runs in the same
// second) starting together draw different names. A forked process seeds afresh: it would
// otherwise draw the very names of its parent.
std::mt19937& generator() {
    static std::mt19937 engine;
    static pid_t seededFor = 0;
    if (seededFor != ::getpid()) {
        seededFor = ::getpid();
        auto now = std::chrono::system_clock::now().time_since_epoch().count();
        std::seed_seq seed{uint32_t(now), uint32_t(uint64_t(now) >> 32), uint32_t(seededFor)};
        engine.seed(seed);
    }
    return engine;
}

bool pathExists(const std::string& latin1) {
    struct stat info;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as a taken
    // name.
    return ::lstat(ResolvePath(latin1).c_str(), &info) == 0;
}

}  // namespace

// Cuts at the first point after the last separator, so "a.b\x.tar.gz" becomes "a.b\x.ERR"; names
// that differ only beyond that point share one temporary.
std::string TemporaryName(const std::string& name) {
    size_t separator = name.find_last_of("\\/");
    size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
    size_t point = name.find('.', fileStart);
    return name.substr(0, point) + ".ERR";
}

std::string KeyTextOf(const std::string& givenName) {
    std::string key = givenName;
    for (char& c : key)
        if (c == '/') c = '\\';
    // "ab/cdef" becomes "\cdef", its last five characters; a text of five or fewer comes back
    // whole.
    return key.size() < 6 ? key : key.substr(key.size() - 5);
}

long FileSize(const char* name) {
    if (!name) return -1;
    struct stat info;
    // stat follows links, so a link to a regular file gives its target's size; -1 keeps a failure
    // apart from the 0 of an empty file.
    if (::stat(ResolvePath(name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return long(info.st_size);
}

int ReadWholeFile(const char* name, char* target, uint32_t size) {
    if (!name || !target || size == 0 || size > 64000) return 0;
    FileHandle* file = OpenFile(name, kModeRead, 4096);
    if (!file) return 0;
    uint32_t count = ReadFile(file, target, size);
    CloseFile(file);
    // A file shorter than size yields 0, though target may already hold its bytes; a longer one
    // yields 1 with its rest unread.
    return count == size ? 1 : 0;
}

int UniqueName(const char* directory, char* target, size_t targetSize, const char* extension) {
    if (!target || targetSize == 0) return 0;
    target[0] = 0;
    std::string base = directory ? directory : "";
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    std::string suffix = extension ? extension : "";
    // Room for the eight drawn characters and the closing zero: "a:\" without an extension needs 3
    // + 8 + 0 + 1 = 12 bytes.
    if (base.size() + 8 + suffix.size() + 1 > targetSize) return 0;
    std::uniform_int_distribution<int> pick(0, 35);
    for (int attempt = 0; attempt < 10000; ++attempt) {
        std::string name = base;
        for (int i = 0; i < 8; ++i) name += kNameCharacters[pick(generator())];
        name += suffix;
        if (pathExists(name)) continue;
        std::memcpy(target, name.c_str(), name.size() + 1);
        return 1;
    }
    return 0;
}

// target must have room for 512 bytes, as no size is passed in.
int UniqueName(const char* directory, char* target) { return UniqueName(directory, target, 512, nullptr); }

std::string UniqueFileName(const std::string& directory, const std::string& extension) {
    char name[1024];
    return UniqueName(directory.c_str(), name, sizeof name, extension.c_str()) ? std::string(name) : std::string();
}

int CreateLock(const char* name, const char* text) {
    if (!name) return 0;
    std::string lock = ResolvePath(std::string(name) + ".lck");
    int fd;
    // O_EXCL tests for an existing lock and creates it in one step, so two stations asking at once
    // cannot both get it.
    do fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return 0;
    // Opened directly, not through OpenFile: a lock held by another station is the normal
    // case, not an error-log line.
    unsigned length = text ? unsigned(std::strlen(text)) : 0;
    unsigned written = 0;
    while (written < length) {
        // One call may store only part of the text, so the loop goes on from written; 0 means
        // failure and ends it.
        unsigned done = FaultableWrite(fd, text + written, length - written);
        if (done == 0) break;
        written += done;
    }
    // Some file systems report a failed write only at close, so its result counts too; on failure
    // the lock is removed, or it would keep shutting others out.
    int closed = ::close(fd);
    if (written == length && closed == 0) return 1;
    ::unlink(lock.c_str());
    return 0;
}

int RemoveLock(const char* name) {
    if (!name) return 0;
    return ::unlink(ResolvePath(std::string(name) + ".lck").c_str()) == 0 ? 1 : 0;
}

int LockExists(const char* name) { return name && pathExists(std::string(name) + ".lck") ? 1 : 0; }

}  // namespace taskora
