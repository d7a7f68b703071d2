/*
 * Keeps one native path as the switch for logging: while it is empty, every append returns at
 * once. Starting or choosing a log clears the path, creates the file if needed and stores the path
 * only on success. Each append opens that file, writes and closes it, so no handle is held between
 * calls.
 */
#include "core/error_log.h"

#include "core/file_layer.h"
#include "core/message_catalogue.h"
#include "core/native_path.h"
#include "core/text_helpers.h"

#include <unistd.h>

#include <cstring>
#include <set>

namespace taskora {

namespace {

std::string& logPath() {
    static std::string path;
    return path;
}

// Kept absolute, so that the log stays the same file when the working directory changes.
std::string absolute(const std::string& native) {
    if (native.empty() || native.front() == '/') return native;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return native;
    return std::string(cwd) + "/" + native;
}

int createEmpty(const std::string& native) {
    FileHandle* file = OpenNativeFile(native, kModeWrite, 1024);
    // A failed open needs no test here, as closing a null handle yields 0.
    return CloseFileChecked(file);
}

}  // namespace

int StartErrorLog(const char* directory) {
    // Cleared first, so that a failed open finds no log to report to and a failed start leaves
    // logging off.
    logPath().clear();
    std::string name = UniqueFileName(directory ? directory : "", ".txt");
    if (name.empty()) return 0;
    std::string native = absolute(ResolvePath(name));
    if (!createEmpty(native)) return 0;
    logPath() = native;
    return 1;
}

int UseErrorLog(const std::string& nativePath) {
    logPath().clear();
    if (nativePath.empty()) return 1;
    std::string native = absolute(ResolveNativePath(nativePath));
    // Only a missing file is created: the write mode would empty an existing log, and the append
    // mode cannot create one later.
    if (::access(native.c_str(), F_OK) != 0 && !createEmpty(native)) return 0;
    logPath() = native;
    return 1;
}

const std::string& ErrorLogPath() { return logPath(); }

void AppendToLog(const char* text) {
    static bool appending = false;
    // A log that cannot be opened would report itself through this very function.
    if (!text || appending || logPath().empty()) return;
    uint32_t length = TextLength(text);  // 0 also for a text longer than a text may be
    if (length == 0) return;
    appending = true;
    FileHandle* file = OpenNativeFile(logPath(), kModeAppend, 1024);
    if (file) {
        WriteFile(file, text, length);
        CloseFile(file);
    }
    appending = false;
}

void AppendToLog(const std::string& text) { AppendToLog(text.c_str()); }

void AppendToLogOnce(const std::string& text) {
    static std::set<std::string> logged;
    // A text is remembered even while there is no log, so it is not written later either.
    if (logged.insert(text).second) AppendToLog(text);
}

void AppendMessageToLog(int number) {
    std::string text = MessageFormat(number);
    if (!EndsInLineEnd(text)) text += "\r\n";
    AppendToLog(text);
}

}  // namespace taskora
