#include "core/file_layer.h"

#include "core/error_log.h"
#include "core/file_layer_fault.h"
#include "core/memory_manager.h"
#include "core/native_path.h"
#include "core/scrambler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace taskora {

namespace {

int plainMode(int mode) { return mode > 7 ? mode - 7 : mode; }
bool isReadMode(int mode) { return plainMode(mode) == 2 || plainMode(mode) == 3; }
bool isLineMode(int mode) { return plainMode(mode) == 3; }
bool usesTemporary(int mode) { return plainMode(mode) == 4 || plainMode(mode) == 6; }

int openFlags(int mode) {
    switch (plainMode(mode)) {
    case 1: return O_WRONLY | O_APPEND;
    case 2:
    case 3: return O_RDONLY;
    case 5: return O_WRONLY | O_CREAT | O_EXCL;
    default: return O_WRONLY | O_CREAT | O_TRUNC;
    }
}

}  // namespace

// The fault hook makes a write store half of its bytes and report that, as a full disk does.
unsigned FaultableWrite(int fd, const char* data, unsigned count) {
    if (FileFaultFires(kFaultWrite)) {
        unsigned half = count / 2;
        ssize_t done = half ? ::write(fd, data, half) : 0;
        return done > 0 ? unsigned(done) : 0;
    }
    for (;;) {
        ssize_t done = ::write(fd, data, count);
        if (done >= 0) return unsigned(done);
        if (errno != EINTR) return 0;
    }
}

