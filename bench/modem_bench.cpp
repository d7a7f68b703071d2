// The modem link over a real pseudo-terminal pair: a 1 MB file pushed from one engine to
// the other, beside XMODEM (sx/rx of lrzsz, also stop-and-wait) over the same kind of pair
// in the same run; and the engine's own work per chunk, which must stay far below the
// link's round trip.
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
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Seconds for XMODEM to deliver the file: until rx has it and exits.
double xmodemSeconds(const std::string& directory) {
    PtyPair pair;
    if (!pair.start()) return -1;
    writeFile(directory + "/x.bin", kFileSize);
    fs::remove(directory + "/x.out");
    auto start = Clock::now();
    pid_t receiver = runOnDevice(pair.second(), directory, {"rx", "-b", "x.out"});
    pid_t sender = runOnDevice(pair.first(), directory, {"sx", "-b", "x.bin"});
    int status = 0;
    ::waitpid(receiver, &status, 0);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // sx may still wait for the acknowledgement of its end mark; it has done its part.
    ::kill(sender, SIGTERM);
    ::waitpid(sender, nullptr, 0);
    bool whole = fs::exists(directory + "/x.out") && fs::file_size(directory + "/x.out") == kFileSize;
    return whole ? seconds : -1;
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

    double modemTotal = 0, xmodemTotal = 0;
    for (auto _ : state) {
        writeFile(a.work + "/viesti/bench", kFileSize);
        fs::remove(b.work + "/viesti/bench");
        a.terminal.clear();
        b.terminal.clear();
        auto start = Clock::now();
        a.engine->timerCycle();
        pump(a, b, [&] { return a.engine->state() == LinkState::Connected && App().ModemSending == 0; });
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!fs::exists(b.work + "/viesti/bench") || fs::file_size(b.work + "/viesti/bench") != kFileSize) {
            state.SkipWithError("the file did not arrive whole");
            break;
        }
        state.SetIterationTime(seconds);
        modemTotal += seconds;
        double xmodem = xmodemSeconds(scratch);
        if (xmodem < 0) {
            state.SkipWithError("XMODEM did not deliver the file");
            break;
        }
        xmodemTotal += xmodem;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
    if (modemTotal > 0 && xmodemTotal > 0) {
        double n = double(state.iterations());
        state.counters["modem_bytes_per_s"] = double(kFileSize) * n / modemTotal;
        state.counters["xmodem_bytes_per_s"] = double(kFileSize) * n / xmodemTotal;
        state.counters["modem_per_xmodem"] = xmodemTotal / modemTotal;
    }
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
BENCHMARK(BM_ModemLinkBesideXmodem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
