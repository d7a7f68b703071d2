// Menus and accelerators: a menu bar built in code, pop-up menus tracked at a point (the
// choice comes back to the owner as WM_COMMAND), menus and accelerator tables loaded from
// the program's resources by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/window_handle.h"

namespace taskora {

constexpr uint32_t MF_STRING = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002,
                   MF_CHECKED = 0x0008, MF_POPUP = 0x0010, MF_SEPARATOR = 0x0800;
// TrackPopupMenu flags.
constexpr uint32_t TPM_LEFTALIGN = 0x0000, TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002,
                   TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008;

struct MenuItem {
    std::string text;          // Latin-1, '&' marks the mnemonic; a tab or '<' part is the key hint
    uint32_t command = 0;      // WM_COMMAND id (0 for a pop-up or a separator)
    uint32_t flags = MF_STRING;
    std::vector<MenuItem> items;  // the pop-up's items when flags has MF_POPUP
    bool isSeparator() const { return flags & MF_SEPARATOR; }
    bool isPopup() const { return flags & MF_POPUP; }
};

class Menu {
public:
    Menu() = default;
    explicit Menu(std::vector<MenuItem> items) : m_items(std::move(items)) {}
    void append(const std::string& text, uint32_t command, uint32_t flags = MF_STRING);
    void appendSeparator();
    void appendPopup(const std::string& text, Menu popup);
    const std::vector<MenuItem>& items() const { return m_items; }
    std::vector<MenuItem>& items() { return m_items; }
    // The item text of a command anywhere in the menu, or empty.
    std::string textOf(uint32_t command) const;
    // Every command the menu can issue, depth first.
    std::vector<uint32_t> commands() const;

private:
    std::vector<MenuItem> m_items;
};

// A menu resource by name, matched without regard to case; null when there is none.
std::unique_ptr<Menu> LoadMenu(const std::string& name);

// Puts the menu bar on a top-level window (a copy is kept); an empty menu removes it.
// 1 done, 0 when the handle is not a top-level window.
int SetMenu(WindowHandle window, const Menu& menu);
// The menu bar the window has (empty when none).
Menu GetMenu(WindowHandle window);

// Shows the pop-up at a screen point and waits for the choice; the chosen command is
// posted to owner as WM_COMMAND. Returns 1 when an item was chosen, 0 when dismissed.
int TrackPopupMenu(const Menu& popup, uint32_t flags, int x, int y, WindowHandle owner);

// Accelerator flags.
constexpr uint8_t FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;

struct Accelerator {
    uint8_t flags = FVIRTKEY;
    uint32_t key = 0;      // virtual key with FVIRTKEY, else a character code
    uint32_t command = 0;
};

class AcceleratorTable {
public:
    AcceleratorTable() = default;
    explicit AcceleratorTable(std::vector<Accelerator> entries) : m_entries(std::move(entries)) {}
    // The command for a virtual key with the shift, control and alt state, or 0.
    uint32_t commandFor(uint32_t virtualKey, bool shift, bool control, bool alt) const;
    const std::vector<Accelerator>& entries() const { return m_entries; }

private:
    std::vector<Accelerator> m_entries;
};

// An accelerator table resource by name (case-insensitive); null when there is none.
std::unique_ptr<AcceleratorTable> LoadAccelerators(const std::string& name);

}  // namespace taskora
