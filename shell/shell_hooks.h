// The windows and work of other parts of the program that the frame, the timer and the
// dispatcher start. The shell includes no subsystem: each fills its slots in its
// registration call (RegisterFormsFunctions(), RegisterOutputFunctions(),
// RegisterMessagingFunctions()), which the program's composition root in app/ makes at
// start-up, as tests do for the parts they need.
//
// An empty slot means that part is not there yet; the caller then does nothing, as for a
// definition that names something this installation does not have. Windows are named by
// their handles: a factory yields the handle of the window it opened (kNoWindow when none).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/window_handle.h"
#include "platform/printer.h"

namespace taskora {

struct Node;
class BitmapPicture;
class DeviceContext;

struct ShellHookTable {
    // --- windows opened from dispositions and frame commands (MDI children of frame) ---
    // A list window on a list definition block and the Mole of its data. choosing: a chosen
    // row's record is sent to owner with WM_USER+6.
    WindowHandle (*listWindow)(WindowHandle frame, WindowHandle owner, const char* title, Node* listDefinition,
                               Node* dataMole, bool choosing) = nullptr;
    // A query form on a list definition block, on record (null: without a record).
    WindowHandle (*queryWindow)(WindowHandle frame, const char* title, Node* listDefinition, Node* record) = nullptr;
    // The same opened from a list window: a new record (record null) joins group, the list
    // window is repainted once it has, and the disposition window opened with the form
    // (kNoWindow: none) closes with it. Lists fall back on queryWindow while this is empty.
    WindowHandle (*listQueryWindow)(WindowHandle frame, const char* title, Node* listDefinition, Node* record,
                                    Node* group, WindowHandle list, WindowHandle disposition) = nullptr;
    WindowHandle (*bitmapWindow)(WindowHandle frame, const char* title, const char* file) = nullptr;
    // A print page window on page, its data block and (group summaries) the chosen group.
    WindowHandle (*printPageWindow)(WindowHandle frame, const char* title, const char* page, Node* data,
                                    Node* group) = nullptr;
    WindowHandle (*calendarWindow)(WindowHandle frame, const char* title, Node* root) = nullptr;
    WindowHandle (*phaseWindow)(WindowHandle frame, const char* title, Node* root) = nullptr;
    WindowHandle (*penQuestionnaire)(WindowHandle frame) = nullptr;
    // The installer window: the main window when frame is kNoWindow, else a child of frame.
    WindowHandle (*installerWindow)(WindowHandle frame) = nullptr;
    // The serial link window on port; *status receives its port status (negative: failed).
    // The frame keeps the one that opened in AppContext CommWindow; the window clears that
    // field when it is destroyed, as the Info and modem windows clear theirs (the timer and
    // the frame read those fields on every tick and command).
    WindowHandle (*commWindow)(WindowHandle frame, const char* port, int* status) = nullptr;
    // The Info window that shows the current record. The frame keeps it in AppContext
    // InfoWindow; the window clears that field when it is destroyed.
    WindowHandle (*infoWindow)(WindowHandle frame) = nullptr;
    // The login on the user-name form, which the frame's set-up waits for: nothing else
    // opens and the link duties stay off until it yields. 1: go on; 0: the program ends.
    // Empty: the form opens as a query window of "käyttäjätunnus#lista" and nothing waits.
    int (*login)(WindowHandle frame) = nullptr;
    // The survey map window ("Kartta") and the NC program window ("NC-ohjelma", mode 1: y
    // axis up, 4: down).
    WindowHandle (*mapWindow)(WindowHandle frame, const char* title) = nullptr;
    WindowHandle (*ncWindow)(WindowHandle frame, const char* title, int mode) = nullptr;

    // Prints the whole screen (F7 in a disposition).
    void (*printScreen)(WindowHandle window) = nullptr;
    // The printer set-up dialog over parent, printer (empty: the current one) chosen in it;
    // OK makes the chosen one *printer. 1 for OK.
    int (*printerSetup)(WindowHandle parent, PrinterInfo& printer) = nullptr;
    // A print run of pageCount pages titled title on printer (empty: the current one), with
    // the abort dialog and the Print Error box: drawPage draws page n (from 1) on the page's
    // context. 1 when printed.
    int (*printPages)(WindowHandle parent, const PrinterInfo& printer, const std::string& title, int pageCount,
                      const std::function<void(DeviceContext& dc, int page)>& drawPage) = nullptr;

    // --- work of other parts ---
    // Saves and loads a customer record's detail file (the make-current rule).
    void (*saveRecordDetails)(Node* record) = nullptr;
    void (*loadRecordDetails)(Node* record) = nullptr;
    // Asks the servers for a customer whose details could not be loaded.
    void (*askServersForRecord)(Node* record) = nullptr;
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
    // Of fileList (consumed: every entry but the one yielded is released), the file
    // addressed to user that is to go first, or null; the caller releases what it yields.
    Node* (*pickNextMessage)(Node* fileList, const char* user) = nullptr;
    // The modem window: starts sending the first unlocked message file of "viesti"
    // (1 when it started), or sends its wake-up call (not while an exchange awaits its reply).
    int (*modemStartSending)(WindowHandle modemWindow) = nullptr;
    void (*modemWakeUp)(WindowHandle modemWindow) = nullptr;
    // Gives up an exchange whose reply did not come in time; asked on every tick, whatever
    // the link mode and whether a file is being sent.
    void (*modemCheckTimeout)(WindowHandle modemWindow) = nullptr;
    void (*closeModemWindow)(WindowHandle modemWindow) = nullptr;
    // The modem window on port, opened at the frame's set-up when the link mode is "modem"
    // and a port is named for it; kNoWindow when it did not open (its port was not there
    // or is held by the terminal: the window says so).
    WindowHandle (*modemWindow)(WindowHandle frame, const char* title, const char* port) = nullptr;

    // --- bitmaps of the body figures, loaded for the run ---
    BitmapPicture* (*loadPicture)(const char* file) = nullptr;
    BitmapPicture* (*releasePicture)(BitmapPicture* picture) = nullptr;
    // Stretches a picture over (x, y, width, height) of dc; nothing for a null or empty one.
    void (*drawPicture)(const BitmapPicture* picture, DeviceContext& dc, int x, int y, int width, int height) = nullptr;

    // --- the pen questionnaire's way out ---
    // A finished questionnaire's answers as a message file from the pen computer to
    // recipient in directory; 1 when the file is in place, 0 when nothing was sent.
    int (*sendAnswers)(Node* answers, const char* recipient, const char* directory) = nullptr;
    // Moves the message files of source into target (the floppy transfer); yields the
    // number moved.
    int (*moveMessageFiles)(const char* source, const char* target) = nullptr;
};

ShellHookTable& ShellHooks();

// F7 in any window: the screen print, when a part that prints has filled the hook.
void PrintScreenFrom(WindowHandle window);

}  // namespace taskora