namespace {

uint32_t writeOnce(int fd, const char* data, uint32_t count) { return FaultableWrite(fd, data, count); }

int syncFile(int fd) {
    if (FileFaultFires(kFaultSync)) return 0;
    return ::fsync(fd) == 0 ? 1 : 0;
}

int closeFile(int fd) {
    bool fault = FileFaultFires(kFaultClose);
    int closed = ::close(fd);
    return (closed == 0 && !fault) ? 1 : 0;
}

// Makes a rename durable: the directory entry is on disk once this returns.
void syncDirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int renameReplacing(const std::string& from, const std::string& to) {
    if (FileFaultFires(kFaultRename)) return 0;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

// Puts from in place as to only when no file of that name exists, atomically: a peer that
// creates the name meanwhile is never overwritten.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (FileFaultFires(kFaultRename)) return 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return 0;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 1;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return 0;
    // A file system without hard links (a FAT stick): the best left is to look first.
    struct stat info;
    if (::lstat(to.c_str(), &info) == 0) return 0;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

// 0 for a regular file, else the errno that says why it is none.
int notRegularFile(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0) return errno;
    return S_ISREG(info.st_mode) ? 0 : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

FileHandle* releaseHandle(FileHandle* handle) {
    if (!handle) return nullptr;
    Release(handle->buffer);
    Release(handle->openedName);
    Release(handle->targetName);
    Release(handle->givenName);
    Release(handle->KeyText);
    Release(handle);
    return nullptr;
}

FileHandle* openHandle(const std::string& opened, const std::string& target, const std::string& given,
                       const std::string& logName, int mode, uint32_t bufferSize) {
    if (mode < 1 || mode > 14) return nullptr;
    auto* handle = static_cast<FileHandle*>(Allocate(sizeof(FileHandle), kTagFileHandle));
    if (!handle) return nullptr;
    std::memset(handle, 0, sizeof *handle);
    handle->ok = 1;
    handle->scrambled = mode >= 8 ? 1 : 0;
    handle->mode = mode;
    handle->permission = 0666;
    handle->systemHandle = -1;
    handle->bufferSize = bufferSize;
    // The buffer and names are taken before the file is opened, so that running out of
    // memory never leaves a created (create-only) file behind.
    handle->buffer = static_cast<char*>(Allocate(bufferSize, kTagFileBuffer));
    handle->openedName = DuplicateString(opened.c_str(), kTagFileName);
    handle->targetName = DuplicateString(target.c_str(), kTagFileName);
    handle->givenName = DuplicateString(given.c_str(), kTagFileName);
    handle->KeyText = DuplicateString(KeyTextOf(given).c_str(), kTagFileName);
    if (!handle->buffer || !handle->openedName || !handle->targetName || !handle->givenName || !handle->KeyText) {
        // Callers say why an open failed by errno: a name beyond any block is too long.
        const bool tooLong = std::max({opened.size(), target.size(), given.size()}) >= kMaxAllocation;
        errno = tooLong ? ENAMETOOLONG : ENOMEM;
        return releaseHandle(handle);
    }
    // A reader opens without blocking (a FIFO would wait for a writer for ever; on a
    // regular file the flag changes nothing) and reads regular files only.
    const int flags = openFlags(mode) | O_CLOEXEC | (isReadMode(mode) ? O_NONBLOCK | O_NOCTTY : 0);
    int fd;
    do fd = ::open(opened.c_str(), flags, handle->permission);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 && isReadMode(mode)) {
        if (int error = notRegularFile(fd)) {
            ::close(fd);
            fd = -1;
            errno = error;
        }
    }
    if (fd < 0) {
        const int error = errno;  // kept for the caller's message, past the log's own calls
        AppendToLog("You can't open file " + logName + "\r\n");
        releaseHandle(handle);
        errno = error;
        return nullptr;
    }
    handle->systemHandle = fd;
    handle->writeCursor = handle->buffer;
    handle->bufferEnd = handle->buffer + bufferSize;
    // Appending continues at the end, and the scrambled append mode keys its bytes by
    // their real offset, so the position starts there.
    if (plainMode(mode) == 1) {
        struct stat info;
        if (::fstat(fd, &info) == 0) handle->position = uint32_t(info.st_size);
    }
    return handle;
}

void flush(FileHandle* handle) {
    uint32_t count = uint32_t(handle->writeCursor - handle->buffer);
    handle->writeCursor = handle->buffer;
    // After a failed write the file is incomplete anyway; writing on would only hide the gap.
    if (count == 0 || !handle->ok) return;
    if (handle->scrambled) Scrambler(handle->buffer, count, handle->position, handle->KeyText);
    uint32_t written = writeOnce(handle->systemHandle, handle->buffer, count);
    if (written < count) written += writeOnce(handle->systemHandle, handle->buffer + written, count - written);
    if (written < count) handle->ok = 0;
    handle->position += written;
}

void putBytes(FileHandle* handle, const char* data, uint32_t count) {
    while (count >= uint32_t(handle->bufferEnd - handle->writeCursor)) {
        uint32_t room = uint32_t(handle->bufferEnd - handle->writeCursor);
        std::memcpy(handle->writeCursor, data, room);
        handle->writeCursor += room;
        flush(handle);
        data += room;
        count -= room;
    }
    std::memcpy(handle->writeCursor, data, count);
    handle->writeCursor += count;
}

uint32_t fill(FileHandle* handle) {
    ssize_t count;
    do count = ::read(handle->systemHandle, handle->buffer, handle->bufferSize);
    while (count < 0 && errno == EINTR);
    if (count < 0) count = 0;  // a read error is the end of the data
    if (handle->scrambled) Scrambler(handle->buffer, uint32_t(count), handle->position, handle->KeyText);
    handle->position += uint32_t(count);
    handle->readCursor = handle->buffer;
    handle->readEnd = handle->buffer + count;
    return uint32_t(count);
}

bool available(FileHandle* handle) {
    if (handle->readCursor && handle->readCursor < handle->readEnd) return true;
    return fill(handle) > 0;
}

uint32_t readBlock(FileHandle* handle, char* target, uint32_t count) {
    uint32_t placed = 0;
    while (placed < count && available(handle)) {
        uint32_t take = std::min(count - placed, uint32_t(handle->readEnd - handle->readCursor));
        std::memcpy(target + placed, handle->readCursor, take);
        handle->readCursor += take;
        placed += take;
    }
    return placed;
}

uint32_t readLine(FileHandle* handle, char* target, uint32_t room) {
    if (room < 2) return 0;
    uint32_t placed = 0;
    bool any = false;
    while (available(handle)) {
        char c = *handle->readCursor;
        if (c == '\r' || c == '\n') {
            ++handle->readCursor;
            any = true;
            // CR LF (or LF CR) is one line end; a second like character is an empty line.
            char pair = c == '\r' ? '\n' : '\r';
            if (available(handle) && *handle->readCursor == pair) ++handle->readCursor;
            break;
        }
        if (placed == room - 1) break;
        target[placed++] = c;
        ++handle->readCursor;
        any = true;
    }
    target[placed] = 0;
    return any ? placed + 1 : 0;
}

}  // namespace

