// A FIFO for tests of readers that must not wait on one. Should a reader block on it all
// the same, the FIFO is opened for writing after a few seconds and closed again, which
// ends the wait (the reader sees an empty file), so such a test fails instead of hanging.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace taskora::test {

class FifoRelease {
public:
    // Makes the FIFO at path (native).
    explicit FifoRelease(const std::string& path);
    ~FifoRelease();
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

    // True when a reader was found waiting on the FIFO (and was released).
    bool readerWaited() const { return m_readerWaited; }

private:
    std::string m_path;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_readerWaited{false};
    std::thread m_releaser;
};

}  // namespace taskora::test
