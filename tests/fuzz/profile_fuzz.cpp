// Any bytes as a profile file: parsing never fails, and what it keeps writes out as a text
// that parses back to the same entries, found again under any letter case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/profile.h"

namespace {

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    taskora::Profile first;
    first.parse(std::string(reinterpret_cast<const char*>(data), size));
    const std::string written = first.text();
    taskora::Profile again;
    again.parse(written);
    if (again.text() != written) std::abort();
    for (const char* section : {"ports", "windows", "devices", "portdevices"}) {
        for (const std::string& key : first.keys(section)) {
            if (!again.has(upper(section), upper(key))) std::abort();
            if (again.get(upper(section), upper(key)) != first.get(section, key)) std::abort();
        }
    }
    return 0;
}
