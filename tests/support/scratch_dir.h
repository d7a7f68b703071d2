// A fresh temporary directory for one test, made the working directory while the test
// runs and removed afterwards, with small helpers for the raw bytes of files in it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace taskora::test {

// Reads and writes files byte for byte (native paths).
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

class ScratchDir {
public:
    // Makes /tmp/taskora-<label>-XXXXXX and, when enter, changes into it.
    explicit ScratchDir(const std::string& label = "test", bool enter = true);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return m_path; }
    // The native path of name inside the directory.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    std::string m_previous;
};

// A test fixture whose every test runs in a ScratchDir of its own, with the error log in
// it (log.txt).
class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    std::string readFile(const std::string& name) const { return ReadBytes(path(name)); }
    void writeFile(const std::string& name, const std::string& bytes) const { WriteBytes(path(name), bytes); }
    bool exists(const std::string& name) const { return Exists(path(name)); }
    // The error log of the test, as written (Latin-1).
    std::string logText() const { return readFile("log.txt"); }

    std::string m_dir;

private:
    ScratchDir* m_scratch = nullptr;
};

}  // namespace taskora::test
