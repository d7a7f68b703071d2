// A fresh working directory and an empty definition tree for each test of the code that
// works on the main tree (customer records, scoring, the server).
#pragma once

#include <string>

#include "tests/support/scratch_dir.h"

namespace taskora::test {

class TreeFixture : public ScratchDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads definition text (UTF-8 in the test source) into the main tree, origin 0.
    void load(const std::string& utf8Text);
    // The main tree as definition text, in UTF-8.
    std::string treeText() const;

private:
    char m_workDir[512] = {};
    char m_caption[512] = {};
};

}  // namespace taskora::test
