// The windows and work of other parts of the program that the frame and the dispatcher
// start. Each part fills its slots from a file of its own in shell/ (shell is linked whole,
// so a static initialiser there always runs):
//
//     static const bool filled = [] { ShellHooks().listWindow = &openListWindow; return true; }();
//
// An empty slot means that part is not there yet; the caller then does nothing, as for a
// definition that names something this installation does not have.
#pragma once

#include <cstdint>

namespace taskora {

struct Node;
class Window;

struct ShellHookTable {
    // --- windows opened from dispositions and frame commands (MDI children of frame) ---
    // A list window on a list definition block and the Mole of its data. choosing: a chosen
    // row's record is sent to owner with WM_USER+6.
    Window* (*listWindow)(Window* frame, Window* owner, const char* title, Node* listDefinition,
                          Node* dataMole, bool choosing) = nullptr;
    // A query form on a list definition block, on record (null: without a record).
    Window* (*queryWindow)(Window* frame, const char* title, Node* listDefinition, Node* record) = nullptr;
    Window* (*bitmapWindow)(Window* frame, const char* title, const char* file) = nullptr;
    // A print page window on page, its data block and (group summaries) the chosen group.
    Window* (*printPageWindow)(Window* frame, const char* title, const char* page, Node* data,
                               Node* group) = nullptr;
    Window* (*calendarWindow)(Window* frame, const char* title, Node* root) = nullptr;
    Window* (*phaseWindow)(Window* frame, const char* title, Node* root) = nullptr;
    // A help document window; caption may be null.
    Window* (*helpDocument)(Window* frame, const char* caption, const char* file) = nullptr;
    // A text window titled title on file (null: a new, empty text).
    Window* (*textWindow)(Window* frame, const char* title, const char* file) = nullptr;
    Window* (*penQuestionnaire)(Window* frame) = nullptr;
    // The installer window: the main window when frame is null, else a child of frame.
    Window* (*installerWindow)(Window* frame) = nullptr;
    // The serial link window on port; *status receives its port status (negative: failed).
    // The frame keeps the one that opened in AppContext CommWindow; the window clears that
    // field when it is destroyed, as the Info and modem windows clear theirs (the timer and
    // the frame read those fields on every tick and command).
    Window* (*commWindow)(Window* frame, const char* port, int* status) = nullptr;
    // The Info window that shows the current record. The frame keeps it in AppContext
    // InfoWindow (as a Window*); the window clears that field when it is destroyed.
    Window* (*infoWindow)(Window* frame) = nullptr;
    // The survey map window ("Kartta") and the NC program window ("NC-ohjelma", mode 1: y
    // axis up, 4: down).
    Window* (*mapWindow)(Window* frame, const char* title) = nullptr;
    Window* (*ncWindow)(Window* frame, const char* title, int mode) = nullptr;
    // The pop-up choice list of customer groups; picks are sent to owner with WM_USER+8.
    Window* (*groupMenu)(Window* frame, Window* owner, Node* groupList) = nullptr;

    // Prints the whole screen (F7 in a disposition).
    void (*printScreen)(uint32_t window) = nullptr;

    // --- work of other parts ---
    // Saves and loads a customer record's detail file (the make-current rule).
    void (*saveRecordDetails)(Node* record) = nullptr;
    void (*loadRecordDetails)(Node* record) = nullptr;
    // The summary of one record, the group summary block's recomputation.
    void (*recordSummary)(Node* record) = nullptr;
    void (*groupSummary)(Node* summaryBlock) = nullptr;
    // The customer groups of Mole "asiakas" as a choice list; its item at position (from 1).
    Node* (*buildGroupList)() = nullptr;
    Node* (*groupAt)(Node* groupList, int position) = nullptr;
    Node* (*releaseGroupList)(Node* groupList) = nullptr;
    // Runs the group summary for the chosen group (rebuilds "ryhmäyhteenveto", writes ryhma.txt).
    void (*runGroupSummary)(Node* group) = nullptr;

    // --- the timer's link duties ---
    void (*serverStep)(const char* user, const char* directory) = nullptr;
    // The file of list addressed to user that is to go first, or null.
    Node* (*pickNextMessage)(Node* fileList, const char* user) = nullptr;
    // The modem window: starts sending the first unlocked message file of "viesti"
    // (1 when it started), or sends its wake-up call.
    int (*modemStartSending)(void* modemWindow) = nullptr;
    void (*modemWakeUp)(void* modemWindow) = nullptr;
    void (*closeModemWindow)(void* modemWindow) = nullptr;
    // Starts a program-information file hidden (the transfer batch); 1 when started.
    int (*startHidden)(const char* file) = nullptr;

    // --- bitmaps of the body figures, loaded for the run ---
    void* (*loadPicture)(const char* file) = nullptr;
    void* (*releasePicture)(void* picture) = nullptr;
};

ShellHookTable& ShellHooks();

}  // namespace taskora
