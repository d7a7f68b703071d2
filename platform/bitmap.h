// A bitmap in memory: 32-bit pixels, row by row from the top. Windows' images, memory
// device contexts, loaded pictures and the test images of a window all use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace taskora {

class Bitmap {
public:
    Bitmap() = default;
    // A bitmap of the size filled with fill. A size below 1, or one beyond kMaxPixels
    // (a header read from a broken file), gives an empty bitmap.
    Bitmap(int width, int height, Color fill = kWhite);
    static constexpr long long kMaxPixels = 64LL * 1024 * 1024;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }

    // The pixel, or black for a point outside.
    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color color);

    // Rows of 0xFFRRGGBB words (the layout the platform draws into).
    uint32_t* bits() { return m_bits.data(); }
    const uint32_t* bits() const { return m_bits.data(); }

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_bits;
};

// The 40-byte header of a device-independent bitmap (the fields as the file stores them).
struct BitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;        // positive: rows stored bottom-up
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;     // 1, 4, 8 or 24
    uint32_t biCompression = 0;  // only uncompressed bitmaps
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

// Reads the header from its 40 bytes (little-endian, as in a file).
BitmapInfoHeader ReadBitmapInfoHeader(const unsigned char* bytes40);

// CreateDIBitmap: the picture of a device-independent bitmap. colourTable holds 2^bitCount
// entries of 4 bytes (blue, green, red, unused) for 1, 4 and 8 bits; bits the rows, each
// padded to 4 bytes. An empty bitmap when the header is not one of those kinds, the size is
// beyond what a Bitmap holds or bitsSize is too short.
Bitmap CreateDIBitmap(const BitmapInfoHeader& header, const unsigned char* colourTable, const unsigned char* bits,
                      size_t bitsSize);
// The same for a colour table of colourCount entries, as a file with biClrUsed below
// 2^bitCount stores it: pixels whose index lies beyond the table are black.
Bitmap CreateDIBitmap(const BitmapInfoHeader& header, const unsigned char* colourTable, size_t colourCount,
                      const unsigned char* bits, size_t bitsSize);

// A device-independent bitmap file (".bmp") as the program's pictures come: the 14-byte file
// header, a Windows 3 info header, a full colour table of 2^bitCount entries and the rows
// directly after it (the file header's bits offset is not consulted). Files come from
// outside, so every size is checked against the file before anything is read.
inline constexpr size_t kDIBFileHeadSize = 54;  // file header and info header
inline constexpr int kMaxDIBSide = 32767;       // widths and heights were 16-bit

enum class DIBFileKind {
    kReadable,
    kNotWindows3,   // another info header (an OS/2 core header of 12 bytes ...)
    kTooManyBits,   // 9 bits or more a pixel (true colour): not a picture this program draws
    kDamaged,       // cut short, an impossible bit count or size, a compression it cannot undo
};

struct DIBFileLayout {
    BitmapInfoHeader header;
    uint64_t tableSize = 0;  // bytes of the colour table, from offset kDIBFileHeadSize
    uint64_t imageSize = 0;  // bytes of the rows, directly after the table
};

// Classifies a file of fileSize bytes from its first headSize bytes (up to
// kDIBFileHeadSize are looked at): readable only with a 40-byte info header, 1, 4 or 8
// bits, no compression, width and height from 1 to kMaxDIBSide, a picture a Bitmap holds,
// and the table and the rows (their size computed in 64 bits) inside the file. layout
// (optional) is filled for a readable file.
DIBFileKind CheckDIBFile(const unsigned char* head, size_t headSize, uint64_t fileSize, DIBFileLayout* layout = nullptr);

// The picture of a whole file held in memory: empty unless CheckDIBFile finds it readable.
// kind (optional) receives what CheckDIBFile said.
Bitmap ReadDIBFile(const unsigned char* bytes, size_t size, DIBFileKind* kind = nullptr);

// Reads an XPM image text (the form the program's pictures are kept in). Colours are
// "#RRGGBB" or "None" (drawn white). Returns an empty bitmap for a text it cannot read.
Bitmap ParseXpm(const char* const* lines, int lineCount);

}  // namespace taskora
