// Device-independent bitmap files made in the test: the file header, an info header of the
// size asked, a full colour table and rows of colour indices, with the damage a test wants
// (a false bits offset, bytes cut off the end or added to it).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace taskora::test {

struct DibFile {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 8;
    uint32_t infoSize = 40;
    uint32_t compression = 0;
    std::vector<Color> palette = {};     // the first entries of the table; the rest black
    std::vector<std::vector<int>> rows = {};  // colour indices, top row first; missing ones 0
    uint32_t bitsOffset = 0;             // what the file header claims (0: the true offset)
    size_t cut = 0;                      // bytes dropped from the end
    size_t extra = 0;                    // bytes added after the rows
};

inline void putLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(i < 4 ? (value >> (8 * i)) & 0xFF : 0);
}

inline std::string DibBytes(const DibFile& f) {
    const uint32_t tableSize = f.bits <= 8 ? 4u << f.bits : 0;
    const int64_t stride = (int64_t(f.width < 0 ? 0 : f.width) * f.bits + 31) / 32 * 4;
    const int64_t height = f.height < 0 ? 0 : f.height;
    // A small part of a picture too large to make: the header is what the test is about.
    const int64_t imageSize = std::min<int64_t>(stride * height, 1 << 20);
    const uint32_t trueOffset = 14 + 40 + tableSize;
    std::string out = "BM";
    putLittle(out, static_cast<uint32_t>(trueOffset + imageSize), 4);
    putLittle(out, 0, 4);
    putLittle(out, f.bitsOffset ? f.bitsOffset : trueOffset, 4);
    putLittle(out, f.infoSize, 4);
    putLittle(out, static_cast<uint32_t>(f.width), 4);
    putLittle(out, static_cast<uint32_t>(f.height), 4);
    putLittle(out, 1, 2);
    putLittle(out, f.bits, 2);
    putLittle(out, f.compression, 4);
    putLittle(out, 0, 4 * 5);  // image size, resolution, colours used and important
    for (uint32_t i = 0; i < tableSize / 4; ++i) {
        const Color c = i < f.palette.size() ? f.palette[i] : kBlack;
        out += static_cast<char>(GetBValue(c));
        out += static_cast<char>(GetGValue(c));
        out += static_cast<char>(GetRValue(c));
        out += '\0';
    }
    std::string image(static_cast<size_t>(imageSize), '\0');
    if (f.bits == 1 || f.bits == 4 || f.bits == 8) {
        for (int64_t y = 0; y < height && y < int64_t(f.rows.size()); ++y) {
            // Stored bottom-up.
            unsigned char* row = reinterpret_cast<unsigned char*>(image.data()) + (height - 1 - y) * stride;
            for (size_t x = 0; x < f.rows[y].size(); ++x) {
                const unsigned index = static_cast<unsigned>(f.rows[y][x]);
                const size_t bit = x * f.bits;
                row[bit / 8] |= static_cast<unsigned char>(index << (8 - f.bits - bit % 8));
            }
        }
    }
    out += image;
    out.append(f.extra, '\x5A');
    out.resize(out.size() - std::min(f.cut, out.size()));
    return out;
}

}  // namespace taskora::test
