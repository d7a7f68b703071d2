#include "core/file_list.h"

#include "core/definition_reader.h"
#include "core/latin1.h"
#include "core/memory_manager.h"
#include "core/native_path.h"
#include "core/node.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace taskora {

namespace {

// Without regard to letter case: a directory copied from Windows, or written by another
// station's program, may spell the ending ".Lck" or ".err", and such a file is still a lock or
// a temporary that no reader may take.
bool endsWithFolded(std::string_view text, std::string_view suffix) {
    if (text.size() <= suffix.size()) return false;
    const std::string_view end = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(end[i])) != suffix[i]) return false;
    return true;
}

bool isLock(std::string_view path) { return endsWithFolded(path, ".lck"); }

FileListEntry* makeEntry(const std::string& path) {
    auto* entry = static_cast<FileListEntry*>(CreateNode(kTypeFileListEntry, kTagFileListEntry));
    if (!entry) return nullptr;
    entry->path = DuplicateString(path.c_str(), kTagFileListEntry);
    if (!entry->path) return static_cast<FileListEntry*>(ReleaseChain(entry));
    return entry;
}

// The directory as the listing names it: trailing backslashes removed.
std::string listedDirectory(const char* directory) {
    std::string text = directory;
    while (text.size() > 1 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
    return text;
}

}  // namespace

Node* ListDirectory(Node* list, const char* directory) {
    if (!directory || !*directory) return list;
    std::string listed = listedDirectory(directory);
    std::string native = ResolvePath(listed);
    DIR* dir = ::opendir(native.empty() ? "." : native.c_str());
    if (!dir) return list;
    Node* tail = list;
    while (tail && tail->next) tail = tail->next;
    std::string prefix = listed;
    if (prefix.back() != '\\') prefix += '\\';
    int dirFd = ::dirfd(dir);
    while (dirent* found = ::readdir(dir)) {
        if (found->d_name[0] == '.') continue;
        if (std::strchr(found->d_name, '\\')) continue;  // would read back as a path
        // The listing's own type spares a lookup per file, a round trip on a network share.
        if (found->d_type != DT_REG) {
            struct stat info;
            if (found->d_type != DT_UNKNOWN && found->d_type != DT_LNK) continue;
            if (::fstatat(dirFd, found->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
        }
        std::string name = LatinPath(found->d_name);
        if (ToUtf8(name) != found->d_name) continue;  // beyond Latin-1: no path can name it
        FileListEntry* entry = makeEntry(prefix + name);
        if (!entry) break;
        if (tail) tail->next = entry;
        else list = entry;
        tail = entry;
    }
    ::closedir(dir);
    return list;
}

Node* DropLockedFiles(Node* list) {
    // The files the locks stand for, by path, so that a directory of thousands costs no
    // more per file than one of ten.
    std::unordered_map<std::string_view, int> locked;
    for (Node* node = list; node; node = node->next)
        if (const char* path = EntryPath(node); path && isLock(path))
            locked.emplace(std::string_view(path, std::strlen(path) - 4), 0);
    Node* head = nullptr;
    Node* tail = nullptr;
    Node* dropped = nullptr;
    for (Node* node = list; node;) {
        Node* next = node->next;
        node->next = nullptr;
        const char* path = EntryPath(node);
        bool drop = path && (isLock(path) || IsTemporaryPath(path) || locked.count(path));
        if (drop) {
            node->next = dropped;
            dropped = node;
        } else {
            if (tail) tail->next = node;
            else head = node;
            tail = node;
        }
        node = next;
    }
    ReleaseChain(dropped);  // after the walk: the index points into their paths
    return head;
}

int IsTemporaryPath(const char* path) { return path && endsWithFolded(path, ".err") ? 1 : 0; }

Node* ListReadableFiles(const char* directory) { return DropLockedFiles(ListDirectory(nullptr, directory)); }

const char* EntryPath(const Node* entry) {
    const FileListEntry* file = NodeAs<FileListEntry>(const_cast<Node*>(entry));
    return file ? file->path : nullptr;
}

Node* ReleaseFileList(Node* list) { return ReleaseChain(list); }

int LoadDirectory(const char* directory, int scrambled) {
    Node* list = ListReadableFiles(directory);
    int read = 0;
    for (Node* node = list; node; node = node->next)
        if (const char* path = EntryPath(node)) read += LoadDefinitionFile(path, scrambled == 1 ? 1 : 0, 0) == 1;
    ReleaseFileList(list);
    return read;
}

}  // namespace taskora
