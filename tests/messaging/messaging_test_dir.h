// A fresh working directory per test: the program's relative paths ("viesti", "data",
// "backup") land inside it, and the error log is a file there.
#pragma once

#include "core/app_context.h"
#include "core/error_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace taskora::testing {

// The working directory belongs to the whole process, so tests on this fixture cannot run side by
// side in threads of one process.
class WorkDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/taskora-msg-XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        UseErrorLog(m_dir + "/log.txt");
    }
    void TearDown() override {
        UseErrorLog("");
        // Steps back out before the delete, so the process is not left standing in a removed
        // directory.
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        // With an error_code the removal reports a failure instead of throwing, so leftovers do
        // not fail a test.
        std::filesystem::remove_all(m_dir, ignored);
    }

    const std::string& dir() const { return m_dir; }
    std::string path(const std::string& relative) const { return m_dir + "/" + relative; }

    void makeDir(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }
    void writeFile(const std::string& relative, const std::string& bytes) const {
        std::ofstream out(path(relative), std::ios::binary);
        out << bytes;
    }
    std::string readFile(const std::string& relative) const {
        // A missing file gives an empty string and no failure; a test that needs the file to be
        // there must ask exists() too.
        std::ifstream in(path(relative), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(path(relative)); }
    // Names in a directory, sorted.
    std::vector<std::string> names(const std::string& relative) const {
        std::vector<std::string> found;
        // The iterator gives names in no set order, hence the sort, and throws when the directory
        // is missing.
        for (const auto& entry : std::filesystem::directory_iterator(path(relative)))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string log() const { return readFile("log.txt"); }

private:
    std::string m_dir;
    std::filesystem::path m_previous;
};

}  // namespace taskora::testing
