// The platform's own plain text-file window: an MDI child that edits a text file, with the
// Edit and Search commands of the frame's menus, save, save as and print.
#pragma once

#include <string>

#include "platform/window.h"

namespace taskora {

class EditControl;

class TextFileWindow : public Window {
public:
    TextFileWindow();

    // Loads the file (a native path, used as it stands) into the editor; 1 read, 0 failed (the
    // window then stays empty and keeps the name for saving).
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
    // Prints the text on the default printer (or to a PDF file when given); 1 printed.
    int print(const std::string& pdfPath = {});

    std::string text() const;
    void setText(const std::string& latin1Text);
    const std::string& path() const { return m_path; }
    bool isModified() const;

    bool canClose() override;
    void setupWindow() override;

private:
    // The editor fills the client area and takes the focus; the File, Edit and Search
    // commands act on it.
    bool onSize(uintptr_t kind, Size client) override;
    bool onFocusGained() override;
    bool onCommand(int id) override;

    EditControl* m_edit = nullptr;
    std::string m_path;
    std::string m_lastSearch;
    bool m_matchCase = false;
};

}  // namespace taskora
