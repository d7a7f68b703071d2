/*
 * Builds the main frame's menu bar: four submenus are filled first, then joined on the bar with
 * two plain commands, Print and Help. Each item carries a command number, either a standard CM_
 * one or one from FrameCommand.
 */
#include "shell/frame_menu.h"

#include "platform/messages.h"

namespace taskora {

Menu BuildFrameMenu() {
    Menu file;
    file.append("&New", CM_FILENEW);
    file.append("&Open", CM_FILEOPEN);
    file.append("&Save", CM_FILESAVE);
    file.append("Save &As...", CM_FILESAVEAS);
    file.appendSeparator();
    file.append("&Print", kCmdPrintChild);
    file.append("P&rinter setup...", kCmdPrinterSetup);
    file.appendSeparator();
    file.append("E&xit", CM_EXIT);

    Menu edit;
    edit.append("&Undo <Alt+BkSp>", CM_EDITUNDO);
    edit.appendSeparator();
    // The keys in angle brackets are only label text; nothing here binds them.
    edit.append("&Cut <Shift+Del>", CM_EDITCUT);
    edit.append("C&opy <Ctrl+Ins>", CM_EDITCOPY);
    edit.append("&Paste <Shift+Ins>", CM_EDITPASTE);
    edit.append("&Delete <Del>", CM_EDITDELETE);
    edit.append("C&lear All <Ctrl+Del>", CM_EDITCLEAR);

    Menu search;
    search.append("&Find...", CM_EDITFIND);
    search.append("&Replace...", CM_EDITREPLACE);
    search.append("&Next <F3>", CM_EDITFINDNEXT);

    Menu window;
    window.append("&Tile", CM_TILECHILDREN);
    window.append("&Cascade", CM_CASCADECHILDREN);
    window.append("Arrange &Icons", CM_ARRANGEICONS);
    window.append("C&lose All", CM_CLOSECHILDREN);

    Menu bar;
    bar.appendPopup("&File", file);
    bar.appendPopup("&Edit", edit);
    bar.appendPopup("&Search", search);
    bar.append("&Print", kCmdPrintHelp);
    // Fifth on the bar, so position 4 counted from zero, which kWindowMenuPosition must match; an
    // item inserted before it would shift it.
    bar.appendPopup("&Window", window);
    bar.append("&Help", kCmdCopyright);
    return bar;
}

}  // namespace taskora
