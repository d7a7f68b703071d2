/*
 * Makes the stored form of a user code with libsodium and checks typed codes against it; when the
 * library cannot start, hashing yields an empty string and matching yields false.
 */
#include "forms/records/codes/user_codes.h"

#include <sodium.h>

#include <cstring>

namespace taskora {

namespace {

constexpr char kHashPrefix[] = "$argon2id$";

bool sodiumReady() {
    // The static runs sodium_init once; it returns 1 if the library was already set up, hence >=
    // 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::string HashUserCode(const std::string& code) {
    if (!sodiumReady()) return {};
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, code.data(), code.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return hash;
}

bool IsHashedUserCode(const char* stored) {
    // sizeof counts the closing zero, so 10 characters are compared.
    return stored && std::strncmp(stored, kHashPrefix, sizeof kHashPrefix - 1) == 0;
}

bool UserCodeMatches(const char* stored, const std::string& typed) {
    if (!stored || !*stored || !sodiumReady()) return false;
    if (IsHashedUserCode(stored)) return crypto_pwhash_str_verify(stored, typed.data(), typed.size()) == 0;
    // Equal lengths come first, because sodium_memcmp reads length bytes from both sides.
    const size_t length = std::strlen(stored);
    // Only the lengths may show in the time taken; the characters are compared whole.
    return length == typed.size() && sodium_memcmp(stored, typed.data(), length) == 0;
}

void WipeText(std::string& text) {
    // Must come before clear(), after which size() is 0 and nothing would be overwritten.
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    text.clear();
}

}  // namespace taskora
