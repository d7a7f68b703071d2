#include "shell/batch_transfer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/message_catalogue.h"
#include "core/native_path.h"
#include "platform/cursor.h"
#include "platform/process.h"
#include "platform/whole_file.h"
#include "shell/environ_names.h"
#include "shell/settings.h"

namespace taskora {

namespace {

constexpr uint32_t kProgramInfoSize = 545;
constexpr uint32_t kProgramNameOffset = 36;
constexpr uint32_t kProgramNameSize = 63;

std::string orEmpty(const char* text) { return text ? text : ""; }

std::string nativeOf(const std::string& latin1Path) { return ResolvePath(latin1Path); }

// The batch and the script hold the transfer's login: their owner alone may read them.
bool writeOwnerOnly(const std::string& latin1Path, const std::string& text) {
    return WriteFileReplacing(nativeOf(latin1Path), text, FileAccess::OwnerOnly) == 1;
}

void removeFile(const std::string& latin1Path) {
    std::error_code ignored;
    std::filesystem::remove(nativeOf(latin1Path), ignored);
}

// The request as the transfer program is to find it: an absolute native path. Empty when a
// transfer client's command reader would split or misread it (blanks, quotes, control
// characters).
std::string scriptPathOf(const char* request) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(nativeOf(request), error);
    if (error) return {};
    std::string text = path.lexically_normal().string();
    for (unsigned char c : text)
        if (c <= ' ' || c == '"' || c == '\'' || c == '\\' || c == 127) return {};
    return text;
}

// The script is read by a program of this system, whose line end is LF alone: a CR left
// before it would become part of the last word of the line (a port, a remote name).
std::string linuxLines(std::string text) {
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in)
        if (!(text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n')) text[out++] = text[in];
    text.resize(out);
    return text;
}

// Whatever the transfer command reports, the request is never lost: it goes only after a
// success, and after a failure it is offered again once its lock is gone.
void transferEnded(int status, const std::string& request, const std::vector<std::string>& made) {
    if (status == 0) {
        removeFile(request);
        RemoveLock(request.c_str());
    } else {
        AppendToLog("Transfer of " + request + " failed (exit status " + std::to_string(status) +
                    "): the request stays for the next poll\r\n");
        RemoveLock(request.c_str());
    }
    for (const std::string& file : made) removeFile(file);
}

}  // namespace

const char* NamePart(const char* path) {
    if (!path) return nullptr;
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') part = p + 1;
    return part;
}

int IsMessageFileName(const char* name) {
    if (!name || std::strlen(name) != 8) return 0;
    for (const char* p = name; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z'))) return 0;
    return 1;
}

std::vector<std::string> CommandArguments(const char* command) {
    std::vector<std::string> words;
    if (!command) return words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char* p = command; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (*p == ' ' || *p == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *p;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

bool MakeProgramInfo(const char* target, const char* batchName) {
    const char* templateName = GetSettingByNumber(kSettingProgramInfoTemplate);
    if (!templateName || !target || !batchName) return false;
    // A longer name would run into the fields after it.
    if (std::strlen(batchName) > kProgramNameSize) return false;
    if (FileSize(templateName) != static_cast<long>(kProgramInfoSize)) return false;
    char bytes[kProgramInfoSize];
    if (!ReadWholeFile(templateName, bytes, kProgramInfoSize)) return false;
    std::memset(bytes + kProgramNameOffset, ' ', kProgramNameSize);
    std::memcpy(bytes + kProgramNameOffset, batchName, std::strlen(batchName));
    FileHandle* file = OpenFile(target, kModeReplace, 1024);
    if (!file) return false;
    WriteFile(file, bytes, kProgramInfoSize);
    return CloseFileChecked(file) == 1;
}

int RunBatchTransfer(const char* base, const char* request) {
    if (!base || !request) return 0;
    HourglassCursor wait;
    if (!IsMessageFileName(NamePart(request))) {
        AppendToLogOnce(std::string("Request not transferred, its name is not a message file's: ") + request + "\r\n");
        return 0;
    }
    const std::string local = scriptPathOf(request);
    if (local.empty()) {
        AppendToLogOnce(std::string("Request not transferred, its path cannot be written into a script: ") + request +
                        "\r\n");
        return 0;
    }
    char pifName[512], batName[512], datName[512];
    if (!UniqueName(base, pifName, sizeof pifName, ".pif") || !UniqueName(base, batName, sizeof batName, ".bat") ||
        !UniqueName(base, datName, sizeof datName, ".dat"))
        return 0;
    const std::string pif = pifName, bat = batName, dat = datName;
    const std::string command = orEmpty(GetSettingByNumber(kSettingTransferCommand));
    const std::string first = orEmpty(GetSettingByNumber(kSettingScriptFirstLine));
    const std::string last = orEmpty(GetSettingByNumber(kSettingScriptLastLine));

    const std::string remote = NamePart(request);  // a message file's name has no extension
    const std::string batchName = NamePart(bat.c_str());
    const std::string scriptName = NamePart(dat.c_str());

    const bool info = MakeProgramInfo(pif.c_str(), batchName.c_str());
    const bool batch = writeOwnerOnly(bat, FormatMessageText(1007, {command, scriptName, request, request}));
    const bool script = writeOwnerOnly(dat, linuxLines(first + "\r\n" + FormatMessageText(1029, {local, remote}) +
                                                       FormatMessageText(1028, {local, remote}) +
                                                       FormatMessageText(1019, {remote}) + last + "\r\n"));
    const std::vector<std::string> made = {pif, bat, dat};
    ProgramStart start;
    start.arguments = CommandArguments(command.c_str());
    start.inputFile = nativeOf(dat);
    int started = 0;
    if (info && batch && script && !start.arguments.empty()) {
        const std::string requestFile = request;
        started = StartProgram(start, [requestFile, made](int status) { transferEnded(status, requestFile, made); });
        if (!started) AppendToLogOnce("The transfer command \"" + command + "\" could not be started\r\n");
    }
    if (started) return 1;
    for (const std::string& file : made) removeFile(file);
    return 0;
}

}  // namespace taskora
