/*
 * Keeps program groups and their items as freedesktop menu files under the user's data and
 * configuration directories. A group is a .menu and a .directory file, an item a .desktop file
 * tied to its group by category and by the start of its file name. ExecuteProgmanCommand splits a
 * command text, and runOne passes each command to the functions that write or remove these files.
 * They share the current group, which must be set by creating or showing a group before items are
 * added or removed.
 */
#include "platform/program_groups.h"

#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/latin1.h"
#include "core/native_path.h"
#include "platform/whole_file.h"

namespace taskora {
namespace {

// The group that items are added to and removed from; empty when there is none. It lasts only as
// long as the process.
std::string g_currentGroup;

// The fallback is appended to the home directory, not to the variable's own value, which is
// returned as it is.
std::string home(const char* variable, const char* fallback) {
    if (const char* v = std::getenv(variable); v && *v) return v;
    const char* h = std::getenv("HOME");
    return std::string(h ? h : "/tmp") + fallback;
}

std::string dataHome() { return home("XDG_DATA_HOME", "/.local/share"); }
std::string configHome() { return home("XDG_CONFIG_HOME", "/.config"); }

// Creates the last component too, so path must be a directory and not a file: "/a/b" makes "/a",
// then "/a/b".
void makeDirectories(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
}

// File names are made of the letters and digits of a name; other characters become '-'.
std::string slug(const std::string& latin1) {
    // A run of other characters gives a single '-', and none stands at either end: "Terminal &
    // Co." becomes "terminal-co". Names that differ only in case or punctuation therefore share a
    // slug.
    std::string out;
    for (unsigned char c : latin1) {
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    // A name without letters or digits still needs a file name.
    if (out.empty()) out = "x";
    return out;
}

// The program of an Exec line: quoted when it holds a blank or another character the
// desktop would read as syntax, and '%' doubled, so that a path with blanks still starts.
std::string execProgram(const std::string& utf8Path) {
    std::string out;
    for (char c : utf8Path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
        if (c == '%') out += '%';
    }
    // The characters escaped with a backslash above are all in this set, so an escape always ends
    // up inside quotes.
    if (utf8Path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos) out = '"' + out + '"';
    return out;
}

// A name inside the menu file's XML: markup characters would break the file.
std::string xmlText(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// The common start of a group's file names, for example "taskora-games".
std::string groupFiles(const std::string& group) { return "taskora-" + slug(group); }
std::string menuFile(const std::string& group) { return MenuMergeDirectory() + "/" + groupFiles(group) + ".menu"; }
std::string directoryFile(const std::string& group) {
    return dataHome() + "/desktop-directories/" + groupFiles(group) + ".directory";
}
// A slug never contains two dashes in a row, so "--" marks where the group ends: the prefix
// "taskora-games--" does not match the items of a group "Games X", which start with
// "taskora-games-x--".
std::string itemFile(const std::string& group, const std::string& title) {
    return DesktopEntryDirectory() + "/" + groupFiles(group) + "--" + slug(title) + ".desktop";
}

// Desktop entry values escape backslashes and line ends.
std::string escaped(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c != '\r') out += c;
    }
    return out;
}

// The path must contain a '/', as those built above do; the directory before it is created first.
int writeWhole(const std::string& path, const std::string& text) {
    size_t slash = path.find_last_of('/');
    makeDirectories(path.substr(0, slash));
    return WriteFileReplacing(path, text);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Written both in the group's menu file and in its items; this match is what puts an item into the
// menu.
std::string category(const std::string& group) { return "X-Taskora-" + slug(group); }

// Splits "a,b,,c" into its fields; quotes group and are removed.
std::vector<std::string> fields(const std::string& text) {
    // Starting with one field means that an empty text gives one empty field. Empty fields are
    // kept because arguments are known by their position; "a,b" in quotes followed by ,c gives the
    // two fields a,b and c.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) out.emplace_back();
        else out.back() += c;
    }
    for (auto& f : out) {
        size_t b = f.find_first_not_of(' ');
        f = b == std::string::npos ? "" : f.substr(b, f.find_last_not_of(' ') - b + 1);
    }
    return out;
}

int runOne(const std::string& verb, const std::vector<std::string>& args) {
    // Arguments left out at the end read as empty texts.
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
    if (SameNameIgnoringCase(verb, "CreateGroup")) return CreateProgramGroup(arg(0));
    if (SameNameIgnoringCase(verb, "ShowGroup")) {
        // The menu file is the sign that a group exists; an unknown name leaves the current group
        // unchanged.
        if (!exists(menuFile(arg(0)))) return 0;
        g_currentGroup = arg(0);
        return 1;
    }
    if (SameNameIgnoringCase(verb, "DeleteGroup")) return DeleteProgramGroup(arg(0));
    // Replacing only removes the old item; the new one comes from an AddItem that follows.
    if (SameNameIgnoringCase(verb, "ReplaceItem")) return ReplaceProgramItem(arg(0));
    if (SameNameIgnoringCase(verb, "DeleteItem")) return ReplaceProgramItem(arg(0));
    if (SameNameIgnoringCase(verb, "AddItem")) {
        ProgramItem item;
        item.commandLine = arg(0);
        item.title = arg(1);
        item.iconPath = arg(2);
        item.iconIndex = std::atoi(arg(3).c_str());
        item.workingDirectory = arg(6);
        // Without a title the last part of the command line serves: "C:\TOOLS\EDIT.EXE" gives
        // "EDIT.EXE".
        if (item.title.empty()) {
            size_t cut = item.commandLine.find_last_of("\\/:");
            item.title = cut == std::string::npos ? item.commandLine : item.commandLine.substr(cut + 1);
        }
        return AddProgramItem(item);
    }
    return 0;
}

}  // namespace

std::string DesktopEntryDirectory() { return dataHome() + "/applications"; }
std::string MenuMergeDirectory() { return configHome() + "/menus/applications-merged"; }

int CreateProgramGroup(const std::string& name) {
    if (name.empty()) return 0;
    std::string utf8 = ToUtf8(name);
    std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" + xmlText(utf8) + "</Name>\n"
        "    <Directory>" + groupFiles(name) + ".directory</Directory>\n"
        "    <Include><Category>" + category(name) + "</Category></Include>\n  </Menu>\n</Menu>\n";
    std::string directory = "[Desktop Entry]\nType=Directory\nName=" + escaped(utf8) + "\n";
    // The menu file comes last because its presence marks the group as existing. Creating a group
    // again rewrites both files, leaves its items alone and makes it current.
    if (!writeWhole(directoryFile(name), directory) || !writeWhole(menuFile(name), menu)) return 0;
    g_currentGroup = name;
    return 1;
}

int AddProgramItem(const ProgramItem& item) {
    if (g_currentGroup.empty() || item.title.empty() || item.commandLine.empty()) return 0;
    std::string command = item.commandLine;
    std::string arguments;
    // The command ends at the first blank. The arguments keep that blank, so they can be appended
    // to the program without a separator.
    if (size_t blank = command.find(' '); blank != std::string::npos) {
        arguments = command.substr(blank);
        command = command.substr(0, blank);
    }
    // Two layers of quoting, in this order: execProgram for the Exec syntax, then escaped for the
    // entry file. A program path a$b becomes "a\$b" and is written as "a\\$b".
    std::string text = "[Desktop Entry]\nType=Application\nName=" + escaped(ToUtf8(item.title)) + "\n" +
                       "Exec=" + escaped(execProgram(ResolvePath(command)) + ToUtf8(arguments)) + "\n";
    if (!item.workingDirectory.empty()) text += "Path=" + escaped(ResolvePath(item.workingDirectory)) + "\n";
    text += "Icon=" + (item.iconPath.empty() ? std::string("application-x-executable") : escaped(ResolvePath(item.iconPath))) + "\n";
    text += "Categories=" + category(g_currentGroup) + ";\nTerminal=false\n";
    // An item with the same title slug in this group is overwritten.
    return writeWhole(itemFile(g_currentGroup, item.title), text);
}

// Yields 1 even when there was no such item, so a replace before the first add does not stop a
// command text.
int ReplaceProgramItem(const std::string& title) {
    if (g_currentGroup.empty()) return 0;
    std::remove(itemFile(g_currentGroup, title).c_str());
    return 1;
}

std::vector<std::string> ProgramGroupItems(const std::string& name) {
    std::vector<std::string> out;
    std::string prefix = groupFiles(name) + "--";
    DIR* d = ::opendir(DesktopEntryDirectory().c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string file = e->d_name;
        // The length is checked first because substr needs a valid start; 8 is the length of
        // ".desktop".
        if (file.rfind(prefix, 0) != 0 || file.size() < 8 || file.substr(file.size() - 8) != ".desktop") continue;
        std::ifstream in(DesktopEntryDirectory() + "/" + file);
        // The slug in the file name has lost the title's spelling, so the title is read from the
        // first Name= line. Items come in the order the directory yields them, which is not
        // sorted.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Name=", 0) == 0) {
                out.push_back(ToLatin1(line.substr(5)));
                break;
            }
    }
    ::closedir(d);
    return out;
}

