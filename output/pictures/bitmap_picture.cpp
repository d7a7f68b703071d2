/*
 * Holds one bitmap and stretches it onto a device context. Loading goes through LoadBitmapFile,
 * which replaces the bitmap only on success, and drawing does nothing while it is empty.
 */
#include "output/pictures/bitmap_picture.h"

#include "core/error_log.h"
#include "core/message_catalogue.h"
#include "output/pictures/bitmap_file.h"
#include "platform/dc.h"

namespace taskora {

namespace {

constexpr int kMessageFileMissing = 1033;

}  // namespace

BitmapPicture::BitmapPicture(const char* path) {
    if (path) load(path);
}

int BitmapPicture::load(const char* path) {
    switch (LoadBitmapFile(path, m_bitmap)) {
    case BitmapLoad::kLoaded: return 1;
    case BitmapLoad::kMissing:
        AppendToLog(FormatMessageText(kMessageFileMissing, {path ? path : ""}) + "\r\n");
        return 0;
    case BitmapLoad::kNotLoaded:
    // LoadBitmapFile has already logged a damaged file, so nothing is added here.
    case BitmapLoad::kDamaged: break;
    }
    return 0;
}

void BitmapPicture::draw(DeviceContext& dc, int x, int y, int width, int height) const {
    if (!loaded()) return;
    dc.StretchBitmap(x, y, width, height, m_bitmap, 0, 0, m_bitmap.width(), m_bitmap.height(), m_rop);
}

// The result is not null even when the load fails; the caller owns it until ReleasePicture deletes
// it.
BitmapPicture* LoadPicture(const char* file) { return new BitmapPicture(file); }

BitmapPicture* ReleasePicture(BitmapPicture* picture) {
    delete picture;
    return nullptr;
}

}  // namespace taskora
