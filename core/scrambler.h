// The scrambling of the scrambled file modes (8-14): a byte-wise XOR that is its own
// inverse. The byte at absolute file offset P is XORed with key1[P mod |key1|],
// key2[P mod |key2|], key3[P mod |key3|] and KeyText[P mod |KeyText|], so the result
// depends only on P: buffers may be of any size and a read may start anywhere.
//
// The three key texts are a setting of the installation (the start-up reads them from the
// profile); files scrambled by one installation read back only with its key texts. The
// built-in defaults are what installations use unless they set their own.
#pragma once

#include <cstdint>
#include <string>

namespace taskora {

// Scrambles (or unscrambles) count bytes of buffer that sit at file offset startPosition.
// An empty or null key text takes no part.
void Scrambler(char* buffer, uint32_t count, uint32_t startPosition, const char* keyText);

// Sets the three key texts (Latin-1); a null or empty text keeps that key's default.
void SetScramblerKeys(const char* key1, const char* key2, const char* key3);
// Back to the built-in key texts.
void ResetScramblerKeys();
// The key text in use, i from 0 to 2.
const std::string& ScramblerKey(int i);
// The built-in key text i.
const char* DefaultScramblerKey(int i);

}  // namespace taskora
