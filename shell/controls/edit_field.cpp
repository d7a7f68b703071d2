/*
 * Holds a field's text and caret and computes what is drawn from them. Keys go through applyKey(),
 * which edits at once and returns what is left for the window to do. Typed and pasted characters
 * both pass typeChar(), so the length limit and the comma rule hold for both. The caret stays
 * between 0 and the text's length, which erasing and inserting rely on. The free functions work on
 * plain text and change no field.
 */
#include "shell/controls/edit_field.h"

#include <cmath>

#include "core/numbers.h"

namespace taskora {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

FieldAction repaint() { return {FieldAction::kRepaint}; }
FieldAction changed() { return {FieldAction::kChanged}; }
FieldAction notifySelf(uint32_t message) { return {FieldAction::kNotifySelf, message}; }
FieldAction keyCode(uintptr_t code) { return {FieldAction::kNotifyCode, kFieldKey, code}; }

}  // namespace

EditField::EditField(std::string text, bool hidden, double minimum, double maximum)
    : m_hidden(hidden), m_minimum(minimum), m_maximum(maximum) {
    setText(std::move(text));
}

void EditField::setText(std::string text) {
    m_text = std::move(text);
    m_caret = m_text.size();
}

// One star for each character keeps caret positions valid in the drawn text.
std::string EditField::shownText() const { return m_hidden ? std::string(m_text.size(), '*') : m_text; }

FieldAction EditField::applyKey(uint32_t key, bool shift, bool control) {
    switch (key) {
    case VK_BACK:
        if (m_caret == 0) return {};
        // Steps back first, so the character before the caret goes: in "abc" with the caret at 2,
        // "b" is erased and the caret is at 1.
        m_text.erase(--m_caret, 1);
        return changed();
    case VK_DELETE:
        if (shift || m_caret >= m_text.size()) return {};
        m_text.erase(m_caret, 1);
        return changed();
    case VK_LEFT:
        if (m_caret > 0) --m_caret;
        return repaint();
    case VK_RIGHT:
        if (m_caret < m_text.size()) ++m_caret;
        return repaint();
    case VK_HOME: m_caret = 0; return repaint();
    case VK_END: m_caret = m_text.size(); return repaint();
    case VK_TAB:
    case VK_RETURN: return notifySelf(shift ? kFieldPrevious : kFieldNext);
    case VK_ESCAPE: return keyCode(kFieldCodeEscape);
    case VK_UP: return keyCode(kFieldCodeUp);
    case VK_DOWN: return keyCode(kFieldCodeDown);
    case VK_F1: return keyCode(kFieldCodeHelp);
    case VK_F5: return keyCode(kFieldCodeF5);
    case VK_F12: return keyCode(kFieldCodeSave);
    case VK_F7: return {FieldAction::kPrintScreen};
    case 'V': return control ? FieldAction{FieldAction::kPaste} : FieldAction{};
    // A hidden field's text is a password: it never goes to the clipboard.
    case 'C': return control && !m_hidden ? FieldAction{FieldAction::kCopy} : FieldAction{};
    default: return {};
    }
}

bool EditField::insert(char ch) {
    // A longer text can come in through setText(); it stays whole, but takes no more characters
    // until deletions bring it below the limit.
    if (m_text.size() >= kFieldTextLimit) return false;
    m_text.insert(m_caret++, 1, ch);
    return true;
}

TypeResult EditField::typeChar(unsigned char ch, bool numLock) {
    // The character is unsigned, so Latin-1 letters above 127 pass. Tabs and line breaks are
    // dropped, which joins pasted lines into one.
    if (ch < 32) return TypeResult::kIgnored;
    char c = static_cast<char>(ch);
    // Looks at the text already in the field, so a paste is converted as it goes in: "1,5" becomes
    // "1.5", while "a,5" keeps its comma.
    if (c == ',' && numLock && m_caret > 0 && isDigit(m_text[m_caret - 1])) c = '.';
    return insert(c) ? TypeResult::kInserted : TypeResult::kFull;
}

PasteResult EditField::paste(const std::string& text, bool numLock) {
    PasteResult result;
    for (char c : text) {
        switch (typeChar(static_cast<unsigned char>(c), numLock)) {
        case TypeResult::kInserted: ++result.inserted; break;
        case TypeResult::kFull: result.full = true; return result;
        case TypeResult::kIgnored: break;
        }
    }
    return result;
}

FieldLayout LayOutField(const std::string& shown, size_t caret, int clientWidth, const TextWidth& width) {
    FieldLayout layout;
    caret = std::min(caret, shown.size());
    // The width shrinks as k grows, so the smallest k is found by halving.
    size_t low = 0, high = caret;
    // When not even an empty text is narrower than the client, no start qualifies and drawing
    // begins at the caret. Otherwise high always qualifies and every start below low fails. With
    // characters 10 wide, a client of 45 and the caret at 10, the search tries 5, 8, 7 and 6 and
    // ends at 6.
    if (width("") < clientWidth) {
        while (low < high) {
            const size_t k = low + (high - low) / 2;
            if (width(shown.substr(k, caret - k)) < clientWidth) high = k;
            else low = k + 1;
        }
    }
    layout.first = high;
    for (size_t i = layout.first; i < shown.size(); ++i) {
        if (width(shown.substr(layout.first, i + 1 - layout.first)) > clientWidth) break;
        layout.x.push_back(width(shown.substr(layout.first, i - layout.first)));
        layout.shown += shown[i];
    }
    layout.caretX = width(shown.substr(layout.first, caret - layout.first));
    return layout;
}

bool FieldNumber(const std::string& text, double* value) {
    const char* start = text.c_str();
    const char* end = start;
    const double v = ParseNumber(start, &end);
    // The end must lie at the text's full length, so an embedded zero byte is refused as well as
    // trailing characters. On failure *value is left alone.
    if (end == start || end != start + text.size() || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}

std::optional<ValueBar> ValueBarOf(const std::string& text, double minimum, double maximum, int clientWidth) {
    double v = 0;
    if (!(maximum > minimum) || !FieldNumber(text, &v)) return std::nullopt;
    if (v < minimum || v > maximum) return ValueBar{clientWidth, kValueBarOutside};
    // In a range of 0 to 200, "50" in a client 120 wide gives a bar of 30 pixels; a value equal to
    // the minimum gives width 0.
    return ValueBar{static_cast<int>((v - minimum) / (maximum - minimum) * clientWidth), kValueBarInside};
}

bool NumberCheck(const std::string& text, double minimum, double maximum) {
    double v = 0;
    // With a field's default limits of 0 and 0 any finite number passes, but an empty text still
    // fails.
    if (maximum < minimum || !FieldNumber(text, &v)) return false;
    return maximum == minimum || (v >= minimum && v <= maximum);
}

TimeValue FieldDate(const std::string& text) {
    DateRecord record;
    ParseDateText(text.c_str(), record);
    return ValueOfDate(record);
}

}  // namespace taskora
