// taskora-tool bundle: reads back the backup bundles the program writes into "backup",
// record by record where the bundle lies, in little memory whatever its size.
#include "app/tool/tool_command.h"
#include "core/latin1.h"
#include "messaging/backup_bundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace taskora::tool {

namespace {

std::string damageText(const BundleDamage& damage) {
    return "bundle damaged at offset " + std::to_string(damage.offset) + " (" + std::to_string(damage.length) +
           " bytes): " + damage.what;
}

// Returns kDone with the bundle open, or prints the reason and returns kFailed, so a caller has
// only to pass the status on.
int openBundle(const std::string& path, BundleFile& bundle) {
    std::string why;
    if (bundle.open(path, &why)) return kDone;
    return fail("cannot read bundle " + path + ": " + why);
}

int runList(const std::string& path) {
    BundleFile bundle;
    if (int status = openBundle(path, bundle); status != kDone) return status;
    // Damage is gathered during the walk and reported once the walk is over. One damaged stretch
    // is enough to turn status into kFailed, even though the records that were found have been
    // listed.
    std::vector<BundleDamage> damage;
    WalkBundle(bundle, [](const BundleRecord& record) { std::printf("%s\t%u\n", ShownBundleName(record.name).c_str(), record.size); },
               [&damage](const BundleDamage& found) { damage.push_back(found); });
    int status = kDone;
    for (const BundleDamage& found : damage) status = fail(damageText(found));
    return status;
}

mode_t currentUmask() {
    // The mask can be read only by setting a new one, so 0 goes in for a moment and the old mask
    // is put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Writes the record's bytes through a hidden temporary in directory, then puts it in place:
// with overwrite by rename, otherwise by link, which fails rather than replace a file.
bool restoreFile(const std::string& directory, const std::string& path, BundleSource& bundle, const BundleRecord& record,
                 bool overwrite, std::string& error) {
    // The temporary lies in the target's own directory because rename and link cannot cross file
    // systems. mkstemp writes the chosen name over the X's in place, so afterwards this string is
    // the real path.
    std::string temporary = directory + "/.bundle-restore-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    static char piece[65536];
    uint64_t done = 0;
    bool ok = true;
    while (ok && done < record.size) {
        // A record of 150000 bytes goes through in pieces of 65536, 65536 and 18928. An empty
        // record skips the loop and gives an empty file.
        uint32_t want = uint32_t(std::min<uint64_t>(sizeof piece, record.size - done));
        if (!bundle.read(record.offset + done, piece, want)) {
            // A failed bundle read is given an errno of its own, so that it can share the strerror
            // message below with the write errors.
            errno = EIO;
            ok = false;
            break;
        }
        // write may take fewer bytes than asked or be interrupted by a signal, so the loop carries
        // on from written until the piece is out. A result of 0 counts as failure, which keeps the
        // loop from spinning.
        for (uint32_t written = 0; ok && written < want;) {
            ssize_t n = ::write(fd, piece + written, want - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;
            else written += uint32_t(n);
        }
        done += want;
    }
    // The bytes are forced to disk before the file gets its final name, so that a crash does not
    // leave that name on half-written contents. close is checked as well, since a write error may
    // show up only there.
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    ::chmod(temporary.c_str(), 0666 & ~currentUmask());  // mkstemp makes it private
    int placed = overwrite ? ::rename(temporary.c_str(), path.c_str()) : ::link(temporary.c_str(), path.c_str());
    // errno is turned into text here, before the unlink below can change it.
    if (placed != 0) error = errno == EEXIST ? "exists (use --overwrite to replace it)" : std::strerror(errno);
    // After a link the file has two names and the temporary one must go. After a successful rename
    // the temporary name is already gone, so that case is left out.
    if (!overwrite || placed != 0) ::unlink(temporary.c_str());
    return placed == 0;
}

int runExtract(const std::string& path, const std::string& directory, bool overwrite) {
    BundleFile bundle;
    if (int status = openBundle(path, bundle); status != kDone) return status;
    struct stat info;
    if (::stat(directory.c_str(), &info) != 0 && ::mkdir(directory.c_str(), 0777) != 0)
        return fail("cannot make directory " + directory + ": " + std::strerror(errno));
    // Looks a second time because the first stat also succeeds on a plain file, and because mkdir
    // may only just have made the directory.
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail(directory + " is not a directory");
    std::vector<BundleDamage> damage;
    // A refused or failed record sets status and the walk goes on, so one bad record does not cost
    // the others.
    int status = kDone, restored = 0;
    WalkBundle(
        bundle,
        [&](const BundleRecord& record) {
            std::string shown = ShownBundleName(record.name);
            // The stored name is judged before it becomes part of a path; target is built only
            // after this check.
            if (!SafeBundleName(record.name)) {
                status = fail("refused record name \"" + shown + "\": not a plain file name");
                return;
            }
            std::string target = directory + "/" + ToUtf8(record.name), error;
            if (!restoreFile(directory, target, bundle, record, overwrite, error)) {
                status = fail(directory + "/" + shown + ": " + error);
                return;
            }
            ++restored;
        },
        [&damage](const BundleDamage& found) { damage.push_back(found); });
    std::printf("%d files restored into %s\n", restored, directory.c_str());
    // Damage makes the command fail even when files were restored; the count printed above still
    // tells how many.
    for (const BundleDamage& found : damage) status = fail(damageText(found) + "; nothing of it was restored");
    return status;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return wrongUsage("bundle");
    if (args[0] == "list" && args.size() == 2) return runList(args[1]);
    if (args[0] == "extract") {
        std::vector<std::string> rest;
        bool overwrite = false;
        for (size_t i = 1; i < args.size(); ++i) {
            // The option may stand anywhere after "extract". Other arguments with a leading dash
            // are refused, so a path that begins with one has to be written as "./-name".
            if (args[i] == "--overwrite") overwrite = true;
            else if (!args[i].empty() && args[i][0] == '-') return wrongUsage("bundle");
            else rest.push_back(args[i]);
        }
        if (rest.size() == 2) return runExtract(rest[0], rest[1], overwrite);
    }
    return wrongUsage("bundle");
}

ToolCommandRegistrar reg{{"bundle",
                          "bundle list BUNDLE                 one line per file: name, size\n"
                          "bundle extract BUNDLE DIR [--overwrite]  restore the files into DIR",
                          &run}};

}  // namespace

}  // namespace taskora::tool
