/*
 * Copies, joins, measures and compares short Latin-1 texts, with null read as empty and lengths
 * capped through boundedLength. That function stops one character past the limit, so 32,001 stands
 * for any over-long text and callers can tell it from a full one. Loose matching goes through a
 * fold table computed at compile time.
 */
#include "core/text_helpers.h"

#include <array>
#include <cstring>

namespace taskora {

namespace {

const char* orEmpty(const char* text) { return text ? text : ""; }

// Characters before the terminator, looking at no more than limit + 1 of them.
uint32_t boundedLength(const char* text, uint32_t limit) {
    return uint32_t(strnlen(orEmpty(text), size_t(limit) + 1));
}

constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = ' ';
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) {
        t[c] = static_cast<unsigned char>(c);
        t[c + 32] = static_cast<unsigned char>(c);
    }
    // Must follow the loop above, which has set both letters to themselves.
    t['W'] = t['w'] = 'V';
    t['Q'] = t['q'] = 'O';
    auto range = [&t](int from, int to, char base) {
        for (int c = from; c <= to; ++c) {
            t[c] = static_cast<unsigned char>(base);
            // 0xD7 and 0xF7 are in no range and stay spaces. 0xFF is set on its own below, as its
            // capital is not 32 lower.
            t[c + 0x20] = static_cast<unsigned char>(base);  // the small letter, 32 above
        }
    };
    range(0xC0, 0xC6, 'A');  // À-Æ
    range(0xC7, 0xC7, 'C');  // Ç
    range(0xC8, 0xCB, 'E');  // È-Ë
    range(0xCC, 0xCF, 'I');  // Ì-Ï
    range(0xD0, 0xD0, 'D');  // Ð
    range(0xD1, 0xD1, 'N');  // Ñ
    range(0xD2, 0xD6, 'O');  // Ò-Ö
    range(0xD8, 0xD8, 'O');  // Ø
    range(0xD9, 0xDC, 'U');  // Ù-Ü
    range(0xDD, 0xDD, 'Y');  // Ý
    t[0xFF] = 'Y';           // ÿ
    return t;
}

constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

}  // namespace

// The macros spell out the 256 entries as constants, 4, 16 and 64 at a time, because a plain array
// cannot be initialised from a std::array.
const unsigned char FoldTable[256] = {
#define F(i) kFold[i], kFold[i + 1], kFold[i + 2], kFold[i + 3]
#define F16(i) F(i), F(i + 4), F(i + 8), F(i + 12)
#define F64(i) F16(i), F16(i + 16), F16(i + 32), F16(i + 48)
    F64(0), F64(64), F64(128), F64(192)
#undef F64
#undef F16
#undef F
};

uint32_t TextLength(const char* text) {
    uint32_t length = boundedLength(text, kMaxText);
    return length > kMaxText ? 0 : length;
}

char* TextCopy(char* target, const char* text) {
    if (!target) return target;
    uint32_t length = boundedLength(text, kMaxText);  // at most 32,001
    // memcpy requires that text and target do not overlap.
    std::memcpy(target, orEmpty(text), length);
    target[length] = 0;
    return target;
}

char* TextCopyBounded(char* target, uint32_t capacity, const char* text) {
    if (!target || capacity == 0) return target;
    // One byte is kept for the terminator: with capacity 8, "catalogue" becomes "catalog".
    size_t length = strnlen(orEmpty(text), capacity - 1);
    std::memcpy(target, orEmpty(text), length);
    target[length] = 0;
    return target;
}

char* TextAppend(char* target, const char* text) {
    if (!target) return target;
    // Real lengths, so that an over-long target is emptied rather than written over.
    uint32_t have = boundedLength(target, kMaxText);
    uint32_t add = boundedLength(text, kMaxText);
    // A combined length of 31,999 is still written and 32,000 empties target. An over-long target
    // counts as 32,001, so it is emptied even when text is empty.
    if (have + add >= kMaxText) {
        target[0] = 0;
        return target;
    }
    std::memcpy(target + have, orEmpty(text), add);
    target[have + add] = 0;
    return target;
}

int TextEqual(const char* a, const char* b) {
    return std::strncmp(orEmpty(a), orEmpty(b), kMaxText - 1) == 0 ? 1 : 0;
}

int TextEqualPrefix(const char* a, const char* b, uint32_t n) {
    if (n == 0 || n >= kMaxText) return 1;
    if (!a) return !b || !*b;
    if (!b) return !*a;
    return std::strncmp(a, b, n) == 0 ? 1 : 0;
}

// "Qv 12" matches "ow-123": Q and o both fold to O, v and w to V, the space and the hyphen are
// skipped, 1 and 2 agree, and then the first text ends.
int FoldedMatch(const char* a, const char* b) {
    if (!a) return !b || !*b;
    if (!b) return !*a;
    auto fold = [](char c) { return FoldTable[static_cast<unsigned char>(c)]; };
    for (uint32_t agreed = 0; agreed < kMaxText; ++agreed) {
        while (*a && fold(*a) == ' ') ++a;
        while (*b && fold(*b) == ' ') ++b;
        if (!*a || !*b) return 1;
        if (fold(*a) != fold(*b)) return 0;
        ++a;
        ++b;
    }
    return 1;
}

// A length of 5 takes 8 bytes and one of 8 takes 12. An over-long text has length 0 here and so
// takes 4.
uint32_t StoredTextSizeOf(const char* text) { return StoredTextSize(TextLength(text)); }

}  // namespace taskora
