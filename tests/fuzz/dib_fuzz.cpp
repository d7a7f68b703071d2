// Any bytes as a packed device-independent bitmap (header, colour table of biClrUsed
// entries, rows): the picture is made or refused without reading outside the table or the
// rows, and a picture made has the header's size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 40) return 0;
    const taskora::BitmapInfoHeader header = taskora::ReadBitmapInfoHeader(data);
    size_t colours = header.biClrUsed;
    if (colours == 0 && header.biBitCount <= 8) colours = size_t{1} << header.biBitCount;
    colours = std::min(colours, (size - 40) / 4);
    // Copies of exactly the bytes there are, so that a read beyond them is caught.
    const std::vector<unsigned char> table(data + 40, data + 40 + 4 * colours);
    const std::vector<unsigned char> bits(data + 40 + 4 * colours, data + size);
    static const unsigned char none[4] = {};
    const unsigned char* tablePointer = table.empty() ? none : table.data();
    const unsigned char* bitsPointer = bits.empty() ? none : bits.data();
    taskora::Bitmap picture = taskora::CreateDIBitmap(header, tablePointer, colours, bitsPointer, bits.size());
    if (!picture.isEmpty()) {
        const long long height = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
        if (picture.width() != header.biWidth || picture.height() != height) std::abort();
    }
    return 0;
}
