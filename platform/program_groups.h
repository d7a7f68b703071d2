// The Program Manager's program groups as the Linux desktop's menu: a group is a submenu
// of the applications menu (a menu file merged into it and a directory entry), an item a
// desktop entry in it. Files go below $XDG_DATA_HOME (~/.local/share) and $XDG_CONFIG_HOME
// (~/.config); names are Latin-1 inside the program and UTF-8 in the files.
#pragma once

#include <string>
#include <vector>

namespace taskora {

struct ProgramItem {
    std::string commandLine;  // the program and its arguments, as the program writes paths
    std::string title;        // the name the menu shows
    std::string iconPath;
    int iconIndex = 0;
    std::string workingDirectory;
};

// Creates the group (an existing one is kept) and makes it the group items go into.
// 1 ok, 0 when its files cannot be written.
[[nodiscard]] int CreateProgramGroup(const std::string& name);
// Adds the item to the current group, replacing one of the same title. 1 ok, 0 failed or
// no current group.
[[nodiscard]] int AddProgramItem(const ProgramItem& item);
// Removes the item of that title from the current group (nothing there is no failure).
int ReplaceProgramItem(const std::string& title);
// Removes the group and every item in it. 1 ok, 0 when there is no such group.
int DeleteProgramGroup(const std::string& name);
// The titles of the items of a group, in no particular order.
std::vector<std::string> ProgramGroupItems(const std::string& name);

// Runs Program Manager commands as a DDE execute transaction gave them:
// "[CreateGroup(\"Pemako Oy\",\"C:\\work\\taskora.grp\")]", "[ReplaceItem(ZELVA)]",
// "[AddItem(cmd,name,iconPath,iconIndex,x,y,directory)]", "[DeleteGroup(\"Pemako Oy\")]",
// "[ShowGroup(name,n)]"; several bracketed commands may follow one another.
// 1 when every command succeeded, 0 at the first that did not (or was not understood).
[[nodiscard]] int ExecuteProgmanCommand(const std::string& commands);

// Where the files go (tests point the XDG variables elsewhere).
std::string DesktopEntryDirectory();
std::string MenuMergeDirectory();

}  // namespace taskora
