// The one global application record. Created zero-filled at start-up and reachable from
// everywhere; its fields are those the program's parts share, in their original order.
#pragma once

#include <cstdint>

namespace taskora {

struct Node;
struct NameEntry;

struct AppContext {
    int16_t EnvironLoaded = 0;   // 1: tree read from environ text, 0: restored from the store
    int16_t TimerIdle = 0;       // 1: a timer tick may run
    int16_t ModemAwake = 0;      // 1 once the remote station answered the wake-up call
    int16_t ModemSending = 0;    // 1 while a file is being sent over the modem link
    int16_t LinkActive = 0;      // 1 enables the timer's link duties
    int16_t ModemLinkUp = 0;     // 1 while a serial window has its port configured
    uint32_t ImageCursor = 0;    // running offset while a tree is measured or written
    uint16_t Instance = 0;       // the program's instance handle
    uint32_t MapWindowHandle = 0;  // survey map window ("Kartta"), 0 when none
    uint32_t NcWindowHandle = 0;   // NC program window ("NC-ohjelma"), 0 when none
    char* WorkDir = nullptr;       // 512-byte buffer: working directory, at most 511 characters
    char* CaptionSuffix = nullptr; // 512-byte buffer: appended to list window captions
    void* FrontFigure = nullptr;   // body figure picture from "etuukko.bmp"
    void* BackFigure = nullptr;    // body figure picture from "takaukko.bmp"
    Node* ScreenQueue = nullptr;   // questionnaire screens still to show
    uint32_t StoreWork = 0;        // used while the binary store is read
    NameEntry* NameTableHead = nullptr;  // first entry of the name table
    Node* DefinitionRoot = nullptr;      // root list of the definition tree (its Moles)
    Node* SurveyPoints = nullptr;        // survey points read from job files
    Node* NcProgram = nullptr;           // NC program read from a drill file
    Node* CurrentRecord = nullptr;       // the record chosen through a disposition, or null
    void* StoreImage = nullptr;          // binary store image read at start-up
    void* ModemWindow = nullptr;         // the modem link window, or null
    void* CommWindow = nullptr;          // the serial link window, or null
    void* InfoWindow = nullptr;          // the Info window that shows CurrentRecord, or null
    Node* AnswerTree = nullptr;          // answers of the running questionnaire
};

// The record of this run. Always present (a static record), cleared by ResetAppContext.
AppContext& App();

// Clears every field, as a fresh start-up does. Tests call it between cases; it does not
// release what the fields point at.
void ResetAppContext();

}  // namespace taskora
