// The print page window: one page drawn for one data record (and a second one for pain
// drawings), redrawn at every paint; a click on a line opens the list or form the line
// names, and the page prints through the window's printer.
#pragma once

#include <string>

#include "core/record_holds.h"
#include "output/print/printing.h"
#include "platform/window.h"

namespace taskora {

struct Node;

// The menu's commands.
constexpr int kCmdPrintPage = 101;
constexpr int kCmdPrinterSetup = 102;
constexpr int kCmdExitPage = 103;
constexpr int kCmdToFloppy = 104;
constexpr int kCmdFromFloppy = 105;

// A page name keeps at most 255 characters.
inline constexpr size_t kPageNameLength = 255;

class TulosteWindow : public Window {
public:
    // The records are held (core/record_holds.h): the first going closes the window, the
    // second going is forgotten; a rebuilt one is followed. first may be the main tree's head.
    TulosteWindow(Node* first, Node* second, const char* page);

    void paint(DeviceContext& dc, const Rect& invalid) override;

    Node* firstRecord() const;
    Node* secondRecord() const { return m_second.get(); }
    const std::string& pageName() const { return m_page; }
    // Prints the page through the window's printer, with the abort dialog (command 101).
    // 1 when it was printed.
    int printPage();
    Printer& printer() { return m_printer; }

private:
    bool onKeyDown(uint32_t key) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onCommand(int id) override;
    void onFirstGoing(Node* replacement);
    void openLinksAt(Point at);
    void showMenu(Point at);

    HeldNode m_first;
    HeldNode m_second;
    bool m_rootData;
    std::string m_page;
    Printer m_printer;
};

// Opens the window titled caption on page as an MDI child of frame, at an eighth of the
// screen from its top left corner, 6/8 of the screen wide and high; show 0 starts it
// minimised. Yields its handle, or kNoWindow.
WindowHandle OpenTulosteWindow(WindowHandle frame, const char* caption, const char* page, Node* first,
                               Node* second, int show = 1);

// The print job's title: the clinic's page.
std::string PrintPageTitle();

}  // namespace taskora
