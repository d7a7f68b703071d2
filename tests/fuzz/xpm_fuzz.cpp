// Any bytes as the lines of an XPM picture text: the reader refuses what it cannot read
// without reading past a line or the line list, and a picture it makes has the stated size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') lines.emplace_back();
        else lines.back() += static_cast<char>(data[i]);
    }
    std::vector<const char*> pointers;
    for (const std::string& line : lines) pointers.push_back(line.c_str());
    taskora::Bitmap picture = taskora::ParseXpm(pointers.data(), static_cast<int>(pointers.size()));
    if (!picture.isEmpty()) {
        int width = 0, height = 0;
        if (std::sscanf(lines[0].c_str(), "%d %d", &width, &height) != 2) std::abort();
        if (picture.width() != width || picture.height() != height) std::abort();
    }
    return 0;
}
