// The plain text-file window: an edit control filling an MDI child.
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

#include "core/native_path.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/file_dialog.h"
#include "platform/list_dialog.h"
#include "platform/system.h"
#include "platform/message_box.h"
#include "platform/printer_setup.h"
#include "platform/qt/internal.h"
#include "platform/whole_file.h"
#include "platform/text_window.h"

namespace taskora {
namespace {

// Shows one text file in an edit control that fills the window, and loads, saves, searches and
// prints it. setupWindow makes the control, onSize keeps it as large as the client area, and
// onFocusGained passes the keyboard on to it. Menu commands come in through onCommand and end in
// methods such as save, find and print. The text itself lives in the control, while m_path,
// m_lastSearch, m_matchCase and m_printer carry state from one command to the next. The control's
// modified flag decides whether canClose asks before the window goes.
QPlainTextEdit* editorOf(EditControl* e) {
    return qobject_cast<QPlainTextEdit*>(OuterWidgetOf(e));
}

}  // namespace

TextFileWindow::TextFileWindow() : Window([] {
    WindowClass c;
    c.name = "TextFileWindow";
    c.cursor = IDC_IBEAM;
    return c;
}()) {}

// Runs from Window::create once the window has its handle and widgets, which GetClientRect and the
// child's create need. The control goes with its parent: DestroyWindow takes the children first
// and queues the delete of their objects.
void TextFileWindow::setupWindow() {
    m_edit = new EditControl(true);
    Rect client = GetClientRect(hwnd());
    m_edit->create(this, "", 0, 0, client.width(), client.height(), SW_SHOW, 0, 1);
}

bool TextFileWindow::onSize(uintptr_t, Size client) {
    if (m_edit && IsWindow(m_edit->hwnd())) MoveWindow(m_edit->hwnd(), 0, 0, client.cx, client.cy);
    return true;
}

bool TextFileWindow::onFocusGained() {
    if (m_edit) SetFocus(m_edit->hwnd());
    return true;
}

// True tells Window::handle that the command is dealt with, so the cases here give it even when
// the user cancels a dialog. Other ids are offered to the edit control, whose answer is passed on.
bool TextFileWindow::onCommand(int id) {
    switch (id) {
    case CM_FILESAVE:
        if (m_path.empty()) saveAsChosen();
        else save();
        return true;
    case CM_FILESAVEAS: saveAsChosen(); return true;
    case CM_FILEPRINT: print(); return true;
    case CM_EDITFIND: askFind(); return true;
    case CM_EDITREPLACE: askReplace(); return true;
    case CM_EDITFINDNEXT: findNext(); return true;
    default: return m_edit && m_edit->editCommand(id);
    }
}

int TextFileWindow::open(const std::string& path) {
    m_path = path;
    std::string text;
    const int read = ReadFileBytes(path, text);
    if (read != 1) {
        if (read < 0) m_path.clear();
        return read;
    }
    setText(text);
    // setText has just marked the text modified, so the flag is cleared after it; in the other
    // order a freshly opened file would count as unsaved.
    if (m_edit) m_edit->setModified(false);
    return 1;
}

int TextFileWindow::saveAsChosen() {
    FileDialogRequest request;
    request.caption = "Save As";
    request.pattern = m_path.empty() ? "*.*" : LatinPath(m_path);  // the request speaks Latin-1
    request.save = true;
    std::string chosen;
    if (!OpenFileDialog(hwnd(), request, chosen)) return 0;
    return saveAs(chosen);
}

int TextFileWindow::saveAs(const std::string& path) {
    m_path = path;
    return save();
}

int TextFileWindow::save() {
    if (m_path.empty()) return 0;
    if (!WriteFileReplacing(m_path, text())) return 0;
    if (m_edit) m_edit->setModified(false);
    return 1;
}

// Searches from the cursor on, then once more from the top. findNext passes m_lastSearch itself as
// the text, so the first assignment may be to the same string, which std::string allows.
int TextFileWindow::find(const std::string& text, bool matchCase) {
    m_lastSearch = text;
    m_matchCase = matchCase;
    QPlainTextEdit* e = editorOf(m_edit);
    if (!e || text.empty()) return 0;
    QTextDocument::FindFlags flags;
    if (matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (e->find(toQt(text), flags)) return 1;
    QTextCursor start = e->textCursor();
    start.movePosition(QTextCursor::Start);
    e->setTextCursor(start);  // wrap around once
    return e->find(toQt(text), flags) ? 1 : 0;
}

int TextFileWindow::findNext() { return find(m_lastSearch, m_matchCase); }

int TextFileWindow::askFind() {
    std::string what = m_lastSearch;
    if (!AskText(hwnd(), "Find", "Find what:", what)) return 0;
    if (find(what)) return 1;
    MessageBeep(0);  // not there
    return 0;
}

int TextFileWindow::askReplace() {
    std::string what = m_lastSearch;
    if (!AskText(hwnd(), "Replace", "Find what:", what) || what.empty()) return 0;
    std::string with;
    if (!AskText(hwnd(), "Replace", "Replace with:", with)) return 0;
    m_lastSearch = what;
    return replaceAll(what, with);
}

int TextFileWindow::replaceAll(const std::string& from, const std::string& to) {
    if (from.empty()) return 0;
    std::string t = text();
    int count = 0;
    // The search goes on behind the inserted text, so a replacement that contains the search text
    // still ends: with "a" to "aa", "aXa" becomes "aaXa", the search resumes at 2, finds 3 and
    // stops after two.
    for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size())) {
        t.replace(at, from.size(), to);
        ++count;
    }
    if (count) setText(t);
    return count;
}

int TextFileWindow::print(const std::string& pdfPath) {
    QPlainTextEdit* e = editorOf(m_edit);
    if (!e) return 0;
    // A copy, so that a PDF path given for one call does not replace the printer kept in
    // m_printer.
    PrinterInfo target = m_printer;
    if (!pdfPath.empty()) target = {"PDF", "PDF", pdfPath};
    QPrinter printer;
    if (target.isPdf()) {
        if (target.port.empty()) return 0;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(ResolvePath(target.port)));
    } else if (!target.device.empty()) {
        QPrinterInfo system = QPrinterInfo::printerInfo(toQt(target.device));
        // The device name is tried first and the port second; if the system knows neither, nothing
        // is printed.
        if (system.isNull()) system = QPrinterInfo::printerInfo(toQt(target.port));
        if (system.isNull()) return 0;
        printer.setPrinterName(system.printerName());
    } else if (IsHeadless() || QPrinterInfo::defaultPrinter().isNull()) {
        return 0;  // no printer of ours and none of the system's
    }
    if (!printer.isValid()) return 0;
    printer.setDocName(toQt(GetWindowText(hwnd())));
    e->document()->print(&printer);
    return 1;
}

int TextFileWindow::setupPrinter() { return ChoosePrinter(hwnd(), m_printer); }

std::string TextFileWindow::text() const { return m_edit ? m_edit->text() : std::string(); }

void TextFileWindow::setText(const std::string& latin1Text) {
    if (!m_edit) return;
    m_edit->setText(latin1Text);
    m_edit->setModified(true);  // a changed text is unsaved until written
}

bool TextFileWindow::isModified() const { return m_edit && m_edit->isModified(); }

bool TextFileWindow::canClose() {
    if (!isModified()) return true;
    int answer = MessageBox(hwnd(), "Tallennetaanko muutokset?", GetWindowText(hwnd()), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES && !save()) return false;  // a failed save keeps the window and its text
    return true;
}

}  // namespace taskora
