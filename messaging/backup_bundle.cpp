#include "messaging/backup_bundle.h"

#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/file_list.h"
#include "core/latin1.h"
#include "core/native_path.h"
#include "core/node.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

namespace taskora {

namespace {

const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const uint32_t kPiece = 2048;
const char kBundleLockReason[] = "varmuuskopio";
BundleFileHook g_fileHook = nullptr;

void put16(std::string& out, uint32_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The file's name without its directory: the part after the last backslash or colon.
const char* baseName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == ':' || *p == '/') name = p + 1;
    return name;
}

std::string joinPath(const char* directory, const std::string& name) {
    std::string path = directory;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + name;
}

// Reserves a free bundle name for this second or the first free one after it: the name is
// locked while the bundle is written, so two bundles of one second never share a name.
std::string reserveBundleName(const char* target) {
    uint64_t time = uint64_t(std::time(nullptr));
    for (int attempt = 0; attempt < 1000; ++attempt, ++time) {
        std::string name = joinPath(target, BundleName(time));
        if (FileSize(name.c_str()) != -1 || LockExists(name.c_str())) continue;
        if (!CreateLock(name.c_str(), kBundleLockReason)) continue;
        if (FileSize(name.c_str()) == -1) return name;
        RemoveLock(name.c_str());
    }
    return {};
}

// Copies exactly size bytes of the file (a file that shrank since its size was read is
// padded with zeros, one that grew is cut), so every later record stays where its header
// says.
void writeRecord(FileHandle* bundle, const char* path, uint32_t size) {
    FileHandle* file = OpenFile(path, kModeRead, kPiece);
    if (!file) return;
    const char* name = baseName(path);
    uint32_t nameLength = uint32_t(std::strlen(name));
    std::string header;
    put16(header, nameLength + 11);
    put16(header, 1);
    put32(header, size);
    put16(header, nameLength + 1);
    header.append(name, nameLength + 1);
    WriteFile(bundle, header.data(), uint32_t(header.size()));

    char piece[kPiece];
    uint32_t left = size;
    while (left > 0) {
        uint32_t want = left < kPiece ? left : kPiece;
        uint32_t got = ReadFile(file, piece, want);
        if (got == 0) break;
        WriteFile(bundle, piece, got);
        left -= got;
    }
    CloseFile(file);
    if (left > 0) {
        std::memset(piece, 0, sizeof piece);
        AppendToLog(L1("varmuuskopio: ") + path + L1(" lyheni kopioitaessa, ") + std::to_string(left) +
                    L1(" tavua täytetty nollilla\r\n"));
        while (left > 0) {
            uint32_t count = left < kPiece ? left : kPiece;
            WriteFile(bundle, piece, count);
            left -= count;
        }
    }
}

}  // namespace

std::string BundleName(uint64_t time) {
    std::string name = "b0000000";
    for (int i = 7; i >= 1; --i) {
        name[size_t(i)] = kDigits[time % 36];
        time /= 36;
    }
    return name;
}

int BundleDirectory(const char* source, const char* target, std::string* bundlePath) {
    if (!source || !*source || !target || !*target) return 0;
    // A source that is not there would leave an empty bundle that looks like a backup.
    struct stat info;
    if (::stat(ResolvePath(source).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 0;
    std::string name = reserveBundleName(target);
    if (name.empty()) return 0;
    // Write-new: should another program make a file of this name meanwhile, it is kept.
    FileHandle* bundle = OpenFile(name.c_str(), kModeWriteNew, 4096);
    if (!bundle) {
        RemoveLock(name.c_str());
        return 0;
    }
    Node* list = ListDirectory(nullptr, source);
    for (Node* entry = list; entry; entry = entry->next) {
        const char* path = EntryPath(entry);
        if (!path || IsTemporaryPath(path)) continue;
        long size = FileSize(path);
        if (size < 0) continue;  // vanished, or its size cannot be read
        if (size > long(UINT32_MAX - 1)) {
            AppendToLog(L1("varmuuskopio: ") + path + L1(" on liian suuri\r\n"));
            continue;
        }
        if (g_fileHook) g_fileHook(path);
        writeRecord(bundle, path, uint32_t(size));
    }
    ReleaseFileList(list);
    int placed = CloseFileChecked(bundle);
    RemoveLock(name.c_str());
    if (placed && bundlePath) *bundlePath = name;
    return placed;
}

void SetBundleFileHook(BundleFileHook hook) { g_fileHook = hook; }

}  // namespace taskora
