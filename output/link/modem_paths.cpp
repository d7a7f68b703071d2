/*
 * Turns path text from a modem peer into native paths held within the working directory, and
 * native paths into the backslashed Latin-1 form used for the peer and the directory lister. An
 * incoming path is first split and screened as text, then joined to the working directory and
 * checked against the file system with links resolved, since text alone cannot show where a link
 * leads. A refusal is an empty string. The checks compare path prefixes, so callers must pass the
 * working directory as canonicalDirectory returns it.
 */
#include "output/link/modem_paths.h"

#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/file_list.h"
#include "core/latin1.h"
#include "core/native_path.h"
#include "core/node.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

namespace taskora {

namespace {

// The components of a peer's path below the working directory; false when the path must
// be refused outright.
bool splitPeerPath(std::string_view path, std::vector<std::string>* parts) {
    // With the drive cut off, "C:\viesti\abc" continues as "\viesti\abc", whose leading backslash
    // yields only an empty first part that the loop drops.
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        path.remove_prefix(2);
    // Tested after the drive is cut, so "C:/etc/x" is refused just as "/etc/x" is.
    if (!path.empty() && path.front() == '/') return false;
    // No DOS name holds a control character; on this side one would only make a file the
    // user cannot name.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 32) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts->push_back(ToUtf8(part));
        start = end + 1;
    }
    return true;
}

std::string realPathOf(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return {};
    return resolved;
}

// The character after the root must be a slash: with root "/w", "/w/abc" is inside but "/work/abc"
// is not, though it begins with the same text. An empty path, which realPathOf gives on failure,
// counts as outside.
bool isInside(const std::string& root, const std::string& path) {
    if (path.empty()) return false;
    if (root == "/" || path == root) return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

bool isSymbolicLink(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A lock hides the file it guards from every reader of the directory, and a temporary is
// a file still being written: neither may come from a peer.
bool isLockOrTemporaryName(const std::string& name) {
    for (const char* suffix : {".lck", ".err"}) {
        if (name.size() < 4) continue;
        bool same = true;
        for (size_t i = 0; i < 4; ++i)
            if (std::tolower(static_cast<unsigned char>(name[name.size() - 4 + i])) != suffix[i]) same = false;
        if (same) return true;
    }
    return false;
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string joinedPath(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& part : parts) {
        if (path.empty() || path.back() != '/') path += '/';
        path += part;
    }
    return path;
}

std::string backslashed(std::string latin1) {
    for (char& c : latin1)
        if (c == '/') c = '\\';
    return latin1;
}

}  // namespace

std::string canonicalDirectory(const std::string& nativeDirectory) {
    std::string real = realPathOf(nativeDirectory);
    return real.empty() ? nativeDirectory : real;
}

std::string confinedFilePath(const std::string& workDirectory, std::string_view peerPath) {
    if (peerPath.empty() || peerPath.size() > kModemFileNameMax) return {};
    std::vector<std::string> parts;
    if (!splitPeerPath(peerPath, &parts) || parts.empty() || isLockOrTemporaryName(parts.back())) return {};
    std::string path = ResolveNativePath(joinedPath(workDirectory, parts));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // The file may not exist yet, and realpath would then fail, so only its parent is resolved;
    // the parent itself must exist. A slash at index 0 means the parent is "/", for which substr
    // would give an empty string.
    std::string parent = realPathOf(slash == 0 ? "/" : path.substr(0, slash));
    if (!isInside(workDirectory, parent)) return {};
    // The file and its temporary are opened for writing, which would follow a link.
    if (isSymbolicLink(path) || isDirectory(path) || isSymbolicLink(TemporaryName(path))) return {};
    return parent + path.substr(slash);
}

// Unlike a file to be written, the directory must exist already, so the whole path is resolved and
// a link that leads inside is accepted. An empty path or "\" has no parts and gives the working
// directory itself.
std::string confinedDirectoryPath(const std::string& workDirectory, std::string_view peerPath) {
    std::vector<std::string> parts;
    if (!splitPeerPath(peerPath, &parts)) return {};
    std::string real = realPathOf(ResolveNativePath(joinedPath(workDirectory, parts)));
    if (!isInside(workDirectory, real) || !isDirectory(real)) return {};
    return real;
}

std::string peerPathOf(const std::string& workDirectory, const std::string& nativePath) {
    std::string path = nativePath;
    // Skips the root and its slash: "/w/viesti/abc" under "/w" continues from index 3 as
    // "viesti/abc". The working directory itself keeps its whole path.
    if (isInside(workDirectory, path) && path.size() > workDirectory.size() && workDirectory != "/")
        path = path.substr(workDirectory.size() + 1);
    std::string latin = backslashed(LatinPath(path));
    if (latin.size() >= 2 && latin[1] == ':') latin.erase(0, 2);
    if (!latin.empty() && latin.back() == '.') latin.pop_back();
    return latin;
}

std::string listerPathOf(const std::string& nativePath) { return backslashed(LatinPath(nativePath)); }

std::vector<std::string> listRegularFiles(const std::string& nativeDirectory, bool dropLocked) {
    Node* list = ListDirectory(nullptr, listerPathOf(nativeDirectory).c_str());
    if (dropLocked) list = DropLockedFiles(list);
    std::vector<std::string> files;
    for (Node* entry = list; entry; entry = entry->next)
        if (const char* path = EntryPath(entry)) files.push_back(NativePath(path));
    // Released only after the loop, which still walks the entries; the strings in files are copies
    // of their own.
    ReleaseFileList(list);
    return files;
}

void logRefusedPath(const char* request, std::string_view peerPath) {
    AppendToLog(std::string("Modem link: refused ") + request + " " + std::string(peerPath) + "\r\n");
}

}  // namespace taskora
