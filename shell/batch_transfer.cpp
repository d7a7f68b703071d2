#include "shell/batch_transfer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/file_layer.h"
#include "core/message_catalogue.h"
#include "platform/cursor.h"
#include "core/error_log.h"
#include "shell/environ_names.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

constexpr uint32_t kProgramInfoSize = 545;
constexpr uint32_t kProgramNameOffset = 36;
constexpr uint32_t kProgramNameSize = 63;

int writeText(const std::string& name, const std::string& text) {
    FileHandle* file = OpenFile(name.c_str(), kModeReplace, 1024);
    if (!file) return 0;
    WriteFile(file, text.data(), static_cast<uint32_t>(text.size()));
    return CloseFileChecked(file);
}

std::string orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

const char* NamePart(const char* path) {
    if (!path) return nullptr;
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == ':') part = p + 1;
    return part;
}

bool MakeProgramInfo(const char* target, const char* batchName) {
    const char* templateName = GetSettingByNumber(kSettingProgramInfoTemplate);
    if (!templateName || !target || !batchName) return false;
    if (FileSize(templateName) != static_cast<long>(kProgramInfoSize)) return false;
    char bytes[kProgramInfoSize];
    if (!ReadWholeFile(templateName, bytes, kProgramInfoSize)) return false;
    std::memset(bytes + kProgramNameOffset, ' ', kProgramNameSize);
    std::memcpy(bytes + kProgramNameOffset, batchName, std::min<size_t>(std::strlen(batchName), kProgramNameSize));
    FileHandle* file = OpenFile(target, kModeReplace, 1024);
    if (!file) return false;
    WriteFile(file, bytes, kProgramInfoSize);
    return CloseFileChecked(file) == 1;
}

int RunBatchTransfer(const char* base, const char* request) {
    if (!base || !request) return 0;
    HourglassCursor wait;
    char pifName[512], batName[512], datName[512];
    if (!UniqueName(base, pifName, sizeof pifName, ".pif") || !UniqueName(base, batName, sizeof batName, ".bat") ||
        !UniqueName(base, datName, sizeof datName, ".dat"))
        return 0;
    const std::string pif = pifName, bat = batName, dat = datName;
    const std::string command = orEmpty(GetSettingByNumber(kSettingTransferCommand));
    const std::string first = orEmpty(GetSettingByNumber(kSettingScriptFirstLine));
    const std::string last = orEmpty(GetSettingByNumber(kSettingScriptLastLine));

    std::string remote = NamePart(request);
    remote = remote.substr(0, remote.find('.'));
    const std::string batchName = NamePart(bat.c_str());
    const std::string scriptName = NamePart(dat.c_str());

    const bool info = MakeProgramInfo(pif.c_str(), batchName.c_str());
    const bool batch = writeText(bat, FormatMessageText(1007, {command, scriptName, request, request})) == 1;
    writeText(dat, first + "\r\n" + FormatMessageText(1029, {request, remote}) +
                       FormatMessageText(1028, {request, remote}) + FormatMessageText(1019, {remote}) + last + "\r\n");
    if (!info || !batch) return 0;
    if (!ShellHooks().startHidden) {
        AppendToLog("No way to start " + pif + " here: the transfer waits\r\n");
        return 0;
    }
    return ShellHooks().startHidden(pif.c_str()) ? 1 : 0;
}

}  // namespace taskora
