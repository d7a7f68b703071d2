// The input field's text and caret, and what its keys, typed characters and pastes do to
// them, as plain values: MyEditWindow replays these and draws the layout they give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "platform/geometry.h"
#include "platform/messages.h"

namespace taskora {

// The most characters a field holds from typing and pasting.
constexpr size_t kFieldTextLimit = 1023;

// What a field tells its parent (lParam 0).
constexpr uint32_t kFieldKey = WM_USER + 6;        // wParam: the key's code below
constexpr uint32_t kFieldChanged = WM_USER + 9;    // wParam: the field's handle
constexpr uint32_t kFieldMouse = WM_USER + 100;    // left button up or right button down
constexpr uint32_t kFieldNext = WM_USER + 101;     // Tab or Enter
constexpr uint32_t kFieldPrevious = WM_USER + 102; // Shift+Tab or Shift+Enter

// The codes kFieldKey carries for the keys a field hands on.
constexpr uintptr_t kFieldCodeEscape = 103, kFieldCodeUp = 38, kFieldCodeDown = 40, kFieldCodeHelp = 105,
                    kFieldCodeF5 = 15, kFieldCodeSave = 102;

// What a key asks of the window.
struct FieldAction {
    enum Kind {
        kNone,
        kRepaint,       // the caret moved
        kChanged,       // the text changed: repaint and kFieldChanged
        kNotifySelf,    // message with the field's handle (kFieldNext, kFieldPrevious)
        kNotifyCode,    // kFieldKey with code
        kPrintScreen,   // F7
        kPaste,         // Ctrl+V: the clipboard's text through the character rule
        kCopy,          // Ctrl+C: the field's text to the clipboard
    };
    Kind kind = kNone;
    uint32_t message = 0;
    uintptr_t code = 0;
    friend bool operator==(const FieldAction&, const FieldAction&) = default;
};

// How a typed character went in.
enum class TypeResult { kIgnored, kInserted, kFull };

// How a paste went in: the characters inserted, and whether the limit stopped the rest.
struct PasteResult {
    size_t inserted = 0;
    bool full = false;
};

// What of a field is drawn: the characters from first on, each at its x, and the caret's x.
struct FieldLayout {
    size_t first = 0;
    std::string shown;  // the characters drawn, from first
    std::vector<int> x;  // where each of them starts
    int caretX = 0;
};

// The value bar of a field with a range: its width from the left edge and its colour.
struct ValueBar {
    int width = 0;
    Color color = 0;
    friend bool operator==(const ValueBar&, const ValueBar&) = default;
};

constexpr Color kValueBarInside = RGB(0, 255, 0);
constexpr Color kValueBarOutside = RGB(255, 0, 0);

class EditField {
public:
    EditField() = default;
    // The caret starts after the text, so typing goes on from it.
    explicit EditField(std::string text, bool hidden = false, double minimum = 0, double maximum = 0);

    const std::string& text() const { return m_text; }
    // Takes the text as given (a value read from a record is never cut); the caret goes to
    // its end.
    void setText(std::string text);
    size_t caret() const { return m_caret; }
    bool hidden() const { return m_hidden; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    bool hasRange() const { return m_maximum > m_minimum; }
    // The text as drawn: one "*" per character when hidden.
    std::string shownText() const;

    // A key down; shift and control as they were held.
    FieldAction applyKey(uint32_t virtualKey, bool shift, bool control);
    // A character message. Below 32 nothing; a comma after a digit is a point when numLock
    // (the "NumLock" setting) is on; past the limit nothing goes in and the result is kFull.
    TypeResult typeChar(unsigned char ch, bool numLock);
    // Text pasted at the caret, character by character under the same rule.
    PasteResult paste(const std::string& text, bool numLock);

private:
    bool insert(char ch);

    std::string m_text;
    size_t m_caret = 0;
    bool m_hidden = false;
    double m_minimum = 0;
    double m_maximum = 0;
};

// Measures a text in the field's font, in pixels.
using TextWidth = std::function<int(const std::string&)>;

// The first shown character is the smallest k for which the text from k to the caret is
// narrower than the client, so the caret stays in sight; characters are drawn from there
// while the next one still fits.
FieldLayout LayOutField(const std::string& shown, size_t caret, int clientWidth, const TextWidth& width);

// Whether the whole text reads as one number (leading blanks allowed), and its value.
bool FieldNumber(const std::string& text, double* value = nullptr);
// The bar of a field with a range (maximum > minimum) whose text is a number: green over the
// value's part of the width within the range, red over all of it outside; none otherwise.
std::optional<ValueBar> ValueBarOf(const std::string& text, double minimum, double maximum, int clientWidth);
// The number check forms make before they store: with a range the text must be a number
// within it, with maximum = minimum any number passes, with maximum below minimum nothing.
bool NumberCheck(const std::string& text, double minimum, double maximum);
// The text read as a date (day.month.year, with an optional time before it).
TimeValue FieldDate(const std::string& text);

}  // namespace taskora
