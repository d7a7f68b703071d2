// taskora-tool store: saves an installation's definition tree into the binary store, and
// loads and checks the store files.
//
// Store images carry name numbers, not names, so load reads the same definition files
// that save read, in the same order, to give every name the number it had when the tree
// was saved; the tree those files make is then replaced by the store's.
#include "app/tool/tool_command.h"
#include "core/app_context.h"
#include "core/binary_store.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/file_list.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "shell/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace taskora::tool {

namespace {

namespace fs = std::filesystem;

struct StoreOptions {
    std::string command;
    std::string log;
    std::string base;
    std::string directory;
    int origin = 0;
};

int readOptions(const std::vector<std::string>& args, StoreOptions& options) {
    if (args.empty()) return 0;
    options.command = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "--log" || arg == "--base" || arg == "--origin") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (arg == "--log") options.log = value;
            else if (arg == "--base") options.base = value;
            else options.origin = std::atoi(value.c_str());
        } else if (arg.size() > 1 && arg[0] == '-') {
            return 0;
        } else if (options.directory.empty()) {
            options.directory = arg;
        } else {
            return 0;
        }
    }
    if (options.directory.empty()) return 0;
    if (options.command == "save") return 1;
    return (options.command == "load" || options.command == "check") && options.log.empty();
}

std::string absolute(const std::string& path) {
    std::error_code error;
    return path.empty() ? path : fs::absolute(path, error).string();
}

// The error log of this command: a private file whose lines are shown on standard error.
class CommandLog {
public:
    CommandLog() {
        char pattern[] = "/tmp/taskora-store-log-XXXXXX";
        int fd = ::mkstemp(pattern);
        if (fd >= 0) {
            ::close(fd);
            m_path = pattern;
            UseErrorLog(m_path);
        }
    }
    ~CommandLog() {
        if (m_path.empty()) return;
        UseErrorLog("");
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!text.str().empty()) std::fprintf(stderr, "%s", text.str().c_str());
        std::remove(m_path.c_str());
    }

private:
    std::string m_path;
};

// The tree the start-up builds from text: the environ beside the program (here: --base,
// or the one above the working directory), the working directory's, and "talle".
int readInstallation(const StoreOptions& options, bool& namesRead) {
    std::string base = options.base.empty() ? "../environ" : options.base;
    namesRead = false;
    std::error_code error;
    if (fs::is_regular_file(base, error)) {
        if (!LoadDefinitionFileNative(base, 1, 0, "environ")) return fail("could not read all of " + base);
        namesRead = true;
    } else if (!options.base.empty()) {
        return fail("no file " + options.base);
    }
    if (fs::is_regular_file("environ", error)) {
        if (!LoadDefinitionFileNative("environ", 1, 1, "environ"))
            return fail("could not read all of " + options.directory + "/environ");
        namesRead = true;
    }
    if (!namesRead) return fail("no environ in " + options.directory + " or beside it");
    const char* scrambled = GetSettingByNumber(25);
    LoadDirectory("talle", scrambled && std::string(scrambled) == "TRUE" ? 1 : 0);
    return kDone;
}

int countNodes(Node* list) {
    int count = 0;
    for (Node* node = list; node; node = node->next) {
        ++count;
        if (Atom* atom = NodeAs<Atom>(node)) count += countNodes(atom->children);
    }
    return count;
}

// Which file "database" is now, so that a failed save can tell whether it was replaced.
std::string databaseStamp() {
    struct stat info;
    if (::stat("database", &info) != 0) return "none";
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_size);
}

