// The program's own single-line input field: a bordered child drawn by the program, with
// its caret, horizontal scrolling, hidden mode and a value bar for a numeric range. It tells
// its parent what happens through the messages of edit_field.h and takes the keyboard
// focus only from a left click (or SetFocus). Paste (Ctrl+V, the middle button) goes
// through the same character rule as typing; Ctrl+C copies the text of a field that is not
// hidden.
#pragma once

#include <string>

#include "platform/window.h"
#include "shell/controls/edit_field.h"

namespace taskora {

class DeviceContext;

class MyEditWindow : public Window {
public:
    // A plain field, a field whose characters show as "*", and a numeric field whose text
    // is checked against minimum ... maximum.
    MyEditWindow(int id, const std::string& text);
    MyEditWindow(int id, const std::string& text, bool hidden);
    MyEditWindow(int id, const std::string& text, double minimum, double maximum);

    // Makes the field a child of parent with the id given at construction. 1 made, 0 not
    // (the object is then the caller's to delete).
    int place(Window* parent, int x, int y, int width, int height);

    // Copies the text and repaints.
    void setText(const std::string& latin1Text);
    const std::string& text() const { return m_field.text(); }
    size_t textLength() const { return m_field.text().size(); }
    const EditField& field() const { return m_field; }
    // The number check forms make (edit_field.h), and the text read as a number and as a date.
    bool numberCheck() const { return NumberCheck(text(), m_field.minimum(), m_field.maximum()); }
    double number() const;
    TimeValue date() const { return FieldDate(text()); }

    // What the long-text editor shows above its text: the first label, else the second;
    // the size in millimetres of that label.
    void setLabels(const std::string& first, const std::string& second);
    const std::string& firstLabel() const { return m_firstLabel; }
    const std::string& secondLabel() const { return m_secondLabel; }
    void setTextSize(double millimetres) { m_textSizeMm = millimetres; }
    double textSize() const { return m_textSizeMm; }

    void paint(DeviceContext& dc, const Rect& invalid) override;

    // The last layout painted (tests read it).
    const FieldLayout& lastLayout() const { return m_layout; }

private:
    MyEditWindow(int id, EditField field);
    bool onKeyDown(uint32_t key) override;
    bool onChar(unsigned char ch) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onMouseUp(MouseButton button, Point at, MouseKeys keys) override;
    bool onFocusGained() override;
    bool onFocusLost() override;
    void run(const FieldAction& action);
    void pasteText(const std::string& latin1Text);
    void changed();
    void notify(uint32_t message, uintptr_t wParam);

    int m_id;
    EditField m_field;
    std::string m_firstLabel;
    std::string m_secondLabel;
    double m_textSizeMm = 5;
    bool m_hasCaret = false;
    FieldLayout m_layout;
};

// Whether the running application has the setting "NumLock" (with any value or none).
bool NumLockSetting();

}  // namespace taskora
