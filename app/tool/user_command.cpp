// taskora-tool user add|remove|list: the users who may log in to an installation, kept in
// its working directory's environ (scrambled) as blocks of the group "käyttäjätunnus" with
// the user name in "tunnus" and the code in "salasana" - as a salted Argon2id hash only. The
// code is read from standard input (asked twice, unseen, at a terminal), never from the
// command line, where other users' process lists would show it.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/tool/tool_command.h"
#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/records/codes/user_codes.h"

namespace taskora::tool {

namespace {

const std::string kUsers = ToLatin1("käyttäjätunnus");
constexpr const char* kNameKey = "tunnus";
constexpr const char* kCodeKey = "salasana";

// Reads the environ whole into the main tree with the origin of a working directory's
// environ, so that writing the origin-1 Atoms back keeps everything it held.
int loadEnviron(const std::string& path) {
    if (std::string why = UnreadableReason(path); !why.empty()) return fail("cannot open \"" + path + "\": " + why);
    if (LoadDefinitionFileNative(path, 1, 1, "environ") != 1) return fail("could not read all of \"" + path + "\"");
    return kDone;
}

int writeEnviron(const std::string& path) {
    FileHandle* out = OpenNativeFile(path, kModeScrambledReplace, 4096, "environ");
    if (!out) return fail("cannot write \"" + path + "\"");
    WriteDefinitions(out, App().DefinitionRoot, 0, 1);
    if (!CloseFileChecked(out)) return fail("writing \"" + path + "\" failed; it is left as it was");
    return kDone;
}

Mole* usersGroup() { return TopGroup(kUsers.c_str()); }

Node* userNamed(const std::string& name) {
    for (Node* user = AtomsOf(usersGroup()); user; user = user->next) {
        const char* value = ValueIn(user, kNameKey);
        if (value && name == value) return user;
    }
    return nullptr;
}

// A line of standard input, the line end taken off; at a terminal with the echo off.
bool readLine(const char* prompt, std::string& line) {
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return read;
}

// The code for name, as Latin-1, or empty when none was given.
std::string askCode(const std::string& name) {
    std::string code, again;
    if (!readLine(("Code for " + name + ": ").c_str(), code)) return {};
    if (isatty(STDIN_FILENO)) {
        const bool same = readLine("The same code again: ", again) && again == code;
        WipeText(again);
        if (!same) {
            WipeText(code);
            fail("the two codes differ");
            return {};
        }
    }
    std::string latin = ToLatin1(code);
    WipeText(code);
    return latin;
}

// The name as the environ keeps it: Latin-1 that the definition text can carry.
bool usableName(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c < 32 || c == '"') return false;
    return true;
}

Atom* originOne(Atom* atom) {
    if (atom) atom->origin = 1;
    return atom;
}

int add(const std::string& path, const std::string& name) {
    std::string code = askCode(ToUtf8(name));
    if (code.empty()) return fail("no code was given; nothing changed");
    std::string hash = HashUserCode(code);
    WipeText(code);
    if (hash.empty()) return fail("the code could not be hashed; nothing changed");
    if (Node* known = userNamed(name)) {
        if (!SetChildValue(known, kCodeKey, hash.c_str())) return fail("out of memory");
        if (Atom* item = ItemIn(known, kCodeKey)) item->origin = 1;
    } else {
        Atom* user = originOne(NewBlock(kUsers.c_str()));
        Atom* nameItem = originOne(NewItem(kNameKey, name.c_str()));
        Atom* codeItem = originOne(NewItem(kCodeKey, hash.c_str()));
        if (!user || !nameItem || !codeItem) return fail("out of memory");
        AppendToList(&user->children, nameItem);
        AppendToList(&user->children, codeItem);
        Mole* users = usersGroup();
        if (!users) {
            users = NewMole(kUsers.c_str());
            if (!users) return fail("out of memory");
            AppendToList(&App().DefinitionRoot, users);
        }
        AppendToList(&users->atoms, user);
    }
    return writeEnviron(path);
}

int remove(const std::string& path, const std::string& name) {
    Mole* users = usersGroup();
    Node* user = userNamed(name);
    if (!users || !user) return fail("no user \"" + ToUtf8(name) + "\" in \"" + path + "\"");
    UnlinkFromList(&users->atoms, user);
    ReleaseChain(user);
    return writeEnviron(path);
}

int list() {
    for (Node* user = AtomsOf(usersGroup()); user; user = user->next) {
        const char* name = ValueIn(user, kNameKey);
        if (!name) continue;
        const char* code = ValueIn(user, kCodeKey);
        const char* note = !code ? "  (no code: cannot log in)" : IsHashedUserCode(code) ? "" : "  (plain code: add it again)";
        std::printf("%s%s\n", ToUtf8(name).c_str(), note);
    }
    return kDone;
}

int runUser(const std::vector<std::string>& args) {
    if (args.size() < 2) return wrongUsage("user");
    const std::string& action = args[0];
    const std::string& path = args[1];
    const bool named = action == "add" || action == "remove";
    if ((named && args.size() != 3) || (action == "list" && args.size() != 2) || (!named && action != "list"))
        return wrongUsage("user");
    const std::string name = named ? ToLatin1(args[2]) : std::string();
    if (named && !usableName(name)) return fail("a user name must not be empty or hold control characters or quotes");
    if (int status = loadEnviron(path); status != kDone) return status;
    if (action == "add") return add(path, name);
    if (action == "remove") return remove(path, name);
    return list();
}

ToolCommandRegistrar userCommand{
    {"user",
     "user add ENVIRON NAME   let NAME log in; the code is read from standard input and kept as a salted hash\n"
     "user remove ENVIRON NAME   take NAME's login away\n"
     "user list ENVIRON   the user names (and which codes are still kept plain)",
     &runUser}};

}  // namespace

}  // namespace taskora::tool
