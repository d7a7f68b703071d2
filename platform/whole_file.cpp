#include "platform/whole_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace taskora {

int ReadFileBytes(const std::string& path, std::string& out) {
    out.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    // A directory opens as a stream that reads nothing; it is not an empty file.
    if (!S_ISREG(st.st_mode)) return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        out.clear();
        return -1;
    }
    return 1;
}

int WriteFileReplacing(const std::string& path, std::string_view bytes, const std::string& besideSuffix) {
    if (path.empty()) return 0;
    const std::string beside = path + besideSuffix;
    {
        std::ofstream out(beside, std::ios::binary | std::ios::trunc);
        if (!out) return 0;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();  // a full disk may only show when the last bytes go out
        if (!out) {
            std::remove(beside.c_str());
            return 0;
        }
    }
    if (std::rename(beside.c_str(), path.c_str()) != 0) {
        std::remove(beside.c_str());
        return 0;
    }
    return 1;
}

}  // namespace taskora
