// Numbers to and from text, as the engine reads them from definition files, forms and
// instrument records. Locale-independent: a point is always the decimal separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace taskora {

// Skips leading white space (tab, line feed, vertical tab, form feed, carriage return,
// space), takes an optional + or - sign, then digits, an optional point with digits and an
// optional e or E with an optional sign and digits; reading stops at the first character
// that does not fit. A text without digits (or null) yields 0. When end is given it
// receives the first character not read (the text itself when nothing was read).
double ParseNumber(const char* text, const char** end = nullptr);

// The same white space and sign, then decimal digits. Values beyond the 32-bit range are
// held at its limits rather than wrapped.
int32_t ParseInteger(const char* text, const char** end = nullptr);

// Signed decimal into target (always terminated); yields the characters written.
int IntegerText(long long value, char* target, size_t size);
std::string IntegerText(long long value);

// The general number form: 18 significant digits; 0 for a magnitude of 1.7e300 or more, of
// 1.7e-300 or less, or not a number; d.ddd...e+n when the decimal exponent of the leading
// digit is above 9 or below -3, plain decimal otherwise; trailing zeros and a trailing
// point are dropped.
std::string GeneralNumberText(double value);
int GeneralNumberText(double value, char* target, size_t size);

// The value of a 16-bit record field: truncated toward zero, the low 16 bits taken as two's
// complement (70000 gives 4464, -32769 gives 32767). Values beyond the 64-bit range are held
// at its limits first; not a number gives 0.
int16_t TruncateToInt16(double value);

}  // namespace taskora
