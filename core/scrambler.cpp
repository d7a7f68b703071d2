/*
 * XORs a buffer with up to four repeating key texts: three kept here for the whole process and one
 * passed with the call. Each text gets its own KeyWalk, started from the file position, so 100
 * bytes at offset 0 come out the same as 60 at 0 followed by 40 at 60. Keys must therefore be set
 * before the first read or write that depends on them.
 */
#include "core/scrambler.h"

#include <cassert>
#include <cstring>

namespace taskora {

namespace {

const char* const kDefaultKeys[3] = {
    "Zelvanomatics TASKORA",
    "tietokanta kysely lomake 1992",
    "Ku8#tR2!qLm",
};

std::string* keys() {
    static std::string texts[3] = {kDefaultKeys[0], kDefaultKeys[1], kDefaultKeys[2]};
    return texts;
}

// Each key is walked with its own index, which wraps instead of taking P mod L per byte.
struct KeyWalk {
    const unsigned char* text;
    uint32_t length;
    uint32_t index;

    // A position of 25 in a key of 11 bytes starts at index 3. An empty key starts at 0, which
    // avoids a division by zero.
    KeyWalk(const char* key, size_t size, uint32_t position)
        : text(reinterpret_cast<const unsigned char*>(key)),
          length(static_cast<uint32_t>(size)),
          index(length ? position % length : 0) {}

    unsigned char next() {
        // XOR with 0 changes nothing, so an empty key drops out.
        if (!length) return 0;
        unsigned char c = text[index];
        if (++index == length) index = 0;
        return c;
    }
};

}  // namespace

void Scrambler(char* buffer, uint32_t count, uint32_t startPosition, const char* keyText) {
    if (!buffer || count == 0) return;
    const std::string* k = keys();
    KeyWalk a(k[0].data(), k[0].size(), startPosition);
    KeyWalk b(k[1].data(), k[1].size(), startPosition);
    KeyWalk c(k[2].data(), k[2].size(), startPosition);
    KeyWalk d(keyText ? keyText : "", keyText ? std::strlen(keyText) : 0, startPosition);
    for (uint32_t i = 0; i < count; ++i)
        buffer[i] = static_cast<char>(static_cast<unsigned char>(buffer[i]) ^ a.next() ^ b.next() ^ c.next() ^ d.next());
}

void SetScramblerKeys(const char* key1, const char* key2, const char* key3) {
    const char* given[3] = {key1, key2, key3};
    // All three are replaced on each call: a null or empty text brings back the default, not the
    // text set earlier.
    for (int i = 0; i < 3; ++i) keys()[i] = (given[i] && *given[i]) ? given[i] : kDefaultKeys[i];
}

void ResetScramblerKeys() { SetScramblerKeys(nullptr, nullptr, nullptr); }

// There are three keys; another number is a mistake of the caller, and reads key 0.
const std::string& ScramblerKey(int i) {
    assert(i >= 0 && i < 3 && "there are three scrambler keys");
    return keys()[(i >= 0 && i < 3) ? i : 0];
}

const char* DefaultScramblerKey(int i) {
    assert(i >= 0 && i < 3 && "there are three scrambler keys");
    return kDefaultKeys[(i >= 0 && i < 3) ? i : 0];
}

}  // namespace taskora
