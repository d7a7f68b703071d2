// taskora-tool bundle: reads back the backup bundles the program writes into "backup".
#include "app/tool/tool_command.h"
#include "core/latin1.h"
#include "messaging/backup_bundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace taskora::tool {

namespace {

bool readAll(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return !in.bad();
}

std::string stopText(uint64_t at, const std::string& problem) {
    return "bundle damaged at offset " + std::to_string(at) + ": " + problem;
}

int runList(const std::string& bundle) {
    std::string bytes;
    if (std::string why = UnreadableReason(bundle); !why.empty())
        return fail("cannot read bundle " + bundle + ": " + why);
    if (!readAll(bundle, bytes)) return fail("cannot read bundle " + bundle + ": " + std::strerror(errno));
    uint64_t stoppedAt = 0;
    std::string problem;
    for (const BundleRecord& record : ReadBundleRecords(bytes, &stoppedAt, &problem))
        std::printf("%s\t%u\n", ToUtf8(record.name).c_str(), record.size);
    if (!problem.empty()) return fail(stopText(stoppedAt, problem));
    return kDone;
}

mode_t currentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Writes the bytes through a hidden temporary in directory, then puts it in place: with
// overwrite by rename, otherwise by link, which fails rather than replace a file.
bool restoreFile(const std::string& directory, const std::string& path, const char* data, size_t size,
                 bool overwrite, std::string& error) {
    std::string temporary = directory + "/.bundle-restore-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        ssize_t written = ::write(fd, data + done, size - done);
        if (written <= 0) {
            ok = false;
            break;
        }
        done += size_t(written);
    }
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    ::chmod(temporary.c_str(), 0666 & ~currentUmask());  // mkstemp makes it private
    int placed = overwrite ? ::rename(temporary.c_str(), path.c_str()) : ::link(temporary.c_str(), path.c_str());
    if (placed != 0) error = errno == EEXIST ? "exists (use --overwrite to replace it)" : std::strerror(errno);
    if (!overwrite || placed != 0) ::unlink(temporary.c_str());
    return placed == 0;
}

int runExtract(const std::string& bundle, const std::string& directory, bool overwrite) {
    std::string bytes;
    if (std::string why = UnreadableReason(bundle); !why.empty())
        return fail("cannot read bundle " + bundle + ": " + why);
    if (!readAll(bundle, bytes)) return fail("cannot read bundle " + bundle + ": " + std::strerror(errno));
    struct stat info;
    if (::stat(directory.c_str(), &info) != 0 && ::mkdir(directory.c_str(), 0777) != 0)
        return fail("cannot make directory " + directory + ": " + std::strerror(errno));
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail(directory + " is not a directory");
    uint64_t stoppedAt = 0;
    std::string problem;
    int status = kDone, restored = 0;
    for (const BundleRecord& record : ReadBundleRecords(bytes, &stoppedAt, &problem)) {
        std::string shown = ToUtf8(record.name);
        if (!SafeBundleName(record.name)) {
            status = fail("refused record name \"" + shown + "\": not a plain file name");
            continue;
        }
        std::string path = directory + "/" + shown, error;
        if (!restoreFile(directory, path, bytes.data() + record.offset, record.size, overwrite, error)) {
            status = fail(path + ": " + error);
            continue;
        }
        ++restored;
    }
    std::printf("%d files restored into %s\n", restored, directory.c_str());
    if (!problem.empty()) return fail(stopText(stoppedAt, problem) + "; the files before it were restored");
    return status;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return wrongUsage("bundle");
    if (args[0] == "list" && args.size() == 2) return runList(args[1]);
    if (args[0] == "extract") {
        std::vector<std::string> rest;
        bool overwrite = false;
        for (size_t i = 1; i < args.size(); ++i) {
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
