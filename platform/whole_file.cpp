#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace taskora {
namespace {

// The permission bits the written file is given once written; -1: those it was made with
// (0666 less the umask).
int modeFor(const std::string& path, FileAccess access) {
    if (access == FileAccess::OwnerOnly) return S_IRUSR | S_IWUSR;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return static_cast<int>(st.st_mode & 0777);
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

int ReadFileBytes(const std::string& path, std::string& out) {
    out.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    // A directory opens as a stream that reads nothing; it is not an empty file.
    if (!S_ISREG(st.st_mode)) return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        out.clear();
        return -1;
    }
    return 1;
}

int WriteFileReplacing(const std::string& path, std::string_view bytes, FileAccess access) {
    return WriteFileReplacing(path, bytes, ".tmp", access);
}

int WriteFileReplacing(const std::string& path, std::string_view bytes, const std::string& besideSuffix,
                       FileAccess access) {
    if (path.empty()) return 0;
    const std::string beside = path + besideSuffix;
    const int mode = modeFor(path, access);
    // A file left beside by an earlier run, or a link put there, is not written through:
    // the new file is made afresh, private until it has its mode.
    ::unlink(beside.c_str());
    int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode < 0 ? 0666 : S_IRUSR | S_IWUSR);
    if (fd < 0) return 0;
    // A full disk may only show at the flush or the close.
    bool written = writeAll(fd, bytes) && (mode < 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0) &&
                   ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(beside.c_str(), path.c_str()) != 0) {
        ::unlink(beside.c_str());
        return 0;
    }
    return 1;
}

}  // namespace taskora
