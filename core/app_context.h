// The one global application record. Created zero-filled at start-up and reachable from
// everywhere; its fields are those the program's parts share, in their original order.
#pragma once

#include <cstdint>

#include "core/window_handle.h"

namespace taskora {

struct Node;
struct NameEntry;
struct ImageBuffer;
class BitmapPicture;
class ScreenQueue;

struct AppContext {
    int16_t EnvironLoaded = 0;   // 1: tree read from environ text, 0: restored from the store
    int16_t TimerIdle = 0;       // 1: a timer tick may run
    int16_t ModemAwake = 0;      // 1 once the remote station answered the wake-up call
    int16_t ModemSending = 0;    // 1 while a file is being sent over the modem link
    int16_t LinkActive = 0;      // 1 enables the timer's link duties
    int16_t ModemLinkUp = 0;     // 1 while a serial window has its port configured
    uint32_t ImageCursor = 0;    // running offset while a tree is measured or written
    uint16_t Instance = 0;       // the program's instance handle
    WindowHandle MapWindowHandle = kNoWindow;  // the survey map window ("Kartta") opened last, 0 when none
    WindowHandle NcWindowHandle = kNoWindow;   // the NC program window ("NC-ohjelma") opened last
    char* WorkDir = nullptr;       // 512-byte buffer: working directory, at most 511 characters
    char* CaptionSuffix = nullptr; // 512-byte buffer: appended to list window captions
    BitmapPicture* FrontFigure = nullptr;  // body figure picture from "etuukko.bmp"
    BitmapPicture* BackFigure = nullptr;   // body figure picture from "takaukko.bmp"
    class ScreenQueue* ScreenQueue = nullptr;  // questionnaire screens still to show
    uint32_t StoreWork = 0;        // used while the binary store is read
    NameEntry* NameTableHead = nullptr;  // first entry of the name table
    Node* DefinitionRoot = nullptr;      // root list of the definition tree (its Moles)
    Node* SurveyPoints = nullptr;        // survey points read from job files
    Node* NcProgram = nullptr;           // NC program read from a drill file
    Node* CurrentRecord = nullptr;       // the record chosen through a disposition, or null
    ImageBuffer* StoreImage = nullptr;   // binary store image read at start-up
    WindowHandle ModemWindow = kNoWindow;  // the modem link window
    WindowHandle CommWindow = kNoWindow;   // the serial link window
    WindowHandle InfoWindow = kNoWindow;   // the Info window that shows CurrentRecord
    Node* AnswerTree = nullptr;          // answers of the running questionnaire
    int16_t EnvironPartial = 0;  // 1: the working directory's environ did not read whole at the start
};

// The record of this run. Always present (a static record), cleared by ResetAppContext.
AppContext& App();

// Clears every field, as a fresh start-up does. Tests call it between cases; it does not
// release what the fields point at.
void ResetAppContext();

}  // namespace taskora
