// Texts inside the program are 8-bit Latin-1, as the definition files are. Source files
// and the Linux desktop speak UTF-8; these are the only two conversions between them.
#pragma once

#include <string>
#include <string_view>

namespace taskora {

// UTF-8 to Latin-1. Characters beyond U+00FF become '?', malformed bytes are taken as
// Latin-1 as they stand (so a text that already is Latin-1 passes through unchanged).
std::string ToLatin1(std::string_view utf8);

// Latin-1 to UTF-8.
std::string ToUtf8(std::string_view latin1);

// A Finnish literal written in code ("käynnistä"), as the engine spells it.
inline std::string L1(std::string_view utf8Literal) { return ToLatin1(utf8Literal); }

}  // namespace taskora
