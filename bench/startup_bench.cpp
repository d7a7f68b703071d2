// The workbench from exec to its first window shown, on the offscreen platform, beside a
// bare Qt main window with an MDI area (bare_mdi_window), in turn (see interleaved.h): the
// demo installation is laid out once in a scratch directory, as scripts/run-demo.sh lays it
// out, and each run is a fresh process that reports when its window is up and how much
// memory it holds then.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "platform/qt/offscreen_screen.h"

namespace {

namespace fs = std::filesystem;

struct Shown {
    double seconds = -1;
    long residentKb = 0;
    long peakKb = 0;
};

// Runs program in directory with the benchmark's environment until it writes its "shown"
// line; the time runs from just before the fork.
Shown runUntilShown(const std::string& program, const std::string& directory, const std::string& runtime,
                    const std::string& platform) {
    int out[2];
    if (::pipe(out) != 0) return {};
    auto start = bench::Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(out[0]);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("TASKORA_EXIT_WHEN_SHOWN", "1", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    Shown shown;
    std::string text;
    char buffer[256];
    for (ssize_t got; text.find('\n') == std::string::npos && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    if (std::sscanf(text.c_str(), "shown %ld %ld", &shown.residentKb, &shown.peakKb) == 2)
        shown.seconds = bench::secondsSince(start);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return shown;
}

// The demo installation: the program, its base environ and catalogues, the edition beside.
std::string layOutInstallation(const std::string& scratch) {
    const fs::path staged = TASKORA_INSTALLATION;
    std::error_code error;
    fs::copy_file(TASKORA_WORKBENCH, scratch + "/taskora", fs::copy_options::overwrite_existing, error);
    for (const auto& entry : fs::directory_iterator(staged, error))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), scratch / entry.path().filename(), error);
    fs::copy(staged / "zelva", scratch + "/zelva", fs::copy_options::recursive, error);
    return error ? std::string() : scratch + "/zelva";
}

// Both programs get the offscreen screen the workbench gives itself: on Qt's default screen
// of 800 x 800 the bare window would fill a fifth fewer pixels.
std::string sameScreenAsTheWorkbench(const std::string& scratch) {
    const std::string config = scratch + "/screen.json";
    if (std::FILE* file = std::fopen(config.c_str(), "w")) {
        std::fputs(taskora::kOffscreenConfig, file);
        std::fclose(file);
    }
    return "offscreen:configfile=" + config;
}

void BM_StartupToFirstWindow(benchmark::State& state) {
    char pattern[] = "/tmp/taskora-startup-XXXXXX";
    if (!::mkdtemp(pattern)) return state.SkipWithError("no scratch directory");
    const std::string scratch = pattern;
    const std::string runtime = scratch + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const std::string edition = layOutInstallation(scratch);
    const std::string workbench = scratch + "/taskora";
    const std::string platform = sameScreenAsTheWorkbench(scratch);
    bench::Pair pair;
    std::vector<double> oursMemory, bareMemory;
    auto ours = [&] {
        Shown shown = runUntilShown(workbench, edition, runtime, platform);
        oursMemory.push_back(double(shown.peakKb));
        return shown.seconds;
    };
    auto bare = [&] {
        Shown shown = runUntilShown(TASKORA_BARE_WINDOW, scratch, runtime, platform);
        bareMemory.push_back(double(shown.peakKb));
        return shown.seconds;
    };
    // The first run of each lays out what a first start makes and warms the caches.
    if (edition.empty() || ours() < 0 || bare() < 0) {
        fs::remove_all(scratch);
        return state.SkipWithError("the workbench or the bare window did not show");
    }
    oursMemory.clear();
    bareMemory.clear();
    for (auto _ : state) {
        pair.run(ours, bare);
        if (pair.ours.back() < 0 || pair.reference.back() < 0) {
            state.SkipWithError("a run did not show its window");
            break;
        }
        state.SetIterationTime(pair.ours.back());
    }
    bench::report(state, pair, "bare", "time_vs_bare", bench::Ratio::kTime);
    state.counters["peak_kb"] = bench::median(oursMemory);
    state.counters["bare_peak_kb"] = bench::median(bareMemory);
    state.counters["memory_vs_bare"] = bench::median(oursMemory) / bench::median(bareMemory);
    fs::remove_all(scratch);
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
