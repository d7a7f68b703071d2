/*
 * Each conversion makes one pass over the bytes and appends to a new string: one byte per
 * character towards Latin-1, one or two towards UTF-8.
 */
#include "core/latin1.h"

namespace taskora {

std::string ToLatin1(std::string_view utf8) {
    std::string out;
    // Enough for any input, as each round uses up at least one byte and writes exactly one.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        // Length of the sequence this lead byte announces, and whether it is well formed.
        size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool wellFormed = length != 0 && i + length <= utf8.size();
        for (size_t k = 1; wellFormed && k < length; ++k)
            wellFormed = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        // Only this byte is used up; the ones after it are looked at afresh.
        if (!wellFormed) {
            out.push_back(char(c));
            continue;
        }
        // The mask keeps the lead byte's 7 - length low bits: for C3 A4 that is 3, and 3 << 6 |
        // 0x24 gives 0xE4.
        unsigned code = c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(code <= 0xFF ? char(code) : '?');
        i += length - 1;
    }
    return out;
}

std::string ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size() + latin1.size() / 8);
    for (char ch : latin1) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            // Here c >> 6 is 2 or 3, so two bytes suffice: 0xE4 becomes C3 A4.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace taskora
