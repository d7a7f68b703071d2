// The platform's own plain text-file window: an MDI child that edits a text file, with the
// Edit and Search commands of the frame's menus, save, save as, print and its own printer.
#pragma once

#include <string>

#include "platform/printer.h"
#include "platform/window.h"

namespace taskora {

class EditControl;

class TextFileWindow : public Window {
public:
    TextFileWindow();

    // Loads the file (a native path, used as it stands) into the editor. 1 read; 0 no such
    // file (the window stays empty and keeps the name, a new file for saving); -1 it exists
    // but cannot be read (the window stays empty and forgets the name, so that a save never
    // writes an empty text over the file).
    int open(const std::string& path);
    // Writes the text with CR LF line ends under the window's file name (through a
    // temporary file, so a failed write keeps the old file). 1 written, 0 failed.
    int save();
    int saveAs(const std::string& path);
    // Asks for a name with the file dialog and saves under it; 0 when cancelled or failed.
    int saveAsChosen();
    // Selects the next occurrence of text after the caret (wrapping to the start); 1 found.
    int find(const std::string& text, bool matchCase = false);
    int findNext();
    // The Search menu's Find... and Replace...: ask for the texts, then search (a beep when
    // not found) or replace every occurrence (returns how many).
    int askFind();
    int askReplace();
    // Replaces every occurrence; returns how many.
    int replaceAll(const std::string& text, const std::string& replacement);
    // Prints the text on the window's printer (or to a PDF file when given); 1 printed, 0
    // when there is no printer to print on or it cannot be opened.
    int print(const std::string& pdfPath = {});
    // The window's printer: the profile's current one until another is chosen for it
    // (setPrinter, or the set-up dialog); an empty one means the system's default printer.
    const PrinterInfo& printer() const { return m_printer; }
    void setPrinter(const PrinterInfo& printer) { m_printer = printer; }
    // Chooses the window's printer with the printer set-up dialog; 1 when one was chosen.
    int setupPrinter();

    std::string text() const;
    void setText(const std::string& latin1Text);
    const std::string& path() const { return m_path; }
    bool isModified() const;

    bool canClose() override;
    void setupWindow() override;

protected:
    // The File, Edit and Search commands act on the editor.
    bool onCommand(int id) override;

private:
    // The editor fills the client area and takes the focus.
    bool onSize(uintptr_t kind, Size client) override;
    bool onFocusGained() override;

    EditControl* m_edit = nullptr;
    std::string m_path;
    PrinterInfo m_printer = DefaultPrinter();
    std::string m_lastSearch;
    bool m_matchCase = false;
};

}  // namespace taskora
