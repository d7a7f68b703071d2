// The buffered file layer every file of the program goes through: fourteen open modes
// (plain and scrambled read, append, create, create-new, and write-to-a-temporary that is
// put in place on close), unique names, lock files.
//
// Names given here are Latin-1 paths as definition files write them (backslashes, drive
// letters); they are mapped to native paths by core/native_path.h, and an existing file
// whose name differs only in letter case is found. Handles and buffers come from the
// sub-allocator.
//
// Writing through a temporary: modes 4, 6, 11 and 13 write to the given name's file name
// (its last component) cut at its first point, with ".ERR" appended, beside the given
// file: "data\abc.txt" is written as "data\abc.ERR", "environ" as "environ.ERR". On a
// clean close the temporary is flushed to disk and takes the given name by one rename;
// after a failed write the given file is left untouched and the temporary stays behind.
// A given file named like its own temporary ("abc.ERR") is written as "abc.ERR.ERR".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace taskora {

// Modes 8-14 are modes 1-7 with the scrambled flag set. OpenFile takes the plain number
// too (OpenFile(name, 6, 4096)).
enum OpenMode : int {
    kModeAppend = 1,          // write at the end of an existing file; LF stored as CR LF
    kModeRead = 2,            // read, binary
    kModeReadLines = 3,       // read line by line, binary
    kModeWriteNew = 4,        // temporary, put in place only when no file of the name exists
    kModeCreateOnly = 5,      // create; the open fails when the file exists
    kModeReplace = 6,         // temporary, put in place over the given file
    kModeWrite = 7,           // create or empty the given file itself
    kModeScrambledAppend = 8,
    kModeScrambledRead = 9,
    kModeScrambledReadLines = 10,
    kModeScrambledWriteNew = 11,
    kModeScrambledCreateOnly = 12,
    kModeScrambledReplace = 13,
    kModeScrambledWrite = 14,
};

// Allocation tags of the file layer.
enum FileTag : uint16_t { kTagFileHandle = 1601, kTagFileBuffer = 1602, kTagFileName = 1603 };

// One open file, made by OpenFile and released by CloseFile. Callers only pass it on.
struct FileHandle {
    int16_t ok;             // 1 until a write fails twice; a handle closed with 0 is not put in place
    int16_t scrambled;      // 1 for modes 8-14
    uint32_t bufferSize;
    char* buffer;
    char* writeCursor;      // next free byte of the buffer
    char* bufferEnd;
    char* readCursor;       // null until the first fill, and again after SeekFile
    char* readEnd;          // end of valid data
    char* openedName;       // native name actually opened (the temporary for modes 4, 6, 11, 13)
    char* targetName;       // native name the temporary is put in place as
    char* givenName;        // the Latin-1 name the caller gave
    char* KeyText;          // the last five characters of the given name (all when shorter than six)
    int systemHandle;
    int mode;               // the OpenMode
    int permission;         // 0666, less the user's umask
    uint32_t position;      // file offset of the next buffer fill or flush
};

// Opens a file; null for a null name, a mode outside 1-14, a failed open (logged to the
// error log as "You can't open file " + name) or a failed allocation. Buffer sizes in use:
// 1,024, 2,048 and 4,096 bytes. The read modes open regular files only, and never wait:
// a FIFO, a device or a directory is a failed open.
[[nodiscard]] FileHandle* OpenFile(const char* name, int mode, uint32_t bufferSize);

// The same for a path that is already native (a command line argument, a file chosen in a
// dialog, a path the program has resolved itself): used exactly as it stands, with no
// mapping and no search by letter case; the temporary is the path's own TemporaryName
// beside it. keyName is the Latin-1 name whose KeyText keys the scrambled modes; null
// keys by the path itself.
[[nodiscard]] FileHandle* OpenNativeFile(const std::string& nativePath, int mode, uint32_t bufferSize,
                                         const char* keyName = nullptr);

