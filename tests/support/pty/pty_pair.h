// Two pseudo-terminals joined by socat, as a null-modem cable joins two serial ports: what
// is written to one end is read from the other. Plain POSIX and no test framework, so that
// the benchmarks use it as the tests do.
#pragma once

#include <sys/types.h>

#include <string>

namespace taskora::test {

class PtyPair {
public:
    PtyPair() = default;
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair() { stop(); }

    // Starts socat and waits until both ends exist. With link names each end is reached
    // under its own name as well (a symbolic link socat makes), and first() and second()
    // are those names. false when socat cannot be started or has not made both ends
    // within 20 seconds.
    [[nodiscard]] bool start(const std::string& firstLink = {}, const std::string& secondLink = {});
    // Ends socat, and with it both ends; nothing happens when it is not running.
    void stop();

    // The device names of the two ends; empty until start succeeds.
    const std::string& first() const { return m_ends[0]; }
    const std::string& second() const { return m_ends[1]; }

private:
    bool readEnds();

    std::string m_ends[2];
    pid_t m_pid = -1;
    int m_notices = -1;  // socat's standard error, where it names the ends it made
};

// true when a program of that name can be started from the PATH.
bool HaveProgram(const char* name);

}  // namespace taskora::test
