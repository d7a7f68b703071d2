// The server's tick over a crowded inbox, beside the floor of opening and reading the head
// of each waiting message (in turn, see interleaved.h), and with one message answered; and
// the group summary over many patients whose details are loaded from their files and
// dropped again.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/error_log.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/records/customer_records.h"
#include "forms/scoring/scoring.h"
#include "messaging/server.h"
#include "platform/test_support.h"

namespace taskora {
namespace {

class Workspace {
public:
    Workspace() {
        char pattern[] = "/tmp/taskora-bench-XXXXXX";
        m_dir = mkdtemp(pattern);
        m_previous = std::filesystem::current_path();
        chdir(m_dir.c_str());
        for (const char* sub : {"inbox", "viesti", "asiakas", "error"}) std::filesystem::create_directory(sub);
        ReleaseChain(App().DefinitionRoot);
        ResetAppContext();
        App().WorkDir = m_workDir;
        App().CaptionSuffix = m_caption;
        UseErrorLog("");
    }
    ~Workspace() {
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        chdir(m_previous.c_str());
        std::filesystem::remove_all(m_dir);
    }
    // 1 when the text read whole.
    [[nodiscard]] int load(const std::string& utf8) {
        std::string text = ToLatin1(utf8);
        return ReadDefinitionText(text.data(), text.size(), 0);
    }

private:
    std::string m_dir;
    std::filesystem::path m_previous;
    char m_workDir[512] = {};
    char m_caption[512] = {};
};

void writeMessage(const std::string& name, const char* recipient, int time) {
    std::ofstream out("inbox/" + name, std::ios::binary);
    out << ToLatin1("viesti {\r\n lähettäjä = asema\r\n vastaanottaja = ") << recipient
        << ToLatin1("\r\n lähetysaika = ") << time << "\r\n prioriteetti = 1\r\n}\r\n\r\nrefresh {\r\n kysy"
        << ToLatin1("jä") << " = asema\r\n}\r\n" << std::string(2000, ' ') << "\r\n";
}

// The floor under a tick's look at one waiting message: opening it, reading the 512 bytes
// its header must lie in, closing it.
double timedHeadsOnly(const std::vector<std::string>& paths) {
    return bench::timed([&] {
        char head[512];
        for (const std::string& path : paths) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            benchmark::DoNotOptimize(::read(fd, head, sizeof head));
            ::close(fd);
        }
    });
}

// A tick over n waiting messages, none for this station, beside its floor, in turn: the
// reported time is the tick's median and "time_vs_floor" its time per message over the
// floor's (the tick is meant to stay within twice the floor at every size).
void BM_ServerStepPerMessage(benchmark::State& state) {
    Workspace workspace;
    const int waiting = int(state.range(0));
    std::vector<std::string> paths;
    for (int i = 0; i < waiting; ++i) {
        paths.push_back("inbox/m" + std::to_string(i));
        writeMessage("m" + std::to_string(i), "muu", i);
    }
    bool counted = true;
    auto tick = [&] {
        return bench::timed([&] { counted = ServerStep("palvelin", "inbox") == waiting && counted; });
    };
    tick();
    bench::Pair pair;
    for (auto _ : state) {
        pair.run(tick, [&] { return timedHeadsOnly(paths); });
        state.SetIterationTime(pair.ours.back());
    }
    if (!counted) return state.SkipWithError("the tick did not see every message");
    state.counters["files"] = waiting;
    state.counters["us_per_message"] = 1e6 * pair.oursMedian() / waiting;
    bench::report(state, pair, "floor", "time_vs_floor", bench::Ratio::kTime);
}
BENCHMARK(BM_ServerStepPerMessage)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A tick that also takes the one message for this station and answers it (the answer
// file is written and flushed to disk), beside n - 1 messages for others.
void BM_ServerStepAnswering(benchmark::State& state) {
    Workspace workspace;
    const int waiting = int(state.range(0));
    for (int i = 1; i < waiting; ++i) writeMessage("m" + std::to_string(i), "muu", i);
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeMessage("oma" + std::to_string(serial++), "palvelin", 5);
        std::filesystem::remove_all("viesti");
        std::filesystem::create_directory("viesti");
        state.ResumeTiming();
        benchmark::DoNotOptimize(ServerStep("palvelin", "inbox"));
    }
    state.counters["files"] = waiting;
    state.counters["per_file"] = benchmark::Counter(double(waiting) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ServerStepAnswering)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GroupSummary(benchmark::State& state) {
    test::StartTestPlatform();
    Workspace workspace;
    const int patients = int(state.range(0));
    for (int p = 0; p < patients; ++p) {
        std::string record = "asiakas { henkilötunnus = " + std::to_string(p) + ", ryhmä = R, tulopäivä = 1.1.1995";
        for (int f = 0; f < 6; ++f) {
            record += " oswestrykysely {";
            for (int k = 1; k <= 10; ++k) record += " k" + std::to_string(k) + " = " + std::to_string((p + f + k) % 6) + ",";
            record += " }";
        }
        if (workspace.load(record + " }") != 1) return state.SkipWithError("a record did not read whole");
    }
    for (Node* record = AtomsOf(TopGroup("asiakas")); record; record = record->next) SaveDetail(record);
    Node* groups = BuildGroupChoiceList();
    for (auto _ : state) {
        test::Reset();
        benchmark::DoNotOptimize(GroupSummary(GroupChoiceAt(groups, 1)));
    }
    ReleaseGroupChoiceList(groups);
    state.counters["patients"] = patients;
}
BENCHMARK(BM_GroupSummary)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taskora
