/*
 * Reads a bitmap file in two steps and reports the outcome as a BitmapLoad. The head is read and
 * checked first; only a readable layout leads to a buffer of the size it gives, which is then
 * filled and decoded. Damaged files are logged here, while missing and unsupported ones are left
 * to the caller.
 */
#include "output/pictures/bitmap_file.h"

#include <cstring>
#include <vector>

#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/message_catalogue.h"

namespace taskora {

namespace {

constexpr int kMessageCannotRead = 1025;

BitmapLoad loadOf(DIBFileKind kind) {
    switch (kind) {
    case DIBFileKind::kReadable: return BitmapLoad::kLoaded;
    case DIBFileKind::kNotWindows3:
    case DIBFileKind::kTooManyBits: return BitmapLoad::kNotLoaded;
    // A kind outside the listed ones also counts as damaged.
    case DIBFileKind::kDamaged: break;
    }
    return BitmapLoad::kDamaged;
}

// Reads count bytes at target; false when the file ends first.
bool readFully(FileHandle* file, unsigned char* target, uint64_t count) {
    while (count > 0) {
        // A short read is no failure, because pointer and count both advance by got. 40000 bytes
        // take three reads when each piece is filled: 16384, 16384 and 7232.
        const uint32_t piece = count > 16384 ? 16384u : static_cast<uint32_t>(count);
        const uint32_t got = ReadFile(file, reinterpret_cast<char*>(target), piece);
        if (got == 0) return false;
        target += got;
        count -= got;
    }
    return true;
}

BitmapLoad readBitmapFile(const char* path, Bitmap& picture) {
    const long size = path ? FileSize(path) : -1;
    if (size < 0) return BitmapLoad::kMissing;
    FileHandle* file = OpenFile(path, kModeRead, 4096);
    if (!file) return BitmapLoad::kMissing;
    unsigned char head[kDIBFileHeadSize];
    const uint32_t headSize = ReadFile(file, reinterpret_cast<char*>(head), sizeof head);
    DIBFileLayout layout;
    const DIBFileKind kind = CheckDIBFile(head, headSize, static_cast<uint64_t>(size), &layout);
    if (kind != DIBFileKind::kReadable) {
        CloseFile(file);
        return loadOf(kind);
    }
    // Only what the header says the picture needs, which the check found inside the file.
    std::vector<unsigned char> bytes(kDIBFileHeadSize + layout.tableSize + layout.imageSize);
    std::memcpy(bytes.data(), head, sizeof head);
    const bool whole = readFully(file, bytes.data() + sizeof head, bytes.size() - sizeof head);
    CloseFile(file);
    if (!whole) return BitmapLoad::kDamaged;  // the file grew shorter while it was read
    // Decoding goes into a separate bitmap, so picture changes only once the result has proved not
    // to be empty.
    Bitmap read = ReadDIBFile(bytes.data(), bytes.size());
    if (read.isEmpty()) return BitmapLoad::kDamaged;
    picture = std::move(read);
    return BitmapLoad::kLoaded;
}

}  // namespace

BitmapLoad LoadBitmapFile(const char* path, Bitmap& picture) {
    const BitmapLoad result = readBitmapFile(path, picture);
    // path is not null here, since a null path ends as kMissing.
    if (result == BitmapLoad::kDamaged) AppendToLog(FormatMessageText(kMessageCannotRead, {path}) + "\r\n");
    return result;
}

}  // namespace taskora
