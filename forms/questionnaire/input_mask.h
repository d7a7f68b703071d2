// The masks of questionnaire input areas ("muoto"): the buffer an area shows, what a key of
// the on-screen keypad does to it, and when the entry is complete. A buffer never grows
// past its mask's empty form: a full mask ignores further characters.
#pragma once

#include <string>

namespace taskora {

enum class InputMask {
    kNone,          // no "muoto", or one of no known kind: keys are ignored
    kIdentityCode,  // "sosiaaliturvatunnus": the Finnish personal identity code
    kDateRange,     // "datevali"
    kDayMonth,      // "daymonth"
    kNumber,        // "lukuarvo"
};

InputMask MaskOf(const char* muoto);
// The buffer of an empty entry ("" for kNone).
std::string EmptyForm(InputMask mask);

// Applies one key's text to buffer: a text beginning with "#" erases the last character
// entered, any other places its first character into the first free position. A buffer
// that is not of the mask's form is taken as the empty form. Yields true when the key made
// the entry complete (the identity code's ninth digit, a date mask's last position).
bool ApplyMaskKey(InputMask mask, std::string& buffer, const char* keyText);

// The check character of the identity code whose nine digits (birth date and individual
// number) are given: the digits read as one number, mod 31, into
// "0123456789ABCDEFHJKLMNPRSTUVWXY". 0 when digits is not nine digits.
char IdentityCheckCharacter(const std::string& digits);

}  // namespace taskora
