// What the messaging tests share: a fresh working directory per test, so that the
// program's relative paths ("viesti", "data", "backup") land inside it and the error log is
// a file there, and the bytes of a bundle record written out by hand.
#pragma once

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace taskora::testing {

class WorkDirTest : public test::ScratchDirTest {
protected:
    void makeDir(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }
    // Names in a directory, sorted.
    std::vector<std::string> names(const std::string& relative) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path(relative)))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string log() const { return logText(); }
};

// One bundle record as the layout has it: header length (name length + 11), kind 1, the
// data's size, name length + 1, the name and its zero, then the data; little-endian.
inline std::string BundleRecordBytes(const std::string& name, const std::string& data) {
    std::string out;
    auto put16 = [&](uint32_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    };
    put16(uint32_t(name.size() + 11));
    put16(1);
    put16(uint32_t(data.size()) & 0xFFFF);
    put16(uint32_t(data.size()) >> 16);
    put16(uint32_t(name.size() + 1));
    out += name;
    out.push_back('\0');
    return out + data;
}

}  // namespace taskora::testing
