/*
 * Edits the text of a masked input area one key at a time. ApplyMaskKey first brings the buffer to
 * the mask's form, checked against EmptyForm as the template, then hands the key to that mask's
 * place or erase helper. No state is kept between calls: the caller's buffer holds the whole entry
 * and has to come back with the next key.
 */
#include "forms/questionnaire/input_mask.h"

#include <cctype>
#include <cstring>

namespace taskora {

namespace {

constexpr char kFree = '_';
constexpr size_t kIdentityDigits = 9;
constexpr size_t kNumberWidth = 10;

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Whether buffer has the mask's shape: its length, and its fixed characters in place.
bool hasForm(InputMask mask, const std::string& buffer) {
    // Blank positions of the template are not compared, so for a number only the length of ten
    // counts.
    const std::string empty = EmptyForm(mask);
    if (buffer.size() != empty.size()) return false;
    for (size_t i = 0; i < empty.size(); ++i)
        if (empty[i] != kFree && empty[i] != ' ' && buffer[i] != empty[i]) return false;
    return true;
}

// The nine digit places of the identity code: six before the "-", three after it.
bool isDigitPlace(size_t i) { return i < 6 || (i > 6 && i < 10); }

// Fills the first free digit place; the ninth digit, at index 9, also fills index 10 with the
// check character. Thus "000000-04__" and '2' give "000000-042B", since 42 mod 31 is 11. A full
// code stays as it is and yields false.
bool identityKey(std::string& code, char c) {
    if (!isDigit(c)) return false;  // the code holds digits only up to its check character
    for (size_t i = 0; i < 10; ++i) {
        if (!isDigitPlace(i) || code[i] != kFree) continue;
        code[i] = c;
        if (i != 9) return false;
        std::string digits = code.substr(0, 6) + code.substr(7, 3);
        code[10] = IdentityCheckCharacter(digits);
        return true;
    }
    return false;
}

void identityErase(std::string& code) {
    for (size_t i = 10; i-- > 0;) {
        if (!isDigitPlace(i) || code[i] == kFree) continue;
        code[i] = kFree;
        code[10] = kFree;  // the check character belongs to the nine digits
        return;
    }
}

// Yields true only for the character that fills the last "_". A key on a full buffer changes
// nothing and yields false, so it does not complete the entry again.
bool placeIntoFree(std::string& buffer, char c) {
    const size_t free = buffer.find(kFree);
    if (free == std::string::npos) return false;
    buffer[free] = c;
    return buffer.find(kFree) == std::string::npos;
}

// Compares with the empty form to pass over "/" and "-": "12/0_" becomes "12/__", then "1_/__".
void eraseLastPlaced(std::string& buffer, const std::string& empty) {
    for (size_t i = buffer.size(); i-- > 0;) {
        if (empty[i] != kFree || buffer[i] == kFree) continue;
        buffer[i] = kFree;
        return;
    }
}

// Free positions are blanks here, and filling the last one is not reported: a number may be
// shorter than the buffer.
void numberKey(std::string& buffer, char c) {
    const size_t free = buffer.find(' ');
    if (free != std::string::npos) buffer[free] = c;
}

// Blanks the last of the leading digits and points.
void numberErase(std::string& buffer) {
    size_t run = 0;
    while (run < buffer.size() && (isDigit(buffer[run]) || buffer[run] == '.')) ++run;
    if (run > 0) buffer[run - 1] = ' ';
}

}  // namespace

InputMask MaskOf(const char* muoto) {
    if (!muoto) return InputMask::kNone;
    if (std::strcmp(muoto, "sosiaaliturvatunnus") == 0) return InputMask::kIdentityCode;
    if (std::strcmp(muoto, "datevali") == 0) return InputMask::kDateRange;
    if (std::strcmp(muoto, "daymonth") == 0) return InputMask::kDayMonth;
    if (std::strcmp(muoto, "lukuarvo") == 0) return InputMask::kNumber;
    return InputMask::kNone;
}

std::string EmptyForm(InputMask mask) {
    switch (mask) {
    case InputMask::kIdentityCode: return "______-____";
    case InputMask::kDateRange: return "__/__/__-__/__/__";
    case InputMask::kDayMonth: return "__/__";
    case InputMask::kNumber: return std::string(kNumberWidth, ' ');
    case InputMask::kNone: break;
    }
    return {};
}

char IdentityCheckCharacter(const std::string& digits) {
    static const char kChecks[] = "0123456789ABCDEFHJKLMNPRSTUVWXY";
    if (digits.size() != kIdentityDigits) return 0;
    // Nine digits stay below 1,000,000,000, which fits even a 32-bit long.
    long number = 0;
    for (char c : digits) {
        if (!isDigit(c)) return 0;
        number = number * 10 + (c - '0');
    }
    return kChecks[number % 31];
}

bool ApplyMaskKey(InputMask mask, std::string& buffer, const char* keyText) {
    if (mask == InputMask::kNone || !keyText || !*keyText) return false;
    // The helpers index fixed positions such as code[10], so a buffer of another form has to be
    // replaced before they run.
    if (!hasForm(mask, buffer)) buffer = EmptyForm(mask);
    const bool erase = keyText[0] == '#';
    switch (mask) {
    case InputMask::kIdentityCode:
        if (erase) identityErase(buffer);
        else return identityKey(buffer, keyText[0]);
        return false;
    case InputMask::kDateRange:
    case InputMask::kDayMonth:
        if (erase) eraseLastPlaced(buffer, EmptyForm(mask));
        else return placeIntoFree(buffer, keyText[0]);
        return false;
    case InputMask::kNumber:
        if (erase) numberErase(buffer);
        else numberKey(buffer, keyText[0]);
        return false;
    case InputMask::kNone: break;
    }
    return false;
}

}  // namespace taskora
