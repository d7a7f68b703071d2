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

void readTempJob(EntryCall& call) {
    {
        HourglassCursor wait;
        ReadSurveyPointsFromTemp(call.key("tempfile"));
    }
    showMap(call, true);
}

void saveJob(EntryCall& call) {
    std::string file;
    if (!chooseFile(call, "job", true, file)) return;
    HourglassCursor wait;
    writeJobFile(file.c_str());
}

void saveTempJob(EntryCall& call) {
    HourglassCursor wait;
    SaveSurveyPointsToTemp(call.key("tempfile"));
}

void cleanPoints(EntryCall&) { CleanSurveyPoints(); }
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

void multiply254(EntryCall&) { ScaleNcProgramBy(2.54); }
void multiply10(EntryCall&) { ScaleNcProgramBy(10.0); }
void divide254(EntryCall&) { ScaleNcProgramBy(0.39370078740157477); }
void divide10(EntryCall&) { ScaleNcProgramBy(0.1); }
void cleanNc(EntryCall&) { CleanNcProgram(); }
void paintNc(EntryCall& call) { showNc(call, 1); }
void paintNc4(EntryCall& call) { showNc(call, 4); }

BuiltinFunctionRegistrar kFunctions[] = {
    {"lattatiedot", &readJob},         {"lattatiedottemp", &readTempJob},
    {"savelattatiedot", &saveJob},     {"savelattatiedottemp", &saveTempJob},
    {"clean latta", &cleanPoints},     {"paint latta", &paintMap},
    {"NCtiedot", &readMetric},         {"NCInchtiedot4", &readInch4},
    {"NCInchtiedot25", &readInch5},    {"NCInchtiedot6", &readInch6},
    {"multiply254", &multiply254},     {"multiply100", &multiply10},
    {"divide254", &divide254},         {"divide100", &divide10},
    {"PrintNC", &writeDrill},          {"cleanNC", &cleanNc},
    {"paintNC", &paintNc},             {"paintNC4", &paintNc4},
};

}  // namespace

}  // namespace taskora
