// Built-in functions whose work lies in the shell itself: the end of the program, clearing
// the selection, the group entry that only greys itself, help, and the export of the
// current record as comma-separated text.
#include "shell/shell_functions.h"

#include <string>

#include "core/app_context.h"
#include "core/definition_writer.h"
#include "core/file_layer.h"
#include "platform/file_dialog.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/builtin_functions.h"
#include "shell/current_record.h"
#include "shell/dispo_window.h"
#include "shell/help/help_window.h"

namespace taskora {

namespace {

void endProgram(EntryCall& call) {
    call.window.releaseCurrentRecord();
    // Posted, so that the frame closes after this entry's message is done.
    PostMessage(call.frame(), WM_CLOSE);
}

void clearSelection(EntryCall& call) {
    call.window.scroll().selection = 0;
    call.window.scroll().top = 0;
    call.window.releaseCurrentRecord();
    InvalidateInfoWindow();
    InvalidateRect(call.window.hwnd());
}

void groupEntry(EntryCall&) {}

void help(EntryCall& call) {
    const char* document = call.key("docname");
    if (!document) return;
    const char* caption = call.key("captionname");
    OpenHelpDocument(call.frame(), caption ? caption : "Help", document);
}

void exportAscii(EntryCall& call) {
    Node* record = App().CurrentRecord;
    if (!record) return;
    std::string file;
    FileDialogRequest request;
    request.pattern = "*.txt";
    request.filters = {{"Text Files (*.txt)", "*.txt"}};
    request.save = true;
    if (!OpenFileDialog(call.window.hwnd(), request, file)) return;
    // Written through a temporary that replaces the chosen file, so choosing an existing file
    // overwrites it as the user asked.
    // The chosen path is native and used as it stands. The beep tells that the file was not
    // written (the chosen file, if there was one, is left as it was: the write replaces it
    // only when it closes whole).
    FileHandle* out = OpenNativeFile(file, kModeReplace, 4096);
    if (!out) {
        MessageBeep(0);
        return;
    }
    WriteCsv(out, record);
    if (CloseFileChecked(out) != 1) MessageBeep(0);
}

}  // namespace

void RegisterShellFunctions() {
    RegisterBuiltinFunction("lopetus", &endProgram);
    RegisterBuiltinFunction("poista valinta", &clearSelection);
    RegisterBuiltinFunction("laajennus", &groupEntry);
    RegisterBuiltinFunction("F1Help", &help);
    RegisterBuiltinFunction("ASCII", &exportAscii);
}

}  // namespace taskora
