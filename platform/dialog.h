// Dialogs made from templates in the program's resources: a top-level window with texts,
// buttons, a combo box and group boxes placed in dialog units (a quarter of the average
// character width across, an eighth of the character height down), shown without waiting
// (open) or modally (runModal). A button's click and Escape come to onCommand() with the
// button's id (Escape as IDCANCEL).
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

class DialogWindow : public Window {
public:
    explicit DialogWindow(const DialogTemplate& dialogTemplate);

    // Shows the dialog over owner (0: over nothing), without waiting. 1 ok, 0 failed.
    int open(WindowHandle owner);
    // Shows the dialog over owner and waits, the program's other windows blocked, until it
    // ends. Returns the result given to endDialog, IDCANCEL (2) when it went without one
    // (closed from its title bar, destroyed), -1 when it could not be shown. The object is
    // gone afterwards, also when it could not be shown. Headless, with no test acting in
    // it, its default button answers and the error log says so.
    int runModal(WindowHandle owner);
    // Ends the dialog; a modal one returns result.
    void endDialog(int result);
    // The control of an item (null when the id is not in the template).
    Window* item(int id) const;
    void setItemText(int id, const std::string& latin1Text);
    std::string itemText(int id) const;
    const DialogTemplate& dialogTemplate() const { return m_template; }

    // A button, a command or Escape (as IDCANCEL, 2): the default ends the dialog with 1
    // and 2.
    bool onCommand(int id) override;

protected:
    // Makes the items; a dialog that fills them (a modal one has no other moment) calls it first.
    void setupWindow() override;
    bool onControlNotify(int id, uint16_t code, WindowHandle control) override;
    bool onKeyDown(uint32_t virtualKey) override;

private:
    DialogTemplate m_template;
    std::vector<std::pair<int, Window*>> m_items;
    int* m_modalResult = nullptr;  // where runModal waits for the result
};

}  // namespace taskora
