// Any bytes as a compressed (SZDD) file: expansion refuses what is damaged without reading
// outside the data, gives exactly the stated length when it succeeds, and any bytes
// compressed and expanded again come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/lz_expand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string out;
    if (taskora::ExpandBytes(bytes, out) == 1) {
        const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
        const uint32_t stated = header[10] | header[11] << 8 | header[12] << 16 | uint32_t(header[13]) << 24;
        if (out.size() != stated) std::abort();
    } else if (!out.empty()) {
        std::abort();
    }
    // The compressor searches the whole window for every byte: keep its inputs small.
    if (size <= 2048) {
        std::string packed = taskora::CompressBytes(bytes, 'X');
        std::string back;
        if (taskora::ExpandBytes(packed, back) != 1 || back != bytes) std::abort();
        if (taskora::CompressedNameChar(packed) != 'X') std::abort();
    }
    return 0;
}