FileHandle* OpenFile(const char* name, int mode, uint32_t bufferSize) {
    if (!name) return nullptr;
    std::string given = name;
    std::string target = ResolvePath(given);
    std::string logName = usesTemporary(mode) ? TemporaryName(given) : given;
    if (usesTemporary(mode) && ResolvePath(logName) == target) logName = given + ".ERR";
    std::string opened = usesTemporary(mode) ? ResolvePath(logName) : target;
    return openHandle(opened, target, given, logName, mode, bufferSize);
}

// A file named like its own temporary ("abc.ERR") would be emptied by opening the
// temporary; it gets one more ".ERR" instead.
std::string NativeTemporaryPath(const std::string& nativePath) {
    std::string temporary = TemporaryName(nativePath);
    return temporary == nativePath ? nativePath + ".ERR" : temporary;
}

FileHandle* OpenNativeFile(const std::string& nativePath, int mode, uint32_t bufferSize, const char* keyName) {
    // Used as it stands: "OUT.JOB" must never write over "out.job".
    const std::string& target = nativePath;
    std::string opened = usesTemporary(mode) ? NativeTemporaryPath(nativePath) : target;
    std::string given = keyName ? std::string(keyName) : LatinPath(nativePath);
    return openHandle(opened, target, given, LatinPath(opened), mode, bufferSize);
}

uint32_t ReadFile(FileHandle* handle, char* target, uint32_t count) {
    if (!handle || !target) return 0;
    if (count > 0) target[0] = 0;
    if (!isReadMode(handle->mode)) return 0;
    return isLineMode(handle->mode) ? readLine(handle, target, count) : readBlock(handle, target, count);
}

void WriteFile(FileHandle* handle, const void* data, uint32_t count) {
    if (!handle || !data || isReadMode(handle->mode)) return;
    const char* bytes = static_cast<const char*>(data);
    if (plainMode(handle->mode) != 1) {
        putBytes(handle, bytes, count);
        return;
    }
    // Append mode is the text mode: each LF goes to the file as CR LF.
    uint32_t start = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes[i] != '\n') continue;
        putBytes(handle, bytes + start, i - start);
        putBytes(handle, "\r\n", 2);
        start = i + 1;
    }
    putBytes(handle, bytes + start, count - start);
}

void WriteText(FileHandle* handle, const char* text) {
    if (text) WriteFile(handle, text, uint32_t(std::strlen(text)));
}

int FileOk(const FileHandle* handle) { return handle && handle->ok ? 1 : 0; }

int CloseFileChecked(FileHandle* handle) {
    if (!handle) return 0;
    int result = 1;
    if (isReadMode(handle->mode)) {
        ::close(handle->systemHandle);
    } else {
        flush(handle);
        if (usesTemporary(handle->mode) && handle->ok && !syncFile(handle->systemHandle)) handle->ok = 0;
        if (!closeFile(handle->systemHandle)) handle->ok = 0;
        result = handle->ok;
        if (usesTemporary(handle->mode) && handle->ok) {
            std::string from = handle->openedName, to = handle->targetName;
            int placed = plainMode(handle->mode) == 4 ? renameNoReplace(from, to) : renameReplacing(from, to);
            if (placed) syncDirectoryOf(to);
            result = placed;
        }
    }
    releaseHandle(handle);
    return result;
}

FileHandle* CloseFile(FileHandle* handle) {
    (void)CloseFileChecked(handle);  // callers that need the outcome call CloseFileChecked
    return nullptr;
}

long OpenFileSize(const FileHandle* handle) {
    struct stat info;
    if (!handle || ::fstat(handle->systemHandle, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return long(info.st_size);
}

int SeekFile(FileHandle* handle, uint32_t position) {
    if (!handle || !isReadMode(handle->mode)) return 0;
    handle->readCursor = nullptr;
    handle->readEnd = nullptr;
    handle->position = position;
    return ::lseek(handle->systemHandle, off_t(position), SEEK_SET) == off_t(position) ? 1 : 0;
}

}  // namespace taskora
