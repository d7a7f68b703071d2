/*
 * Makes a FIFO and watches it from a thread of its own: after three seconds of grace it opens the
 * writing end again and again, which frees a reader stuck in its open and records that there was
 * one.
 */
#include "tests/support/fifo_release.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace taskora::test {

FifoRelease::FifoRelease(const std::string& path) : m_path(path) {
    ::mkfifo(path.c_str(), 0600);
    m_releaser = std::thread([this] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!m_done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        while (!m_done) {
            // A non-blocking open for writing succeeds only while a reader has it open.
            int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_readerWaited = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

FifoRelease::~FifoRelease() {
    // Must come before the join, since the thread's loops end only on this flag.
    m_done = true;
    m_releaser.join();
}

}  // namespace taskora::test
