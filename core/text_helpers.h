// The small text helpers every part uses. Texts are zero-terminated 8-bit Latin-1 and at
// most 32,000 characters long; a null text counts as empty unless said otherwise.
#pragma once

#include <cstdint>

namespace taskora {

inline constexpr uint32_t kMaxText = 32000;

// Characters up to the terminator; a text longer than 32,000 characters has length 0.
uint32_t TextLength(const char* text);

// Copies text into target and terminates it; a null text gives an empty target. Stops after
// 32,001 characters and terminates there (target must hold 32,002 bytes for such a text).
// Yields target.
char* TextCopy(char* target, const char* text);
// The same into a target of capacity bytes: at most capacity - 1 characters, always
// terminated. Yields target.
char* TextCopyBounded(char* target, uint32_t capacity, const char* text);

// Appends text to target; when the combined text would reach 32,000 characters target is
// left empty instead. Yields target.
char* TextAppend(char* target, const char* text);

// 1 when a and b are the same text (case-sensitive; only the first 31,999 characters
// count), else 0. A null text equals the empty text.
int TextEqual(const char* a, const char* b);

// 1 when the first n characters of a and b agree (the comparison stops at the end of the
// texts, so a shorter text agrees only with the same text); n of 0 or 32,000 and more
// gives 1. A null a equals a null or empty b; a null b equals an empty a.
int TextEqualPrefix(const char* a, const char* b, uint32_t n);

// Character folding for loose matching: digits and space stay, letters become their plain
// capital (accented Latin-1 letters their base letter), W becomes V and Q becomes O, and
// every other character becomes a space.
extern const unsigned char FoldTable[256];

// 1 when a and b agree through FoldTable, characters folding to a space being skipped in
// each text; the match holds as soon as either text ends (either may be a folded prefix of
// the other) or after 32,000 agreeing characters. A null a matches a null or empty b; a
// null b matches an empty a.
int FoldedMatch(const char* a, const char* b);

// Bytes a text of length characters takes in a stored image: the length with its two
// lowest bits cleared, plus 4 (at least one terminating zero, next item 4-byte aligned).
inline constexpr uint32_t StoredTextSize(uint32_t length) { return (length & ~3u) + 4; }
// The same for a text (its TextLength).
uint32_t StoredTextSizeOf(const char* text);

}  // namespace taskora
