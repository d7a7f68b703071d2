/*
 * Makes a uniquely named directory under /tmp, optionally works inside it, and undoes both on
 * destruction, which ScratchDirTest ties to the start and end of each test.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/error_log.h"

namespace taskora::test {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

ScratchDir::ScratchDir(const std::string& label, bool enter) {
    // A slash, as in the name of a parameterised test, would point into a directory that does not
    // exist: "Read/0" becomes "Read-0".
    std::string name = label.substr(0, 40);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    std::string pattern = "/tmp/taskora-" + name + "-XXXXXX";
    // mkdtemp writes the final name over the X's in pattern. On failure m_path stays empty, and
    // the destructor then removes nothing.
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a temporary directory";
        return;
    }
    m_path = pattern;
    if (enter) {
        m_previous = std::filesystem::current_path().string();
        std::filesystem::current_path(m_path);
    }
}

ScratchDir::~ScratchDir() {
    std::error_code error;
    // Leaves the directory before removing it; the error_code overloads report failure without
    // throwing out of a destructor.
    if (!m_previous.empty()) std::filesystem::current_path(m_previous, error);
    if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
}

void ScratchDirTest::SetUp() {
    m_scratch = new ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_dir = m_scratch->path();
    UseErrorLog(m_dir + "/log.txt");
}

void ScratchDirTest::TearDown() {
    UseErrorLog("");
    delete m_scratch;
    m_scratch = nullptr;
}

}  // namespace taskora::test
