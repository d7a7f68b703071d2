// The modem link over a real pseudo-terminal pair: a 1 MB file pushed from one engine to
// the other, beside XMODEM (sx/rx of lrzsz, also stop-and-wait) over pseudo-terminals
// joined the same way, in turn (see interleaved.h), both timed from a link that is up to
// the file delivered; and the engine's own work per chunk, which must stay far below the
// link's round trip.
#include "bench/interleaved.h"
#include "core/app_context.h"
#include "core/error_log.h"
#include "output/link/link_port.h"
#include "output/link/modem_engine.h"
#include "output/link/packet_codec.h"
#include "platform/application.h"
#include "platform/profile.h"
#include "tests/support/pty/pty_pair.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace taskora;
using taskora::test::HaveProgram;
using taskora::test::PtyPair;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kFileSize = 1 << 20;

std::string makeTempDir(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
    char* made = ::mkdtemp(pattern.data());
    return made ? fs::canonical(made).string() : std::string();
}

void writeFile(const std::string& path, size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 12345;
    for (char& c : bytes) c = char((x = x * 1103515245u + 12345u) >> 24);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs program with its standard input and output on device, in directory.
pid_t runOnDevice(const std::string& device, const std::string& directory, const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    int null = ::open("/dev/null", O_WRONLY);
    if (fd < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// One end of a pseudo-terminal, raw, for a program to read and write on. The slave stays
// open here as well, so that the master never sees it hung up before the program opens it.
struct RawPty {
    int master = -1;
    int held = -1;
    std::string slave;
    ~RawPty() {
        if (held >= 0) ::close(held);
        if (master >= 0) ::close(master);
    }
    bool open() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
        slave = ::ptsname(master);
        held = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t;
        if (held < 0 || ::tcgetattr(held, &t) != 0) return false;
        ::cfmakeraw(&t);
        return ::tcsetattr(held, TCSANOW, &t) == 0;
    }
};

// Seconds for XMODEM (sx and rx of lrzsz) to deliver the file, timed as the modem link is:
// from the first block on the line, once both programs run and the receiver has asked for
// it, to the receiver's acknowledgement of the end mark. This process carries the bytes
// between the two programs' pseudo-terminals, as socat does for the modem link, so that
// it sees them.
double xmodemSeconds(const std::string& directory) {
    RawPty sender, receiver;
    if (!sender.open() || !receiver.open()) return -1;
    writeFile(directory + "/x.bin", kFileSize);
    fs::remove(directory + "/x.out");
    pid_t rx = runOnDevice(receiver.slave, directory, {"rx", "-b", "x.out"});
    pid_t sx = runOnDevice(sender.slave, directory, {"sx", "-b", "x.bin"});
    Clock::time_point start{}, end{};
    bool started = false, endSent = false, done = false;
    auto deadline = Clock::now() + std::chrono::seconds(120);
    char buffer[4096];
    while (!done && Clock::now() < deadline) {
        pollfd ends[2] = {{sender.master, POLLIN, 0}, {receiver.master, POLLIN, 0}};
        if (::poll(ends, 2, 1000) <= 0) continue;
        for (int side = 0; side < 2 && !done; ++side) {
            if (!(ends[side].revents & POLLIN)) continue;
            ssize_t got = ::read(ends[side].fd, buffer, sizeof buffer);
            if (got <= 0) continue;
            if (side == 0) {
                if (!started) {
                    started = true;
                    start = Clock::now();
                }
                // EOT, the end mark, comes alone: the sender waits for each block's answer.
                if (got == 1 && buffer[0] == '\x04') endSent = true;
            } else if (endSent && std::memchr(buffer, '\x06', size_t(got))) {
                end = Clock::now();  // ACK of the end mark
                done = true;
            }
            for (ssize_t put = 0; put < got;) {
                ssize_t n = ::write(side == 0 ? receiver.master : sender.master, buffer + put, size_t(got - put));
                if (n <= 0) break;
                put += n;
            }
        }
    }
    int status = 0;
    ::waitpid(rx, &status, 0);
    ::kill(sx, SIGTERM);  // it may still wait for the acknowledgement it was just given
    ::waitpid(sx, nullptr, 0);
    bool whole = done && fs::exists(directory + "/x.out") && fs::file_size(directory + "/x.out") == kFileSize;
    return whole ? std::chrono::duration<double>(end - start).count() : -1;
}

struct Station {
    std::string work;
    LinkPort port;
    TranscriptSink terminal;
    std::unique_ptr<ModemEngine> engine;
};

void pump(Station& a, Station& b, const std::function<bool()>& done) {
    while (!done()) {
        ProcessPendingMessages();
        a.engine->onCommReceive();
        b.engine->onCommReceive();
    }
}

void BM_ModemLinkBesideXmodem(benchmark::State& state) {
    if (!HaveProgram("socat") || !HaveProgram("sx") || !HaveProgram("rx")) {
        state.SkipWithError("socat and lrzsz (sx, rx) are needed");
        return;
    }
    std::string scratch = makeTempDir("modem_bench");
    ::setenv("TASKORA_PROFILE", (scratch + "/win.ini").c_str(), 1);
    ReloadUserProfile();
    ResetAppContext();
    StartPlatform(true);
    PtyPair pair;
    if (!pair.start()) {
        state.SkipWithError("socat did not make its pseudo-terminals");
        return;
    }
    UserProfile().set("portdevices", "COM7", pair.first());
    UserProfile().set("portdevices", "COM8", pair.second());
    UserProfile().set("ports", "COM7:", "115200,n,8,1");
    UserProfile().set("ports", "COM8:", "115200,n,8,1");
    Station a, b;
    a.work = makeTempDir("modem_bench_a");
    b.work = makeTempDir("modem_bench_b");
    fs::create_directories(b.work + "/viesti");
    a.port.open("COM7", kNoWindow);
    b.port.open("COM8", kNoWindow);
    a.engine = std::make_unique<ModemEngine>(a.port, a.terminal, a.work);
    b.engine = std::make_unique<ModemEngine>(b.port, b.terminal, b.work);
    a.engine->timerCycle();
    pump(a, b, [] { return App().ModemAwake == 1; });

    auto modem = [&] {
        writeFile(a.work + "/viesti/bench", kFileSize);
        fs::remove(b.work + "/viesti/bench");
        a.terminal.clear();
        b.terminal.clear();
        auto start = Clock::now();
        a.engine->timerCycle();
        pump(a, b, [&] { return a.engine->state() == LinkState::Connected && App().ModemSending == 0; });
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        bool whole = fs::exists(b.work + "/viesti/bench") && fs::file_size(b.work + "/viesti/bench") == kFileSize;
        return whole ? seconds : -1;
    };
    bench::Pair times;
    for (auto _ : state) {
        times.run(modem, [&] { return xmodemSeconds(scratch); });
        if (times.ours.back() < 0 || times.reference.back() < 0) {
            state.SkipWithError("a file did not arrive whole");
            break;
        }
        state.SetIterationTime(times.ours.back());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
    if (times.oursMedian() > 0 && times.referenceMedian() > 0) {
        state.counters["modem_bytes_per_s"] = double(kFileSize) / times.oursMedian();
        state.counters["xmodem_bytes_per_s"] = double(kFileSize) / times.referenceMedian();
    }
    bench::report(state, times, "xmodem", "speed_vs_xmodem", bench::Ratio::kSpeed);
    a.engine.reset();
    b.engine.reset();
    a.port.close();
    b.port.close();
    pair.stop();
    for (const std::string& dir : {a.work, b.work, scratch}) fs::remove_all(dir);
    ::unsetenv("TASKORA_PROFILE");
    ReloadUserProfile();
    ResetAppContext();
}
BENCHMARK(BM_ModemLinkBesideXmodem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// What one chunk costs the two engines apart from the line: encode on one side, collect
// and decode on the other.
void BM_ChunkEncodeCollectDecode(benchmark::State& state) {
    PacketBuffer* sender = CreatePacketBuffer(kTagModemPacket);
    PacketBuffer* receiver = CreatePacketBuffer(kTagModemPacket);
    std::string chunk(kModemChunkSize, '\0');
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 37);
    for (auto _ : state) {
        setPacketPlain(sender, chunk.data(), int(chunk.size()));
        encodePacket(sender);
        collectFrame(receiver, packetEncoded(sender), packetEncodedLength(sender));
        benchmark::DoNotOptimize(decodePacket(receiver));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kModemChunkSize);
    ReleasePacketBuffer(sender);
    ReleasePacketBuffer(receiver);
}
BENCHMARK(BM_ChunkEncodeCollectDecode);

}  // namespace
