// The communications driver on a real pseudo-terminal pair made by socat: one end is the
// program's COM port, the test plays the instrument on the other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "platform/serial_port.h"
#include "platform/window.h"
#include "tests/platform/fixture.h"
#include "tests/support/pty/pty_pair.h"

namespace taskora::test {
namespace {

// Keeps every notice instead of acting on it, so a test can run the message loop and afterwards
// check what came, in which order and for which port.
class Listener : public Window {
public:
    bool onCommNotify(int portId, uint16_t events) override {
        notices.push_back({portId, events});
        return true;
    }
    struct Notice {
        int id;
        uint16_t code;
    };
    std::vector<Notice> notices;
    // Adds up the comparison itself, which is 1 on a match: codes receive, transmit, receive give
    // 2. Only a code equal to CN_RECEIVE counts, not one that has other bits besides.
    int receives() const {
        int n = 0;
        for (const auto& x : notices) n += x.code == CN_RECEIVE;
        return n;
    }
};

class SerialPortTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The skip leaves SetUp here, but TearDown still runs, so it must cope with a pair that
        // was never started and a peer that was never opened.
        if (!HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
        // Names of their own: the serial driver's lock files are named after the device,
        // and test cases run side by side.
        std::string own = std::to_string(::getpid());
        m_program = dir() + "/ttyProgram" + own;
        m_instrument = dir() + "/ttyInstrument" + own;
        ASSERT_TRUE(m_pty.start(m_program, m_instrument)) << "socat did not make its pseudo-terminals";
        // COM3 leads to the pseudo-terminal, COM4 to a path that does not exist, and other ports
        // have no device at all. The stream is a temporary, so the file is flushed and closed at
        // the end of this statement, before the profile is read again.
        std::ofstream(dir() + "/win.ini") << "[ports]\nCOM3:=9600,n,8,1\n[portdevices]\nCOM3=" << m_program
                                          << "\nCOM4=" << dir() << "/nothing-here\n";
        ReloadUserProfile();
        // Without O_NONBLOCK a read with nothing waiting would stop the thread that also has to
        // run the program's loop. O_NOCTTY keeps the terminal from becoming the test's controlling
        // terminal.
        m_peer = ::open(m_instrument.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(m_peer, 0);
    }

    void TearDown() override {
        // Closes by number, open or not, so a test may leave its port open even after a failed
        // assertion. Closing an unused identifier just returns an error. The ports go before socat
        // is stopped.
        for (int id = 0; id < 8; ++id) CloseComm(id);
        if (m_peer >= 0) ::close(m_peer);
        m_pty.stop();
        PlatformTest::TearDown();
    }

    // Reads inside RunUntil, so the program's loop keeps turning while the bytes are on their way.
    // RunUntil's own result is not looked at: too few bytes show up as a mismatch in the caller.
    // The answer can be longer than wanted, since each piece read is appended whole.
    std::string readPeer(size_t wanted) {
        std::string got;
        RunUntil([&] {
            char buffer[256];
            ssize_t n = ::read(m_peer, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<size_t>(n));
            return got.size() >= wanted;
        });
        return got;
    }

    std::string m_program, m_instrument;
    PtyPair m_pty;
    // -1 means not opened; 0 would not do, as it is a valid descriptor.
    int m_peer = -1;
};

DCB lineOf(int id, uint32_t baud) {
    DCB dcb;
    dcb.Id = id;
    dcb.BaudRate = baud;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = 1;
    dcb.fOutX = dcb.fInX = 1;
    dcb.XonChar = 17;
    dcb.XoffChar = 19;
    return dcb;
}

TEST_F(SerialPortTest, OpeningReportsTheWindowsCodes) {
    struct Case {
        const char* name;
        int expected;  // >= 0: an identifier
    };
    // COM4 is configured but its device is missing, which is a hardware error; COM9 has no entry
    // in the profile, which makes it a bad identifier.
    const Case cases[] = {{"COM4", IE_HARDWARE}, {"COM9", IE_BADID}, {"LPT1", IE_BADID}, {"", IE_BADID}};
    for (const Case& c : cases) EXPECT_EQ(OpenComm(c.name, 2048, 2048), c.expected) << c.name;
    int id = OpenComm("com3:", 2048, 2048);
    ASSERT_GE(id, 0);
    // The port was opened as "com3:", so this also shows that letter case and the colon make no
    // difference to which port is meant.
    EXPECT_EQ(OpenComm("COM3", 16, 16), IE_OPEN);
    // Bit n - 1 stands for COMn: 1 << 2 is COM3, whose device exists, and 1 << 3 is COM4, whose
    // device does not.
    EXPECT_TRUE(PresentCommPorts() & (1u << 2));
    EXPECT_FALSE(PresentCommPorts() & (1u << 3));
    EXPECT_EQ(CloseComm(id), 0);
    EXPECT_EQ(CloseComm(id), -1);
    EXPECT_GE(OpenComm("COM3", 16, 16), 0);  // closed ports open again
}

TEST_F(SerialPortTest, ReceivedBytesAreNotifiedAndRead) {
    auto* w = new Listener;
    ASSERT_EQ(w->create(nullptr, "Comm"), 1);
    int id = OpenComm("COM3", 2048, 2048);
    ASSERT_GE(id, 0);
    DCB dcb;
    ASSERT_EQ(GetCommState(id, &dcb), 0);
    EXPECT_EQ(dcb.Id, id);
    DCB line = lineOf(id, 115200);
    ASSERT_EQ(SetCommState(&line), 0);
    ASSERT_EQ(GetCommState(id, &dcb), 0);
    EXPECT_EQ(dcb.BaudRate, 115200u);  // beyond 16 bits and kept
    // A receive threshold of 1 asks for a notice as soon as a single byte waits. The transmit
    // threshold stays 0 until the writing part below.
    ASSERT_EQ(EnableCommNotification(id, w->hwnd(), 1, 0), 1);

    const std::string record = "1=PK12 37=1234.567 38=567.890>";
    ASSERT_EQ(::write(m_peer, record.data(), record.size()), static_cast<ssize_t>(record.size()));
    ASSERT_TRUE(RunUntil([&] { return w->receives() > 0; }));
    EXPECT_EQ(w->notices[0].id, id);
    std::string got;
    // The first notice may come before the whole record has arrived, so the queue is emptied again
    // and again until all 30 bytes are there. The inner loop ends when ReadComm has nothing more
    // to give.
    ASSERT_TRUE(RunUntil([&] {
        char piece[250];
        for (int n; (n = ReadComm(id, piece, sizeof piece)) > 0;) got.append(piece, static_cast<size_t>(n));
        return got.size() >= record.size();
    }));
    EXPECT_EQ(got, record);
    COMSTAT stat;
    EXPECT_EQ(GetCommError(id, &stat), 0);
    EXPECT_EQ(stat.cbInQue, 0);

    const std::string answer = "<WAKE UP>\r\n";
    // Now a transmit notice is due when fewer than 64 bytes are left to send. The answer has only
    // 11, so sending it has to bring one.
    ASSERT_EQ(EnableCommNotification(id, w->hwnd(), 1, 64), 1);
    EXPECT_EQ(WriteComm(id, answer.data(), static_cast<int>(answer.size())), static_cast<int>(answer.size()));
    EXPECT_EQ(readPeer(answer.size()), answer);
    EXPECT_TRUE(RunUntil([&] {
        for (const auto& n : w->notices)
            if (n.code == CN_TRANSMIT) return true;
        return false;
    }));

    // Switched off: bytes wait in the queue without a notice.
    EnableCommNotification(id, kNoWindow, 1, 0);
    size_t before = w->notices.size();
    ASSERT_EQ(::write(m_peer, "x", 1), 1);
    // Waiting for the queue count proves the byte has arrived and gives the loop time to deliver a
    // wrong notice, without which the comparison below would prove little.
    ASSERT_TRUE(RunUntil([&] {
        COMSTAT s;
        GetCommError(id, &s);
        return s.cbInQue == 1;
    }));
    EXPECT_EQ(w->notices.size(), before);
}

TEST_F(SerialPortTest, BadLineSettingsAreRefusedAndBadIdsAnswerSafely) {
    int id = OpenComm("COM3", 2048, 2048);
    ASSERT_GE(id, 0);
    struct Case {
        uint8_t byteSize;
        uint32_t baud;
        int expected;
    };
    // Sizes 4 and 9 lie on either side of the 5 to 8 data bits a serial line can have. The valid
    // last case shows that earlier refusals do not spoil the port.
    const Case cases[] = {{8, 9600, 0}, {4, 9600, IE_BYTESIZE}, {9, 9600, IE_BYTESIZE}, {8, 0, IE_BAUDRATE}, {8, 300, 0}};
    for (const Case& c : cases) {
        DCB line = lineOf(id, c.baud);
        line.ByteSize = c.byteSize;
        EXPECT_EQ(SetCommState(&line), c.expected) << int(c.byteSize) << " " << c.baud;
    }
    char buffer[4];
    COMSTAT stat;
    // 7 serves as an identifier that no open port has. Each call must answer with its own error
    // value rather than touch a port.
    EXPECT_LE(ReadComm(7, buffer, 4), 0);
    EXPECT_LT(WriteComm(7, "x", 1), 0);
    EXPECT_EQ(GetCommError(7, &stat), CE_MODE);
    EXPECT_EQ(EnableCommNotification(7, kNoWindow, 1, 0), 0);
    EXPECT_LE(ReadComm(id, nullptr, 4), 0);
    EXPECT_EQ(GetCommState(7, nullptr), -1);
}

TEST_F(SerialPortTest, EventsOfTheMaskAreNotifiedAndClearedWhenAsked) {
    auto* w = new Listener;
    ASSERT_EQ(w->create(nullptr, "Comm"), 1);
    int id = OpenComm("COM3", 2048, 2048);
    ASSERT_GE(id, 0);
    EXPECT_EQ(SetCommEventMask(id, EV_RXCHAR | EV_TXEMPTY), EV_RXCHAR | EV_TXEMPTY);
    ASSERT_EQ(EnableCommNotification(id, w->hwnd(), -1, 0), 1);  // events only, no receive notices
    ASSERT_EQ(::write(m_peer, "ab", 2), 2);
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& n : w->notices)
            if (n.code == CN_EVENT) return true;
        return false;
    }));
    EXPECT_EQ(w->receives(), 0);
    // The argument names the events to clear, and the result is their state before clearing.
    // Masking with EV_RXCHAR leaves out EV_TXEMPTY, which may be set as well.
    EXPECT_EQ(GetCommEventMask(id, 0xFFFF) & EV_RXCHAR, EV_RXCHAR);
    EXPECT_EQ(GetCommEventMask(id, 0xFFFF) & EV_RXCHAR, 0);  // read once, then cleared
    COMSTAT stat;
    GetCommError(id, &stat);
    // Asking for events takes no data: both bytes still wait, as nothing has called ReadComm.
    EXPECT_EQ(stat.cbInQue, 2);
}

}  // namespace
}  // namespace taskora::test
