/*
 * Turns Latin-1 DOS-style paths into native ones in two steps: a rewrite of the text alone, then a
 * walk along the result that asks the disk how each component is spelled. ResolvePath chains the
 * two, and the second also serves paths that are already native. Letter case is compared in
 * Latin-1, one byte per letter, so directory entries are converted back from UTF-8 before they are
 * compared. The only state kept between calls is the floppy directory, which the rewrite reads
 * each time a path names drive A.
 */
#include "core/native_path.h"

#include "core/latin1.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace taskora {

namespace {

const char* const kDefaultFloppy = "/media/floppy";

std::string& floppyDirectory() {
    static std::string directory = kDefaultFloppy;
    return directory;
}

// Adding 32 gives the small letter in both ranges, so 0xC4 (Ä) becomes 0xE4 (ä).
unsigned char foldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // Latin-1 capitals À-Þ, except the multiplication sign, have their small letter 32 up.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

bool exists(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as an
    // exact match.
    return ::lstat(path.c_str(), &info) == 0;
}

// The Latin-1 form of a native name, when the name is UTF-8 of Latin-1 characters only.
// Any other name (a character beyond Latin-1, malformed bytes) has no such form: folded to
// '?' it would match unrelated names.
bool latinForm(const std::string& native, std::string& latin) {
    latin = ToLatin1(native);
    // A character that was replaced by '?' does not survive the way back, so the comparison
    // exposes it.
    return ToUtf8(latin) == native;
}

// The entry of directory that matches name without regard to case, or empty. Several
// matches (possible on Linux) resolve to the first in byte order, so the choice is stable.
std::string findIgnoringCase(const std::string& directory, const std::string& name) {
    std::string wanted, candidateLatin;
    if (!latinForm(name, wanted)) return {};
    // An empty directory is the start of a relative path, hence the working directory.
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return {};
    std::vector<std::string> matches;
    while (dirent* entry = ::readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (latinForm(candidate, candidateLatin) && SameNameIgnoringCase(candidateLatin, wanted))
            matches.push_back(candidate);
    }
    ::closedir(dir);
    if (matches.empty()) return {};
    return *std::min_element(matches.begin(), matches.end());
}

std::string joined(const std::string& base, const std::string& name) {
    // An empty base must add no slash, or a relative path would become absolute.
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

}  // namespace

void SetFloppyDirectory(std::string_view nativeDirectory) {
    floppyDirectory() = nativeDirectory.empty() ? std::string(kDefaultFloppy) : std::string(nativeDirectory);
}

const std::string& FloppyDirectory() { return floppyDirectory(); }

std::string NativePath(std::string_view latin1Path) {
    std::string base;
    std::string_view rest = latin1Path;
    bool hasDrive = rest.size() >= 2 && rest[1] == ':' &&
                    ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'));
    if (hasDrive) {
        base = (rest[0] == 'A' || rest[0] == 'a') ? floppyDirectory() : std::string("/");
        rest.remove_prefix(2);
        while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
    }
    std::string tail(rest);
    std::replace(tail.begin(), tail.end(), '\\', '/');
    tail = ToUtf8(tail);
    // Without a drive a leading backslash survives as a slash, so "\data" gives the absolute
    // "/data".
    if (!hasDrive) return tail;
    if (tail.empty()) return base;
    return joined(base, tail);
}

std::string ResolveNativePath(std::string_view nativePath) {
    std::string path(nativePath);
    if (path.empty()) return path;
    bool absolute = path.front() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are dropped, so "a//b" gives "a" and "b"; at the end slash equals the size, and
    // start moves past it to stop the loop.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    std::string result = absolute ? "/" : "";
    bool onDisk = true;
    for (const std::string& part : parts) {
        std::string exact = joined(result, part);
        // After the first missing component nothing below can exist, so the rest is appended
        // without reading the disk.
        if (!onDisk || part == "." || part == ".." || exists(exact)) {
            result = exact;
            continue;
        }
        std::string found = findIgnoringCase(result, part);
        if (found.empty()) {
            onDisk = false;
            result = exact;
        } else {
            result = joined(result, found);
        }
    }
    // Splitting lost the trailing slash. result is not empty here, since a path ending in a slash
    // is absolute or has a part before it.
    if (path.back() == '/' && result.back() != '/') result += '/';
    return result;
}

std::string ResolvePath(std::string_view latin1Path) { return ResolveNativePath(NativePath(latin1Path)); }

std::string LatinPath(std::string_view nativePath) { return ToLatin1(nativePath); }

int SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i]))) return 0;
    return 1;
}

}  // namespace taskora