int runSave(const StoreOptions& options) {
    bool namesRead = false;
    if (int status = readInstallation(options, namesRead); status != kDone) return status;
    // An empty store in place of a full one would lose it all at the next start.
    if (!App().DefinitionRoot) return fail("the installation's files give an empty tree: nothing saved, database left as it was");
    std::error_code ignored;
    fs::create_directory("data", ignored);
    FileHandle* log = nullptr;
    if (!options.log.empty() && !(log = OpenNativeFile(options.log, kModeWrite, 4096)))
        return fail("cannot write the log " + options.log);
    const std::string before = databaseStamp();
    int saved = SaveTreeAndDatabase(log, App().DefinitionRoot);
    if (log && !CloseFileChecked(log)) std::fprintf(stderr, "taskora-tool: the log %s is not complete\n", options.log.c_str());
    if (!saved && databaseStamp() != before) return fail("database was written but does not load back");
    if (!saved) return fail("the tree was not saved whole; database left as it was");
    std::printf("saved %s/database and its store files in %s/data\n", options.directory.c_str(),
                options.directory.c_str());
    return kDone;
}

int loadDatabase(const StoreOptions& options, bool withNames) {
    if (withNames) {
        bool namesRead = false;
        if (readInstallation(options, namesRead) != kDone)
            std::fprintf(stderr, "taskora-tool: names cannot be restored; printing what they can\n");
    }
    if (FileSize("database") < 0) return fail("no database in " + options.directory);
    if (!LoadDatabase()) return fail(options.directory + "/database does not load (empty or damaged)");
    return kDone;
}

// The store files of the tree that do not load: a Mole with a file but no Atoms (unless its
// file holds none), and a continuation left unjoined at a list's end.
void unloadedFiles(Node* list, std::vector<std::string>& files, int depth = 0) {
    if (depth > 100) return;
    for (Node* node = list; node; node = node->next) {
        if (Mole* mole = NodeAs<Mole>(node)) {
            Node* atoms = AtomsOf(mole);
            if (mole->fileName && !atoms && FileSize(mole->fileName) != long(kStoreBannerSize))
                files.push_back(mole->fileName);
            unloadedFiles(atoms, files, depth + 1);
        } else if (Contmole* cont = NodeAs<Contmole>(node)) {
            if (cont->fileName) files.push_back(cont->fileName);
        } else if (Atom* atom = NodeAs<Atom>(node)) {
            unloadedFiles(atom->children, files, depth + 1);
        }
    }
}

// The name numbers of the tree's nodes that the installation's files do not give: those
// nodes would be printed as nothing.
void unknownNames(Node* list, std::set<NameId>& unknown, int depth = 0) {
    if (depth > 1000) return;
    for (Node* node = list; node; node = node->next) {
        if (Mole* mole = NodeAs<Mole>(node)) {
            if (!NameOf(mole->name)) unknown.insert(mole->name);
            unknownNames(AtomsOf(mole), unknown, depth + 1);
        } else if (Atom* atom = NodeAs<Atom>(node)) {
            if (!NameOf(atom->name)) unknown.insert(atom->name);
            unknownNames(atom->children, unknown, depth + 1);
        } else if (Contmole* cont = NodeAs<Contmole>(node)) {
            unknownNames(cont->atoms, unknown, depth + 1);  // a piece check loaded on its own
        }
    }
}

// What load and check both report after their own output; exit 1 when anything is.
int reportProblems(const std::vector<std::string>& problems) {
    if (problems.empty()) return kDone;
    int status = kDone;
    for (const std::string& problem : problems) status = fail(problem);
    return status;
}

std::string unknownNamesProblem() {
    std::set<NameId> unknown;
    unknownNames(App().DefinitionRoot, unknown);
    if (unknown.empty()) return {};
    std::string numbers;
    int shown = 0;
    for (NameId id : unknown) {
        if (++shown > 10) {
            numbers += " ...";
            break;
        }
        numbers += " " + std::to_string(id);
    }
    return std::to_string(unknown.size()) + " name numbers that the installation's files do not give:" + numbers +
           " (the store was saved from other files, or is damaged)";
}

