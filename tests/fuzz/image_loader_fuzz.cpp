// Any bytes as a store file image: the loader must refuse what is damaged without reading
// outside the image, and what it accepts must write out and load back to the same image.
// The store's load must answer as the checked loader followed by the store's rule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/app_context.h"
#include "core/image_loader.h"
#include "core/node.h"

namespace {

taskora::ImageBuffer* imageOf(const uint8_t* data, size_t size) {
    taskora::ImageBuffer* image = taskora::CreateImageBuffer(uint32_t(size), 7301);
    if (image) std::memcpy(image->bytes, data, size);
    return image;
}

taskora::MemoryImageSink written(taskora::Node* list) {
    taskora::MemoryImageSink sink;
    sink.bytes.assign(24, 'B');
    taskora::App().ImageCursor = 24;
    taskora::MeasureChain(list);
    if (!taskora::WriteChain(sink, list)) std::abort();
    return sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > taskora::kMaxImageSize) return 0;
    taskora::ImageBuffer* image = imageOf(data, size);
    if (!image) return 0;
    int status = 0;
    taskora::Node* list = taskora::LoadImageChain(image, 24, &status);
    if (status == 1 && list) {
        taskora::MemoryImageSink first = written(list);
        // Texts shared by several records are written once per record, so a rewrite may
        // outgrow one image; only images that still fit are loaded back.
        if (first.bytes.size() <= taskora::kMaxImageSize) {
            taskora::ImageBuffer* again = imageOf(first.bytes.data(), first.bytes.size());
            int againStatus = 0;
            taskora::Node* reloaded = taskora::LoadImageChain(again, 24, &againStatus);
            if (againStatus != 1) std::abort();
            if (written(reloaded).bytes != first.bytes) std::abort();
            taskora::ReleaseChain(reloaded);
            taskora::ReleaseImageBuffer(again);
        }
    }
    taskora::ReleaseChain(list);
    taskora::ReleaseImageBuffer(image);
    for (bool continuationAllowed : {false, true}) {
        taskora::ImageBuffer* store = imageOf(data, size);
        taskora::ImageBuffer* plain = imageOf(data, size);
        int storeStatus = -1, plainStatus = -1;
        taskora::Node* loaded = taskora::LoadStoreImage(store, 24, continuationAllowed, &storeStatus);
        taskora::Node* expected =
            taskora::LoadStoreImagePlainly(plain, 24, continuationAllowed, &plainStatus);
        if (storeStatus != plainStatus || (loaded == nullptr) != (expected == nullptr)) std::abort();
        if (storeStatus == 1 && written(loaded).bytes != written(expected).bytes) std::abort();
        taskora::ReleaseChain(loaded);
        taskora::ReleaseChain(expected);
        taskora::ReleaseImageBuffer(store);
        taskora::ReleaseImageBuffer(plain);
    }
    return 0;
}