int DeleteProgramGroup(const std::string& name) {
    if (!exists(menuFile(name))) return 0;
    std::string prefix = groupFiles(name) + "--";
    if (DIR* d = ::opendir(DesktopEntryDirectory().c_str())) {
        // Paths are gathered first and removed after the directory is closed, so that the listing
        // does not change while it is being read.
        std::vector<std::string> doomed;
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) doomed.push_back(DesktopEntryDirectory() + "/" + e->d_name);
        ::closedir(d);
        for (const auto& f : doomed) std::remove(f.c_str());
    }
    std::remove(menuFile(name).c_str());
    std::remove(directoryFile(name).c_str());
    // Otherwise a later AddItem would write items for a group that no longer has a menu.
    if (SameNameIgnoringCase(g_currentGroup, name)) g_currentGroup.clear();
    return 1;
}

// Runs the bracketed commands from left to right and stops with 0 at the first that is malformed
// or fails; those before it keep their effect. Text between brackets is skipped.
int ExecuteProgmanCommand(const std::string& commands) {
    size_t at = 0;
    int ran = 0;
    while (true) {
        size_t open = commands.find('[', at);
        if (open == std::string::npos) break;
        size_t close = commands.find(']', open);
        if (close == std::string::npos) return 0;
        std::string body = commands.substr(open + 1, close - open - 1);
        size_t paren = body.find('(');
        // Without a parenthesis the whole body is the verb and its arguments are empty.
        std::string verb = body.substr(0, paren);
        std::string inside;
        if (paren != std::string::npos) {
            // The last ')' closes the list, so AddItem(a.exe,Edit (new)) keeps "Edit (new)" as its
            // title.
            size_t end = body.rfind(')');
            if (end == std::string::npos || end < paren) return 0;
            inside = body.substr(paren + 1, end - paren - 1);
        }
        if (!runOne(verb, fields(inside))) return 0;
        ++ran;
        at = close + 1;
    }
    // A text without any command counts as a failure.
    return ran > 0 ? 1 : 0;
}

}  // namespace taskora
