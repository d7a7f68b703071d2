// The surveying edition's built-in functions: Geodimeter job files and the point map, NC
// drill files and the hole map. The file work is the output part's; here are the file
// dialogs and the map windows each disposition opens.
#include "output/survey/survey_entries.h"

#include <string>

#include "core/app_context.h"
#include "output/nc/drill_file.h"
#include "output/survey/job_file.h"
#include "output/survey/survey_functions.h"
#include "platform/cursor.h"
#include "platform/file_dialog.h"
#include "platform/window.h"
#include "shell/builtin_functions.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

constexpr uint32_t kDataChanged = WM_USER + 6;

// The common file dialog in the entry's "hakemisto" with the pattern's filters.
bool chooseFile(EntryCall& call, const char* extension, bool save, std::string& chosen) {
    FileDialogRequest request;
    request.pattern = std::string("*.") + extension;
    if (const char* directory = call.key("hakemisto")) request.directory = directory;
    request.filters = {{std::string("Data Files (*.") + extension + ")", request.pattern},
                       {"Text Files (*.txt)", "*.txt"},
                       {"All Files (*.*)", "*.*"}};
    request.save = save;
    return OpenFileDialog(call.window.hwnd(), request, chosen) == 1;
}

void tell(WindowHandle window) {
    if (IsWindow(window)) SendMessage(window, kDataChanged);
}

void raise(WindowHandle window) {
    DiscardMouseMessages(window);
    BringWindowToTop(window);
}

// The map window of this disposition: opened when it has opened none (or the map last
// opened is gone), raised when it is there. openOnly leaves an existing one alone.
void showMap(EntryCall& call, bool openOnly) {
    DispoWindow& w = call.window;
    if (w.openedMap() && IsWindow(App().MapWindowHandle)) {
        if (!openOnly) raise(App().MapWindowHandle);
        return;
    }
    if (!ShellHooks().mapWindow) return;
    if (const WindowHandle map = ShellHooks().mapWindow(call.frame(), "Kartta")) {
        w.setOpenedMap();
        App().MapWindowHandle = map;
    }
}

void showNc(EntryCall& call, int mode) {
    DispoWindow& w = call.window;
    if (w.openedNc() && IsWindow(App().NcWindowHandle)) {
        raise(App().NcWindowHandle);
        return;
    }
    if (!ShellHooks().ncWindow) return;
    if (const WindowHandle nc = ShellHooks().ncWindow(call.frame(), "NC-ohjelma", mode)) {
        w.setOpenedNc();
        App().NcWindowHandle = nc;
    }
}

void readJob(EntryCall& call) {
    std::string file;
    if (chooseFile(call, "job", false, file)) {
        HourglassCursor wait;
        readJobFileNative(file);
        tell(App().MapWindowHandle);
    }
    showMap(call, true);
}

// The functions that need no dialog and no window of this screen run by their name.
void runByName(EntryCall& call) {
    HourglassCursor wait;
    RunSurveyFunction(call.key("function"), call.key("tempfile"));
}

void readTempJob(EntryCall& call) {
    runByName(call);
    showMap(call, true);
}

void saveJob(EntryCall& call) {
    std::string file;
    if (!chooseFile(call, "job", true, file)) return;
    HourglassCursor wait;
    writeJobFileNative(file);
}

void paintMap(EntryCall& call) { showMap(call, false); }

void readDrill(EntryCall& call, int notation) {
    std::string file;
    if (chooseFile(call, "drl", false, file)) {
        HourglassCursor wait;
        readDrillFileNative(file, notation);
    }
    tell(App().NcWindowHandle);  // whatever the dialog's outcome
}

void readMetric(EntryCall& call) { readDrill(call, kDrillMetric); }
void readInch4(EntryCall& call) { readDrill(call, kDrillInch4); }
void readInch5(EntryCall& call) { readDrill(call, kDrillInch5); }
void readInch6(EntryCall& call) { readDrill(call, kDrillInch6); }

void writeDrill(EntryCall& call) {
    std::string file;
    if (!chooseFile(call, "drl", true, file)) return;
    HourglassCursor wait;
    writeDrillFileNative(file);
}

void paintNc(EntryCall& call) { showNc(call, 1); }
void paintNc4(EntryCall& call) { showNc(call, 4); }

}  // namespace

void RegisterSurveyEntries() {
    RegisterBuiltinFunction("lattatiedot", &readJob);
    RegisterBuiltinFunction("lattatiedottemp", &readTempJob);
    RegisterBuiltinFunction("savelattatiedot", &saveJob);
    RegisterBuiltinFunction("savelattatiedottemp", &runByName);
    RegisterBuiltinFunction("clean latta", &runByName);
    RegisterBuiltinFunction("paint latta", &paintMap);
    RegisterBuiltinFunction("NCtiedot", &readMetric);
    RegisterBuiltinFunction("NCInchtiedot4", &readInch4);
    RegisterBuiltinFunction("NCInchtiedot25", &readInch5);
    RegisterBuiltinFunction("NCInchtiedot6", &readInch6);
    RegisterBuiltinFunction("multiply254", &runByName);
    RegisterBuiltinFunction("multiply100", &runByName);
    RegisterBuiltinFunction("divide254", &runByName);
    RegisterBuiltinFunction("divide100", &runByName);
    RegisterBuiltinFunction("PrintNC", &writeDrill);
    RegisterBuiltinFunction("cleanNC", &runByName);
    RegisterBuiltinFunction("paintNC", &paintNc);
    RegisterBuiltinFunction("paintNC4", &paintNc4);
}

}  // namespace taskora
