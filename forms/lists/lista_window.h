// The list window: the records of one data group as a table under a row of key buttons and
// a search field, browsed, searched, sorted, opened, created and deleted from the keyboard
// and the mouse. In chooser mode it hands the chosen record to its owner and closes.
//
// The layout and paint plan, the keys, the searches and the sort are plain functions
// (list_layout.h, list_navigation.h, list_search.h, list_sort.h) that the window replays.
// The definition block and the group are borrowed and held (core/record_holds.h): a group
// rebuilt elsewhere is followed, a group or definition freed elsewhere closes the window.
#pragma once

#include <string>
#include <vector>

#include "core/record_holds.h"
#include "forms/lists/list_definition.h"
#include "forms/lists/list_layout.h"
#include "forms/lists/list_navigation.h"
#include "platform/window.h"

namespace taskora {

class MyEditWindow;

// The children's numbers.
constexpr int kListHorizontalBar = 100, kListSearchField = 101, kListVerticalBar = 102;
// The key buttons, left to right: close (chooser: choose), open, new, delete, search, sort, help.
constexpr int kListButtonClose = 11, kListButtonOpen = 12, kListButtonNew = 13, kListButtonDelete = 14,
              kListButtonSearch = 15, kListButtonSort = 16, kListButtonHelp = 17;
// Posted to itself when its group or definition went.
constexpr int kCmdCloseList = 199;

class ListaWindow : public Window {
public:
    // A window on the definition block's list of group's records; owner hears the choice in
    // chooser mode.
    ListaWindow(Node* definition, Node* group, bool chooser, WindowHandle owner);

    long handle(const Message& message) override;
    void setupWindow() override;
    void paint(DeviceContext& dc, const Rect& invalid) override;

    Node* definition() const { return m_definition.get(); }
    Node* group() const { return m_group.get(); }
    bool chooser() const { return m_chooser; }
    const ListScroll& scroll() const { return m_scroll; }
    const std::vector<ListColumn>& columns() const { return m_columns; }
    int lineHeight() const { return m_lineHeight; }
    WindowHandle searchField() const { return m_searchField; }
    WindowHandle verticalBar() const { return m_verticalBar; }
    // The key button of that number, or kNoWindow.
    WindowHandle button(int number) const;
    // The group's first record (loaded from the store when it is not in memory yet).
    Node* records() const;

private:
    bool onKeyDown(uint32_t key) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onMouseMove(Point at, MouseKeys keys) override;
    bool onMouseUp(MouseButton button, Point at, MouseKeys keys) override;
    bool onDoubleClick(MouseButton button, Point at, MouseKeys keys) override;
    bool onSize(uintptr_t kind, Size client) override;
    bool onCommand(int id) override;
    bool onHScroll(int code, int position, WindowHandle control) override;
    bool onVScroll(int code, int position, WindowHandle control) override;
    bool onFocusGained() override;

    void layOutChildren(Size client);
    void refreshCount();
    void apply(ListEffect effect, int64_t oldSelected);
    void runButton(int number);
    void onEnter();
    void choose();
    void openSelected();
    void openRecord(Node* record);
    void openForm(const std::string& title, Node* record, WindowHandle disposition);
    void deleteSelected();
    void search();
    void quickSearch();
    void showSortMenu();
    void sortBy(int position);
    void help();
    void showPopupMenu(Point at);
    Node* selectedRecord() const;
    Node* recordAt(int64_t index) const;
    WindowHandle frameHandle() const;
    Window* frameWindow() const;
    MyEditWindow* field() const;
    std::string listName() const;
    void onHeldGoing(Node* replacement);

    HeldNode m_definition;
    HeldNode m_group;
    bool m_chooser;
    WindowHandle m_owner;
    std::vector<ListColumn> m_columns;
    ListScroll m_scroll;
    int m_lineHeight = 0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    std::vector<std::string> m_sortChoices;
    WindowHandle m_searchField = kNoWindow;
    WindowHandle m_horizontalBar = kNoWindow;
    WindowHandle m_verticalBar = kNoWindow;
    std::vector<WindowHandle> m_buttons;
    int m_dragColumn = -1;  // the column whose header border the mouse drags
    bool m_closing = false;
};

}  // namespace taskora