// Block modes (2, 9): copies up to count bytes into target and yields how many. Line modes
// (3, 10): copies the next line (without its CR, LF or CR LF end) as a terminated text of
// at most count - 1 characters and yields the characters placed plus one for the
// terminating zero, so an empty line yields 1 and the end of the file 0; a longer line
// comes in pieces. 0 on a null handle or target or in a write mode. target[0] is set to 0
// first.
[[nodiscard]] uint32_t ReadFile(FileHandle* handle, char* target, uint32_t count);

// Buffered write; nothing happens in a read mode or with null data. A short write is
// retried once; a second short write (or a failed write) marks the handle failed.
void WriteFile(FileHandle* handle, const void* data, uint32_t count);
// Writes a terminated text (nothing for null).
void WriteText(FileHandle* handle, const char* text);

// Flushes, closes, puts a temporary in place as the mode says, releases everything.
// Always yields null; a null handle does nothing.
FileHandle* CloseFile(FileHandle* handle);

// As CloseFile, and tells whether the file is complete where the caller wanted it: 1 when
// every write, the flush to disk, the close and (for modes 4, 6, 11, 13) the rename
// succeeded; 0 otherwise (also for a null handle). Read modes yield 1 on a clean close.
// Mode 4 and 11 yield 0 when a file of the given name existed (the temporary then stays).
[[nodiscard]] int CloseFileChecked(FileHandle* handle);

// 1 while no write of the handle has failed.
int FileOk(const FileHandle* handle);

// Read modes only: drops the buffered data so that the next read starts at the given file
// offset. Yields 1, or 0 for a null handle or a write mode.
int SeekFile(FileHandle* handle, uint32_t position);

// Size in bytes of a regular file, or -1 when the name does not exist or is no regular file.
long FileSize(const char* name);
// The size of the file a handle has open (as it is now), or -1 for a null handle or when
// it is no regular file. Readers size the file they read, not a name that may have changed.
long OpenFileSize(const FileHandle* handle);

// 1 when exactly size bytes (1 to 64,000) were read from the start of the file into
// target, else 0. A size above 64,000 is refused without opening the file.
[[nodiscard]] int ReadWholeFile(const char* name, char* target, uint32_t size);
// Reads the whole file, of any size, in mode (2 plain, 9 scrambled) into text. Yields 1 when
// every byte of the file was read, 0 when it could not be opened or read short (also when
// what stands at the name is not a regular file), -1 when nothing is there.
[[nodiscard]] int ReadWholeText(const char* name, int mode, std::string& text);

// Fills target (a Latin-1 path) with directory, a backslash (unless the directory is
// empty or ends in one) and eight characters drawn from "0123456789abcdefghijklmnopqrstuvwxyz",
// then extension when given (".txt"), drawing until no file of that name exists. Yields 1,
// or 0 when the result does not fit targetSize or no free name was found.
[[nodiscard]] int UniqueName(const char* directory, char* target, size_t targetSize, const char* extension = nullptr);
// The same into a 512-byte target.
[[nodiscard]] int UniqueName(const char* directory, char* target);
// The same as a text; empty when no name was made.
std::string UniqueFileName(const std::string& directory, const std::string& extension = "");

// Takes the lock of name: creates name + ".lck" exclusively, holding exactly text. Yields 1
// when the lock did not exist and was written completely, else 0 (a partly written lock is
// deleted).
[[nodiscard]] int CreateLock(const char* name, const char* text);
// Deletes name + ".lck". Yields 1 when it was deleted, else 0.
int RemoveLock(const char* name);
// 1 when name + ".lck" exists.
int LockExists(const char* name);

// The temporary name modes 4, 6, 11 and 13 write to, as a Latin-1 path.
std::string TemporaryName(const std::string& name);
// The native file OpenNativeFile writes a native path's temporary to (its TemporaryName,
// or the path with ".ERR" appended when that would be the path itself).
std::string NativeTemporaryPath(const std::string& nativePath);

// The KeyText of a given name (backslashes and slashes key alike, as '\').
std::string KeyTextOf(const std::string& givenName);

}  // namespace taskora
