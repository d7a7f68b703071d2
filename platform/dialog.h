// Dialogs made from templates in the program's resources: a modeless top-level window
// with texts, buttons, a combo box and group boxes placed in dialog units (a quarter of
// the average character width across, an eighth of the character height down). A button's
// click and Escape come to onCommand() with the button's id (Escape as IDCANCEL).
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/window.h"

namespace taskora {

struct DialogItem {
    enum Kind { Text, Button, DefaultButton, ComboBox, GroupBox };
    Kind kind = Text;
    int id = -1;           // -1: an item nobody asks for
    std::string text;      // Latin-1
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
};

struct DialogTemplate {
    std::string name;
    std::string caption;
    int width = 0, height = 0;  // dialog units
    std::vector<DialogItem> items;
};

// The dialog resource of that name (case-insensitive), or null.
const DialogTemplate* FindDialogTemplate(const std::string& name);

// Dialog units to pixels with the system font.
Point DialogUnitsToPixels(int x, int y);

class StaticText : public Window {
public:
    StaticText();
};

class GroupBox : public Window {
public:
    GroupBox();
};

class ComboBox : public Window {
public:
    ComboBox();
    void setItems(const std::vector<std::string>& latin1Items);
    std::vector<std::string> items() const;
    // The chosen position, -1 for none.
    int selection() const;
    void setSelection(int position);
};

class DialogWindow : public Window {
public:
    explicit DialogWindow(const DialogTemplate& dialogTemplate);

    // Shows the dialog over owner (0: over nothing), without waiting. 1 ok, 0 failed.
    int open(WindowHandle owner);
    // The control of an item (null when the id is not in the template).
    Window* item(int id) const;
    void setItemText(int id, const std::string& latin1Text);
    std::string itemText(int id) const;
    const DialogTemplate& dialogTemplate() const { return m_template; }

    // A button, a command or Escape (as IDCANCEL, 2): the default closes the dialog on 1
    // and 2.
    bool onCommand(int id) override;

private:
    void setupWindow() override;
    bool onControlNotify(int id, uint16_t code, WindowHandle control) override;
    bool onKeyDown(uint32_t virtualKey) override;

    DialogTemplate m_template;
    std::vector<std::pair<int, Window*>> m_items;
};

}  // namespace taskora
