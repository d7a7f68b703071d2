// The surveying edition's built-in functions: Geodimeter job files and the point map, NC
// drill files and the hole map. The file work is the output part's; here are the file
// dialogs and the map windows each disposition keeps.
#include <string>

#include "core/app_context.h"
#include "output/drill_file.h"
#include "output/job_file.h"
#include "output/survey_functions.h"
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

// The map window of this disposition: opened when it has none (or its window is gone),
// raised when it is there. openOnly leaves an existing one alone.
void showMap(EntryCall& call, bool openOnly) {
    DispoWindow& w = call.window;
    if (IsWindow(w.mapWindow)) {
        if (!openOnly) raise(w.mapWindow);
        return;
    }
    if (!ShellHooks().mapWindow) return;
    if (Window* map = ShellHooks().mapWindow(w.frame(), "Kartta")) {
        w.mapWindow = map->hwnd();
        App().MapWindowHandle = map->hwnd();
    }
}

void showNc(EntryCall& call, int mode) {
    DispoWindow& w = call.window;
    if (IsWindow(w.ncWindow)) {
        raise(w.ncWindow);
        return;
    }
    if (!ShellHooks().ncWindow) return;
    if (Window* nc = ShellHooks().ncWindow(w.frame(), "NC-ohjelma", mode)) {
        w.ncWindow = nc->hwnd();
        App().NcWindowHandle = nc->hwnd();
    }
}

void readJob(EntryCall& call) {
    std::string file;
    if (chooseFile(call, "job", false, file)) {
        HourglassCursor wait;
        readJobFile(file.c_str());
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
    writeJobFile(file.c_str());
}

void paintMap(EntryCall& call) { showMap(call, false); }

void readDrill(EntryCall& call, int notation) {
    std::string file;
    if (chooseFile(call, "drl", false, file)) {
        HourglassCursor wait;
        readDrillFile(file.c_str(), notation);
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
    writeDrillFile(file.c_str());
}

void paintNc(EntryCall& call) { showNc(call, 1); }
void paintNc4(EntryCall& call) { showNc(call, 4); }

BuiltinFunctionRegistrar kFunctions[] = {
    {"lattatiedot", &readJob},         {"lattatiedottemp", &readTempJob},
    {"savelattatiedot", &saveJob},     {"savelattatiedottemp", &runByName},
    {"clean latta", &runByName},       {"paint latta", &paintMap},
    {"NCtiedot", &readMetric},         {"NCInchtiedot4", &readInch4},
    {"NCInchtiedot25", &readInch5},    {"NCInchtiedot6", &readInch6},
    {"multiply254", &runByName},       {"multiply100", &runByName},
    {"divide254", &runByName},         {"divide100", &runByName},
    {"PrintNC", &writeDrill},          {"cleanNC", &runByName},
    {"paintNC", &paintNc},             {"paintNC4", &paintNc4},
};

}  // namespace

}  // namespace taskora
