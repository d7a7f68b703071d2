// Any bytes as a program file with a container behind it: the image's end never passes the
// file, and a block found lies whole inside the file, at an offset divisible by 4, behind
// the image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shell/installer/container.h"
#include "shell/installer/program_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> copy(data, data + size);
    std::FILE* file = fmemopen(copy.data(), size, "rb");
    if (!file) return 0;
    const uint64_t end = taskora::ProgramImageEnd(file, size);
    if (end > size) std::abort();
    for (int number : {0, 1, int(data[0]), 255, 256}) {
        taskora::BlockPlace place;
        if (taskora::FindBlock(file, size, end, number, &place) != taskora::BlockStatus::Found) continue;
        const uint64_t block = place.dataOffset - taskora::kBlockHeaderSize;
        if (block % 4 != 0 || block < end || place.dataOffset + place.length > size) std::abort();
        if (number < 1 || number > 255 || data[block] != number) std::abort();
    }
    std::fclose(file);
    return 0;
}
