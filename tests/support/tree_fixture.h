// A fresh working directory and an empty definition tree for each test of the parts that
// work on the main tree (customer records, scoring, the server).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace taskora::test {

class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads definition text (UTF-8 in the test source) into the main tree, origin 0.
    void load(const std::string& utf8Text);
    // The main tree as definition text, in UTF-8.
    std::string treeText() const;
    // Writes a file (relative to the working directory) with the given bytes.
    void writeFile(const std::string& name, const std::string& bytes) const;
    std::string readFile(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The error log of the test, in UTF-8.
    std::string logText() const;

    std::string m_dir;

private:
    std::string m_previousDir;
    char m_workDir[512] = {};
    char m_caption[512] = {};
};

}  // namespace taskora::test
