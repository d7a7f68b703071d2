#include "core/file_layer.h"

#include <sys/stat.h>

#include "core/file_layer_fault.h"
#include "core/native_path.h"

namespace taskora {

namespace {

int g_readFaultCountdown = 0;

bool readFaultFires() { return g_readFaultCountdown > 0 && --g_readFaultCountdown == 0; }

}  // namespace

void SetWholeReadFault(int countdown) { g_readFaultCountdown = countdown > 0 ? countdown : 0; }

int ReadWholeText(const char* name, int mode, std::string& text) {
    text.clear();
    long size = FileSize(name);
    // Something that is not a regular file (a FIFO, a directory) stands there: that is a
    // file that cannot be read, not a missing one.
    struct stat info;
    if (size < 0) return name && ::stat(ResolvePath(name).c_str(), &info) == 0 ? 0 : -1;
    FileHandle* file = OpenFile(name, mode, 4096);
    if (!file) return 0;
    text.reserve(size_t(size));
    char piece[4096];
    const bool failed = readFaultFires();
    while (!failed) {
        uint32_t count = ReadFile(file, piece, sizeof piece);
        if (count == 0) break;
        text.append(piece, count);
    }
    CloseFile(file);
    return long(text.size()) == size ? 1 : 0;
}

}  // namespace taskora
