// Catalogue lookup and formatting on arbitrary catalogue bytes: the first four bytes pick
// the number and the target size, the rest is the catalogue. A found text is then used as
// a format with a fixed set of arguments, as callers use them.
#include "core/message_catalogue.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    int number = int((data[0] << 8 | data[1]) % 33000);
    size_t targetSize = 1 + (data[2] << 8 | data[3]) % 600;
    const char* catalogue = reinterpret_cast<const char*>(data + 4);
    std::vector<char> target(targetSize);
    int found = taskora::MessageTextIn(catalogue, size - 4, number, target.data(), target.size());
    if (std::strlen(target.data()) >= targetSize) __builtin_trap();
    if (!found && target[0] != 0) __builtin_trap();
    char line[512];
    taskora::FormatText(target.data(), line, sizeof line, {"WinMain", 12L, 3, 2.5});
    if (std::strlen(line) >= sizeof line) __builtin_trap();
    return 0;
}