int runLoad(const StoreOptions& options) {
    if (int status = loadDatabase(options, true); status != kDone) return status;
    std::string text = DefinitionsText(App().DefinitionRoot, 0, int16_t(options.origin));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::vector<std::string> problems;
    std::vector<std::string> missing;
    unloadedFiles(App().DefinitionRoot, missing);
    if (!missing.empty()) {
        std::string names;
        for (const std::string& file : missing) names += " " + file;
        problems.push_back("printed without the store files that do not load:" + names);
    }
    if (std::string names = unknownNamesProblem(); !names.empty()) problems.push_back("printed without nodes of " + names);
    return reportProblems(problems);
}

class StoreChecker {
public:
    int failures = 0;

    void checkList(Node* list) {
        for (Node* node = list; node; node = node->next) {
            if (Mole* mole = NodeAs<Mole>(node)) checkPieces(mole, mole->fileName, NameOf(mole->name));
            else if (Atom* atom = NodeAs<Atom>(node)) checkList(atom->children);
        }
    }

private:
    // The Mole's own file, then each continuation its pieces end with.
    void checkPieces(Node* owner, const char* fileName, const char* name) {
        if (!fileName) {
            std::printf("%-24s (Mole %s has no store file)\n", "-", name ? name : "?");
            return;
        }
        Node* piece = owner;
        for (int guard = 0; piece && guard < 1000; ++guard) {
            const char* file = NodeAs<Mole>(piece) ? NodeAs<Mole>(piece)->fileName : NodeAs<Contmole>(piece)->fileName;
            if (!file) break;
            long size = FileSize(file);
            if (!LoadMoleAtoms(piece)) {
                bool empty = size == long(kStoreBannerSize);
                if (!empty) ++failures;
                std::printf("%-24s %6ld bytes  %s\n", file, size, size < 0 ? "MISSING" : empty ? "no nodes" : "DOES NOT LOAD");
                return;
            }
            Node* atoms = NodeAs<Mole>(piece) ? NodeAs<Mole>(piece)->atoms : NodeAs<Contmole>(piece)->atoms;
            std::printf("%-24s %6ld bytes %6d nodes  %s\n", file, size, countNodes(atoms), name ? name : "");
            checkList(atoms);
            Node* last = atoms;
            while (last && last->next) last = last->next;
            piece = NodeAs<Contmole>(last);
        }
    }
};

int runCheck(const StoreOptions& options) {
    if (int status = loadDatabase(options, true); status != kDone) return status;
    std::printf("%-24s %6ld bytes %6d nodes\n", "database", FileSize("database"), countNodes(App().DefinitionRoot));
    StoreChecker checker;
    checker.checkList(App().DefinitionRoot);
    std::vector<std::string> problems;
    if (checker.failures) problems.push_back(std::to_string(checker.failures) + " store files do not load");
    if (std::string names = unknownNamesProblem(); !names.empty()) problems.push_back("nodes of " + names);
    return reportProblems(problems);
}

// In a build tree the catalogue lies in installation/ beside app/.
void useBuildCatalogue() {
    std::error_code error;
    if (fs::exists(CataloguePath(), error)) return;
    fs::path tool = fs::read_symlink("/proc/self/exe", error);
    fs::path built = tool.parent_path().parent_path() / "installation" / "error100.dat";
    if (!error && fs::exists(built, error)) SetCataloguePath(built.string());
}

int run(const std::vector<std::string>& args) {
    StoreOptions options;
    if (!readOptions(args, options)) return wrongUsage("store");
    options.log = absolute(options.log);
    options.base = absolute(options.base);
    std::error_code error;
    fs::current_path(options.directory, error);
    if (error) return fail("cannot enter " + options.directory + ": " + error.message());
    CommandLog commandLog;
    useBuildCatalogue();
    if (options.command == "save") return runSave(options);
    if (options.command == "load") return runLoad(options);
    return runCheck(options);
}

ToolCommandRegistrar reg{{"store",
                          "store save [--log FILE] [--base ENVIRON] DIR   the installation's tree into DIR/database and DIR/data\n"
                          "store load [--base ENVIRON] [--origin N] DIR   print the stored tree as definition text\n"
                          "store check DIR                                each store file's size and nodes",
                          &run}};

}  // namespace

}  // namespace taskora::tool
