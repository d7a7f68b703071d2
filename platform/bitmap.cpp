/*
 * Builds Bitmap pictures from device-independent bitmap data and from XPM text. For a file held in
 * memory, ReadDIBFile lets CheckDIBFile prove that the colour table and rows lie inside it, then
 * passes pointers into the same bytes to CreateDIBitmap, which decodes pixel by pixel. ParseXpm
 * first fills a palette from the colour lines and then looks up each pixel's key in it. The
 * readers return an empty Bitmap on bad input, so callers test isEmpty() instead of catching
 * errors.
 */
#include "platform/bitmap.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <map>

namespace taskora {
namespace {

// The top byte is set to FF in each word written here, so equal colours give equal words when
// operator== compares two bitmaps; fromWord drops that byte again.
uint32_t toWord(Color c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
Color fromWord(uint32_t w) { return RGB((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF); }

}  // namespace

Bitmap::Bitmap(int width, int height, Color fill) {
    // The product is formed in 64 bits, since 65536 x 65536 would overflow an int. 8192 x 8192 is
    // exactly kMaxPixels and still passes. Returning early leaves both sides 0 and no words, which
    // is what isEmpty() reports.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels) return;
    m_width = width;
    m_height = height;
    m_bits.assign(static_cast<size_t>(width) * height, toWord(fill));
}

Color Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return kBlack;
    return fromWord(m_bits[static_cast<size_t>(y) * m_width + x]);
}

void Bitmap::setPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_bits[static_cast<size_t>(y) * m_width + x] = toWord(color);
}

BitmapInfoHeader ReadBitmapInfoHeader(const unsigned char* b) {
    assert(b && "ReadBitmapInfoHeader needs the header's 40 bytes");
    // Assembling the value byte by byte makes the result independent of the machine's byte order
    // and of how the buffer is aligned.
    auto u32 = [&](int at) {
        return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
               static_cast<uint32_t>(b[at + 3]) << 24;
    };
    auto u16 = [&](int at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
    BitmapInfoHeader h;
    h.biSize = u32(0);
    h.biWidth = static_cast<int32_t>(u32(4));
    h.biHeight = static_cast<int32_t>(u32(8));
    h.biPlanes = u16(12);
    h.biBitCount = u16(14);
    h.biCompression = u32(16);
    h.biSizeImage = u32(20);
    h.biXPelsPerMeter = static_cast<int32_t>(u32(24));
    h.biYPelsPerMeter = static_cast<int32_t>(u32(28));
    h.biClrUsed = u32(32);
    h.biClrImportant = u32(36);
    return h;
}

Bitmap CreateDIBitmap(const BitmapInfoHeader& h, const unsigned char* colourTable, const unsigned char* bits, size_t bitsSize) {
    // Assumes a full table: 4 bits give 16 entries, so the caller must supply 64 bytes. At 24 bits
    // the count is 0 because no table is used.
    const size_t fullTable = h.biBitCount <= 8 ? size_t{1} << h.biBitCount : 0;
    return CreateDIBitmap(h, colourTable, fullTable, bits, bitsSize);
}

Bitmap CreateDIBitmap(const BitmapInfoHeader& h, const unsigned char* colourTable, size_t colourCount,
                      const unsigned char* bits, size_t bitsSize) {
    const int bitCount = h.biBitCount;
    if (h.biCompression != 0 || !bits || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) return {};
    if (bitCount != 24 && !colourTable) return {};
    const long long width = h.biWidth;
    // Widened before the sign is changed, because the negative of the smallest 32-bit height does
    // not fit in 32 bits.
    const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    if (width <= 0 || height <= 0 || width * height > Bitmap::kMaxPixels) return {};
    // Rounds a row up to whole 32-bit units. Five pixels of 4 bits are 20 bits: (20 + 31) / 32 * 4
    // = 4 bytes.
    const size_t stride = static_cast<size_t>((width * bitCount + 31) / 32 * 4);
    if (bitsSize < stride * static_cast<size_t>(height)) return {};
    Bitmap out(static_cast<int>(width), static_cast<int>(height));
    for (long long row = 0; row < height; ++row) {
        const unsigned char* line = bits + stride * static_cast<size_t>(row);
        // With a positive height the first stored row is the bottom one, so row 0 of 10 goes to y
        // 9; a negative height keeps the stored order.
        int y = static_cast<int>(h.biHeight > 0 ? height - 1 - row : row);
        for (long long x = 0; x < width; ++x) {
            Color c;
            if (bitCount == 24) {
                const unsigned char* p = line + x * 3;
                c = RGB(p[2], p[1], p[0]);
            } else {
                // The leftmost pixel sits in the highest bits: at 4 bits x = 0 takes the upper
                // half of byte 0 and x = 1 the lower; at 1 bit x = 0 is bit 7.
                unsigned index;
                if (bitCount == 8) index = line[x];
                else if (bitCount == 4) index = (line[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
                else index = (line[x / 8] >> (7 - x % 8)) & 1;
                if (index < colourCount) {
                    const unsigned char* q = colourTable + 4 * index;
                    c = RGB(q[2], q[1], q[0]);
                } else {
                    c = kBlack;
                }
            }
            out.setPixel(static_cast<int>(x), y, c);
        }
    }
    return out;
}

DIBFileKind CheckDIBFile(const unsigned char* head, size_t headSize, uint64_t fileSize, DIBFileLayout* layout) {
    constexpr size_t kFileHeader = 14;
    // 18 bytes reach just past the info header's size field, so a short file with another kind of
    // header can still be named as such before the full 54 bytes are demanded.
    if (!head || headSize < kFileHeader + 4 || fileSize < kFileHeader + 4) return DIBFileKind::kDamaged;
    const unsigned char* info = head + kFileHeader;
    const uint32_t infoSize = info[0] | info[1] << 8 | info[2] << 16 | static_cast<uint32_t>(info[3]) << 24;
    if (infoSize != 40) return DIBFileKind::kNotWindows3;
    if (headSize < kDIBFileHeadSize || fileSize < kDIBFileHeadSize) return DIBFileKind::kDamaged;
    const BitmapInfoHeader h = ReadBitmapInfoHeader(info);
    // Tested before the compression, so a compressed true-colour file is reported as having too
    // many bits and not as damaged.
    if (h.biBitCount >= 9) return DIBFileKind::kTooManyBits;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) return DIBFileKind::kDamaged;
    if (h.biCompression != 0) return DIBFileKind::kDamaged;
    // Only bottom-up files pass: a negative height counts as damaged here, although CreateDIBitmap
    // itself accepts one.
    if (h.biWidth < 1 || h.biWidth > kMaxDIBSide || h.biHeight < 1 || h.biHeight > kMaxDIBSide) return DIBFileKind::kDamaged;
    if (static_cast<long long>(h.biWidth) * h.biHeight > Bitmap::kMaxPixels) return DIBFileKind::kDamaged;
    const uint64_t tableSize = uint64_t{4} << h.biBitCount;
    const uint64_t stride = (uint64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    const uint64_t imageSize = stride * uint64_t(h.biHeight);
    // An 8-bit picture of 10 x 10 needs 54 + 1024 + 12 * 10 = 1198 bytes. A longer file is
    // accepted; one byte less is damaged.
    if (kDIBFileHeadSize + tableSize + imageSize > fileSize) return DIBFileKind::kDamaged;
    if (layout) *layout = {h, tableSize, imageSize};
    return DIBFileKind::kReadable;
}

Bitmap ReadDIBFile(const unsigned char* bytes, size_t size, DIBFileKind* kind) {
    DIBFileLayout layout;
    const DIBFileKind found = CheckDIBFile(bytes, size, size, &layout);
    if (kind) *kind = found;
    if (found != DIBFileKind::kReadable) return {};
    const unsigned char* table = bytes + kDIBFileHeadSize;
    return CreateDIBitmap(layout.header, table, table + layout.tableSize, static_cast<size_t>(layout.imageSize));
}

Bitmap ParseXpm(const char* const* lines, int lineCount) {
    if (!lines || lineCount < 1 || !lines[0]) return {};
    int width = 0, height = 0, colours = 0, perPixel = 0;
    if (std::sscanf(lines[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4) return {};
    // The colour count is bounded by the lines first, so that the sum below cannot overflow.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || colours <= 0 || colours >= lineCount ||
        perPixel < 1 || perPixel > 4 || lineCount - 1 - colours < height)
        return {};
    // Keys are perPixel characters long and may contain blanks, so they are cut by length and not
    // by separators. A key defined twice keeps its last colour.
    std::map<std::string, Color> palette;
    for (int i = 0; i < colours; ++i) {
        const char* line = lines[1 + i];
        if (!line || std::strlen(line) < static_cast<size_t>(perPixel)) return {};
        std::string key(line, perPixel);
        const char* c = std::strstr(line + perPixel, "c ");
        if (!c) return {};
        c += 2;
        while (*c == ' ') ++c;
        unsigned r = 255, g = 255, b = 255;
        if (*c == '#') {
            if (std::sscanf(c + 1, "%2x%2x%2x", &r, &g, &b) != 3) return {};
        }  // "None" and names other than #RRGGBB stay white
        palette[key] = RGB(r, g, b);
    }
    Bitmap out(width, height);
    for (int y = 0; y < height; ++y) {
        // Pixel rows follow the header and the colour lines: with 2 colours, row 0 is lines[3].
        const char* row = lines[1 + colours + y];
        if (!row || std::strlen(row) < static_cast<size_t>(width * perPixel)) return {};
        for (int x = 0; x < width; ++x) {
            auto it = palette.find(std::string(row + x * perPixel, perPixel));
            if (it == palette.end()) return {};
            out.setPixel(x, y, it->second);
        }
    }
    return out;
}

}  // namespace taskora
