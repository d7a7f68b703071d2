/*
 * Converts between text and numbers. The two parsers scan a number at the start of the text after
 * optional blanks and report through end where it stopped; the formatters write either a string or
 * a caller's buffer, cutting what does not fit. Decimal points do not depend on the desktop's
 * locale as long as the cached "C" locale could be made. TruncateToInt16 stands apart and narrows
 * a double by wrapping.
 */
#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace taskora {

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipDigits(const char* p) {
    while (isDigit(*p)) ++p;
    return p;
}

// strtod follows LC_NUMERIC, which a desktop may set to a comma; the engine's numbers
// always use a point.
locale_t cLocale() {
    // Made on the first call and kept for the life of the process; when newlocale fails it stays
    // null and ParseNumber falls back to plain strtod.
    static locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

// Marks out the number by hand first, then converts just that span. Without a number it yields 0
// and leaves *end at text itself, before any blanks, which is how a caller tells this from a real
// 0.
double ParseNumber(const char* text, const char** end) {
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (isBlank(*p)) ++p;
    const char* numberStart = p;
    if (*p == '+' || *p == '-') ++p;
    const char* digitsStart = p;
    p = skipDigits(p);
    bool anyDigit = p != digitsStart;
    if (*p == '.') {
        const char* fraction = p + 1;
        const char* afterFraction = skipDigits(fraction);
        // A point needs a digit on at least one side: "5." and ".5" are numbers, "." is not.
        if (anyDigit || afterFraction != fraction) {
            anyDigit = anyDigit || afterFraction != fraction;
            p = afterFraction;
        }
    }
    if (!anyDigit) return 0;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        // An exponent without digits is left unread: "2e+" gives 2 with *end at the 'e'.
        if (isDigit(*exponent)) p = skipDigits(exponent);
    }
    if (end) *end = p;
    // from_chars reads exactly this syntax apart from a leading '+'.
    const char* first = *numberStart == '+' ? numberStart + 1 : numberStart;
    double value = 0;
    auto result = std::from_chars(first, p, value);
    if (result.ec == std::errc() && result.ptr == p) return value;
    // Beyond the range of a double: strtod gives infinity or zero with the right sign.
    std::string number(numberStart, p);
    locale_t locale = cLocale();
    if (locale) return strtod_l(number.c_str(), nullptr, locale);
    return std::strtod(number.c_str(), nullptr);
}

// Saturates at the int32_t limits instead of wrapping; *end still passes every digit.
int32_t ParseInteger(const char* text, const char** end) {
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (isBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!isDigit(*p)) return 0;
    // Accumulated as a negative number so that the lowest value fits exactly.
    constexpr int64_t limit = -int64_t(std::numeric_limits<int32_t>::min());
    int64_t magnitude = 0;
    while (isDigit(*p)) {
        // Growth stops once magnitude exceeds 2147483648, so it never passes 21474836489 and
        // cannot overflow 64 bits.
        if (magnitude <= limit) magnitude = magnitude * 10 + (*p - '0');
        ++p;
    }
    if (end) *end = p;
    if (negative) return magnitude >= limit ? std::numeric_limits<int32_t>::min() : int32_t(-magnitude);
    return magnitude > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                            : int32_t(magnitude);
}

int IntegerText(long long value, char* target, size_t size) {
    if (!target || size == 0) return 0;
    int written = std::snprintf(target, size, "%lld", value);
    if (written < 0) {
        target[0] = 0;
        return 0;
    }
    // snprintf returns the length it wanted: 12345 into 4 bytes stores "123" and yields 3.
    return written < int(size) ? written : int(size) - 1;
}

std::string IntegerText(long long value) {
    char text[32];
    IntegerText(value, text, sizeof text);
    return text;
}

std::string GeneralNumberText(double value) {
    double magnitude = std::fabs(value);
    // Written as a negation so that NaN fails it too; NaN, infinities and zero all become "0".
    if (!(magnitude < 1.7e300) || magnitude <= 1.7e-300) return "0";
    // The shortest digits that read back as the same double: never more than the 18
    // significant digits of the form, and free of binary noise (0.1 stays 0.1).
    char scientific[64];
    auto result = std::to_chars(scientific, scientific + sizeof scientific - 1, magnitude,
                                std::chars_format::scientific);
    *result.ptr = 0;
    char digits[32];
    int count = 0;
    const char* p = scientific;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.' && count < 18) digits[count++] = *p;
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (count > 1 && digits[count - 1] == '0') --count;
    digits[count] = 0;

    std::string text = value < 0 ? "-" : "";
    // Exponents -3 to 9 are written plainly; 0.0001 becomes "1e-4".
    if (exponent > 9 || exponent < -3) {
        text += digits[0];
        if (count > 1) {
            text += '.';
            text.append(digits + 1, count - 1);
        }
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "e%+d", exponent);
        return text + suffix;
    }
    if (exponent < 0) {
        text += "0.";
        // 0.0025 has digits "25" and exponent -3, so two zeros follow the point.
        text.append(size_t(-exponent - 1), '0');
        return text + digits;
    }
    int integerDigits = exponent + 1;
    if (count <= integerDigits) {
        text.append(digits, count);
        // 1200 has digits "12" and exponent 3, so two zeros fill the four places.
        text.append(size_t(integerDigits - count), '0');
        return text;
    }
    text.append(digits, integerDigits);
    text += '.';
    return text.append(digits + integerDigits, count - integerDigits);
}

int GeneralNumberText(double value, char* target, size_t size) {
    if (!target || size == 0) return 0;
    std::string text = GeneralNumberText(value);
    size_t length = text.size() < size ? text.size() : size - 1;
    std::memcpy(target, text.data(), length);
    target[length] = 0;
    return int(length);
}

// Drops the fraction and keeps the low 16 bits: 70000.9 gives 4464, 32768 gives -32768.
int16_t TruncateToInt16(double value) {
    if (std::isnan(value)) return 0;
    double whole = std::trunc(value);
    int64_t integer;
    // Casting a double outside int64_t is undefined, so such values are clamped first.
    if (whole >= 9223372036854775808.0)
        integer = std::numeric_limits<int64_t>::max();
    else if (whole < -9223372036854775808.0)
        integer = std::numeric_limits<int64_t>::min();
    else
        integer = int64_t(whole);
    return int16_t(uint16_t(uint64_t(integer) & 0xFFFFu));
}

}  // namespace taskora
