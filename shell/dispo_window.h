// The disposition window: a menu screen of a `dispositio` block whose entries (`kappale`,
// nested) are drawn as an indented tree, chosen with the keyboard or the mouse and run by
// the dispatcher. It keeps the current record in step with the lists opened from it and
// writes the disposition's data back when it goes.
#pragma once

#include <cstdint>
#include <string>

#include "core/record_holds.h"
#include "platform/window.h"
#include "shell/dispo_layout.h"
#include "shell/dispo_navigation.h"

namespace taskora {

struct Node;
struct Atom;
class DispoWindow;

DispoWindow* OpenDisposition(Window* parent, const std::string& title, Node* data, Node* record,
                             const char* name, bool normalSize);

// Private messages of the window, besides kChosenRecord (WM_USER + 6, the record a list
// window chose, sent with SendChosenRecord).
constexpr uint32_t kSetSelection = WM_USER + 7;  // lParam: the entry to highlight
constexpr uint32_t kChosenGroup = WM_USER + 8;   // wParam: position of the picked group, from 1
constexpr uint32_t kCmdCloseDisposition = 103;

class DispoWindow : public Window {
public:
    // The window on data (DefinitionRoot unless opened from a list row) showing the
    // disposition whose nimi begins with name (null: an empty window). Data and the group
    // lists are held (core/record_holds.h): freed elsewhere, data that was the main tree's
    // head follows the main tree, other data closes the window, and a freed group list or
    // chosen group is forgotten.
    DispoWindow(Node* data, const char* name);
    ~DispoWindow() override;

    // Its own messages: kChosenRecord, kSetSelection, kChosenGroup.
    long handle(const Message& message) override;
    void paint(DeviceContext& dc, const Rect& invalid) override;

    // The disposition block shown, looked up by name each time (null when none matches).
    Atom* disposition() const;
    const std::string& name() const { return m_name; }
    bool hasName() const { return m_hasName; }
    Node* data() const;
    double textSizeMm() const { return m_textSizeMm; }

    DispoScroll& scroll() { return m_scroll; }
    const DispoScroll& scroll() const { return m_scroll; }
    // Selection and top back to the first entry, and a repaint.
    void resetSelection();
    // Saves the current record's details, exports the disposition's data and makes no
    // record current (Escape with escape = "none", the functions that release the record).
    void releaseCurrentRecord();
    // Writes the Mole named by "datatieto" to "datatextfile", when both keys are present and
    // that file was read in this run (or did not exist). Yields 1 when written.
    int exportData();

    // The frame the window's children are opened in.
    Window* frame() const;

    // Whether the survey map ("Kartta") or the NC window was opened from this screen; the
    // window itself is named by AppContext MapWindowHandle and NcWindowHandle.
    bool openedMap() const { return m_openedMap; }
    bool openedNc() const { return m_openedNc; }
    void setOpenedMap() { m_openedMap = true; }
    void setOpenedNc() { m_openedNc = true; }
    // Customer groups of the group menu, and the group picked there.
    Node* groupList() const { return m_groupList.get(); }
    Node* chosenGroup() const { return m_chosenGroup.get(); }
    // Takes a new list for the group menu (the former one is released); no group is picked.
    void setGroupList(Node* list);

    // The last layout painted (tests read it).
    const DispoLayout& lastLayout() const { return m_layout; }
    // The entry font's line height in pixels and pixels per millimetre of this screen.
    int lineHeight() const { return m_lineHeight; }
    double pixelsPerMm() const { return m_pixelsPerMm; }

private:
    friend DispoWindow* OpenDisposition(Window*, const std::string&, Node*, Node*, const char*, bool);
    bool onKeyDown(uint32_t key) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onDoubleClick(MouseButton button, Point at, MouseKeys keys) override;
    bool onFocusGained() override;
    bool onFocusLost() override;
    bool onCommand(int id) override;
    bool onDestroy() override;
    void onEscape();
    void onHelp();
    void onChosenGroup(int position);
    void moveHighlight(int64_t from, int64_t to);
    void invertEntry(DeviceContext& dc, int64_t index);
    void measure(DeviceContext& dc);
    LayoutMetrics layoutMetrics(DeviceContext& dc);
    void showHighlight(bool on);
    void loadDataTextFile(Atom* disposition);
    void onDataGoing(Node* replacement);

    HeldNode m_data;
    bool m_rootData;  // opened on the main tree's head
    std::string m_name;
    bool m_hasName = false;
    double m_textSizeMm = 5;
    DispoScroll m_scroll;
    DispoLayout m_layout;
    int m_lineHeight = 0;
    double m_pixelsPerMm = 2.5;
    bool m_highlightOn = false;
    bool m_exported = false;
    bool m_openedMap = false;
    bool m_openedNc = false;
    HeldNode m_groupList;
    HeldNode m_chosenGroup;
};

// Opens the disposition window as an MDI child of parent (the frame): trace "dispo", the
// record made current by the make-current rule (none: the previous record is given up),
// the disposition's text size and data text file, and its place on the screen (minimised
// unless normalSize). Yields the window, or null when it could not be made.
DispoWindow* OpenDisposition(Window* parent, const std::string& title, Node* data, Node* record,
                             const char* name, bool normalSize);

// Whether the data text file of that name has been read in this run (tests).
bool DataTextFileLoaded(const char* fileName);
// Forgets which data text files were read (a new run; tests).
void ForgetDataTextFiles();

}  // namespace taskora
