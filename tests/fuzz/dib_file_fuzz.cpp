// Any bytes as a bitmap file: read or refused without reading past them; a picture comes
// only from a file the check finds readable, with its header's size, within the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/bitmap.h"

using namespace taskora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the bytes there are, so that a read beyond them is caught.
    const std::vector<unsigned char> bytes(data, data + size);
    DIBFileKind kind = DIBFileKind::kReadable;
    const Bitmap picture = ReadDIBFile(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &kind);
    if (picture.isEmpty()) return 0;
    if (kind != DIBFileKind::kReadable) std::abort();
    const BitmapInfoHeader header = ReadBitmapInfoHeader(bytes.data() + 14);
    if (picture.width() != header.biWidth || picture.height() != header.biHeight) std::abort();
    if (picture.width() > kMaxDIBSide || picture.height() > kMaxDIBSide) std::abort();
    if (header.biBitCount != 1 && header.biBitCount != 4 && header.biBitCount != 8) std::abort();
    return 0;
}
