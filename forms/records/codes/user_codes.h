// The codes (passwords) of the users who may log in, as the records of the group
// "käyttäjätunnus" keep them: a salted Argon2id hash in libsodium's string form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), never the code itself. A record written by an
// older installation may still hold a plain code; it is still accepted, as a weakness the
// login reports.
#pragma once

#include <string>

namespace taskora {

// The stored form of code: a fresh salt and the hash, or empty when it could not be made
// (out of memory). The code is never kept anywhere else.
std::string HashUserCode(const std::string& code);

// Whether a stored value is a hash made by HashUserCode (any other value is a plain code).
bool IsHashedUserCode(const char* stored);

// Whether typed is the code stored: a hash is verified, a plain code compared in constant
// time. A null or empty stored value matches nothing.
bool UserCodeMatches(const char* stored, const std::string& typed);

// Overwrites the text's characters before it is let go (a typed code).
void WipeText(std::string& text);

}  // namespace taskora
