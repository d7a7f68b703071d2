// The file-open dialog on QFileDialog, with the scripted answers of the tests.
#include <QFileDialog>

#include "core/error_log.h"
#include "core/native_path.h"
#include "platform/application.h"
#include "platform/file_dialog.h"
#include "platform/qt/internal.h"
#include "platform/qt/scripts.h"
#include "platform/system.h"

namespace taskora {

// Returns 1 with chosen set, or 0 with chosen left as it was. The request is recorded in the
// script state first, so a cancelled or headless call is recorded too.
int OpenFileDialog(WindowHandle owner, const FileDialogRequest& request, std::string& chosen) {
    StartPlatform();
    ScriptState& s = Scripts();
    s.shownFileDialogs.push_back({request.caption, request.pattern, request.directory});
    // Scripted answers are taken in order, ahead of the headless check, so a test gets its answer
    // without a display. An empty answer stands for a cancel.
    if (!s.fileDialogs.empty()) {
        std::string answer = s.fileDialogs.front();
        s.fileDialogs.pop_front();
        if (answer.empty()) return 0;
        chosen = answer;
        return 1;
    }
    if (IsHeadless()) {
        AppendToLog("File dialog \"" + request.caption + "\" (" + request.pattern + ") cancelled: no display\n");
        return 0;
    }
    // The program's pattern may carry a directory ("viesti\*."): split it off.
    std::string pattern = NativePath(request.pattern);
    std::string directory = request.directory.empty() ? WorkingDirectory() : NativePath(request.directory);
    size_t slash = pattern.find_last_of('/');
    if (slash != std::string::npos) {
        std::string sub = pattern.substr(0, slash);
        directory = (!sub.empty() && sub[0] == '/') ? sub : directory + "/" + sub;
        pattern = pattern.substr(slash + 1);
    }
    if (pattern == "*.") pattern = "*";  // DOS: names without an extension
    QStringList filters;
    // The request's own pattern goes in first because Qt preselects the first filter; the
    // described ones follow as further choices.
    filters << QString::fromStdString(pattern);
    for (const auto& [description, p] : request.filters)
        filters << toQt(description) + " (" + QString::fromStdString(NativePath(p)) + ")";
    WindowImpl* impl = ImplOf(owner);
    // The dialog belongs to the top-level window around the owner. Without a live widget it opens
    // with no parent.
    QWidget* parent = impl && impl->outer ? impl->outer->window() : nullptr;
    QString result = request.save
        ? QFileDialog::getSaveFileName(parent, toQt(request.caption), QString::fromStdString(directory), filters.join(";;"))
        : QFileDialog::getOpenFileName(parent, toQt(request.caption), QString::fromStdString(directory), filters.join(";;"));
    if (result.isEmpty()) return 0;
    chosen = result.toStdString();  // native, used as it stands
    return 1;
}

}  // namespace taskora
