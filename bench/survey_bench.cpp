// Throughput of the job text scanner and the drill parser, in memory and through their file
// readers; the time of one nearest-point lookup on the map, against a walk over every point
// as the reference; and the map window of 100,000 points repainted and then crossed by the
// pointer, its info line following.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "core/app_context.h"
#include "core/native_path.h"
#include "core/node.h"
#include "output/nc/drill_file.h"
#include "output/nc/nc_program.h"
#include "output/survey/job_file.h"
#include "output/survey/map_window.h"
#include "output/survey/survey_points.h"
#include "output/survey/survey_view.h"
#include "platform/dc.h"
#include "platform/test_support.h"
#include "platform/window.h"

using namespace taskora;

namespace {

std::string jobText(size_t bytes) {
    std::string text = "50=10894\r\n2=ST1\r\n62=7\r\n3=1.600\r\n37=100.0\r\n38=200.0\r\n39=10.0\r\n";
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-5000, 5000);
    char line[256];
    for (int i = 0; text.size() < bytes; ++i) {
        std::snprintf(line, sizeof line, "5=%d\r\n4=%d\r\n37=%.3f\r\n38=%.3f\r\n39=%.3f\r\n21=%.4f\r\n90=%d\r\n",
                      i % 30000, i % 11, coordinate(random), coordinate(random), coordinate(random) / 100,
                      coordinate(random) / 10, i % 2);
        text += line;
    }
    return text;
}

std::string drillText(size_t bytes) {
    std::string text = "M48\r\n;comment\r\nINCH,TZ\r\nT1C0.015\r\nT2C0.020\r\n%\r\nG90\r\nG05\r\nT1\r\n";
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(0, 999999);
    char line[64];
    for (int i = 0; text.size() < bytes; ++i) {
        std::snprintf(line, sizeof line, "X%06dY%06d\r\n", coordinate(random), coordinate(random));
        text += line;
        if (i % 500 == 0) text += "T2\r\n";
    }
    return text + "M30\r\n";
}

void BM_ReadJobText(benchmark::State& state) {
    std::string text = jobText(size_t(state.range(0)));
    for (auto _ : state) {
        JobTextReader reader;
        reader.feed(text.c_str(), text.size());
        reader.finish();
        benchmark::DoNotOptimize(reader.count());
        Node* points = reader.take();
        ReleaseChain(points);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadJobText)->Arg(60 * 1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_ParseDrillText(benchmark::State& state) {
    std::string text = drillText(size_t(state.range(0)));
    for (auto _ : state) {
        NcProgramBuilder builder;
        benchmark::DoNotOptimize(ParseDrillText(builder, text.data(), text.size(), kDrillInch5));
        ReleaseNcProgram(builder.program());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseDrillText)->Arg(60 * 1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond);

// Files of the generated texts in a directory of their own, removed at exit.
class BenchFiles {
public:
    BenchFiles() {
        char pattern[] = "/tmp/taskora-survey-bench-XXXXXX";
        if (mkdtemp(pattern)) m_dir = pattern;
    }
    ~BenchFiles() {
        std::error_code error;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, error);
    }
    // The file's name as the engine is given it, or empty when it could not be written.
    std::string write(const std::string& name, const std::string& bytes) {
        if (m_dir.empty()) return "";
        std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return LatinPath(path);
    }

private:
    std::string m_dir;
};

BenchFiles& benchFiles() {
    static BenchFiles files;
    return files;
}

// Whole files through the readers: a long one comes in pieces of 64,000 bytes.
void BM_ReadJobFile(benchmark::State& state) {
    std::string text = jobText(size_t(state.range(0)));
    std::string path = benchFiles().write("points" + std::to_string(state.range(0)) + ".job", text);
    for (auto _ : state) {
        if (readJobFile(path.c_str()) < 0) {
            state.SkipWithError("cannot read the job file");
            break;
        }
        ClearSurveyPoints();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadJobFile)->Arg(60 * 1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_ReadDrillFile(benchmark::State& state) {
    std::string text = drillText(size_t(state.range(0)));
    std::string path = benchFiles().write("holes" + std::to_string(state.range(0)) + ".drl", text);
    for (auto _ : state) {
        if (readDrillFile(path.c_str(), kDrillInch5) < 0) {
            state.SkipWithError("cannot read the drill file");
            break;
        }
    }
    ClearNcProgram();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadDrillFile)->Arg(60 * 1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond);

// Visible points spread over the view, a fifth of them in tight clusters as surveys are.
struct Plot {
    Node* points = nullptr;
    MapView view;
    NearestPointIndex index;
    explicit Plot(long count) {
        std::mt19937 random(9);
        std::uniform_real_distribution<double> spread(-1000, 1000);
        std::normal_distribution<double> cluster(0, 2);
        Node* tail = nullptr;
        for (long i = 0; i < count; ++i) {
            auto* p = static_cast<SurveyPoint*>(CreateNode(kTypeSurveyPoint, kTagSurveyPoint));
            if (!p) break;
            bool clustered = i % 5 == 0;
            p->y = clustered ? 300 + cluster(random) : spread(random);
            p->x = clustered ? -200 + cluster(random) : spread(random);
            (tail ? tail->next : points) = p;
            tail = p;
        }
        view.bounds = {-1001, 1001, -1001, 1001};
        layoutMapPoints(view, points, 1000, 1000);
        index.build(points);
    }
    ~Plot() { ReleaseChain(points); }
};

std::vector<WorldPosition> queries() {
    std::mt19937 random(13);
    std::uniform_real_distribution<double> at(-1100, 1100);
    std::vector<WorldPosition> out(1024);
    for (WorldPosition& q : out) q = {at(random), at(random)};
    return out;
}

// One plot of each size, kept for the run: building it is not measured.
Plot& plotOf(long count) {
    static std::map<long, std::unique_ptr<Plot>> plots;
    std::unique_ptr<Plot>& plot = plots[count];
    if (!plot) plot = std::make_unique<Plot>(count);
    return *plot;
}

void BM_NearestPointIndexed(benchmark::State& state) {
    Plot& plot = plotOf(long(state.range(0)));
    std::vector<WorldPosition> qs = queries();
    size_t i = 0;
    for (auto _ : state) {
        const WorldPosition& q = qs[i++ % qs.size()];
        benchmark::DoNotOptimize(plot.index.nearest(q.h, q.v));
    }
    state.counters["points"] = double(plot.index.size());
}
BENCHMARK(BM_NearestPointIndexed)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The reference: walking every point, as the map did.
void BM_NearestPointScan(benchmark::State& state) {
    Plot& plot = plotOf(long(state.range(0)));
    std::vector<WorldPosition> qs = queries();
    size_t i = 0;
    for (auto _ : state) {
        const WorldPosition& q = qs[i++ % qs.size()];
        benchmark::DoNotOptimize(NearestVisiblePointByScan(plot.points, q.h, q.v));
    }
}
BENCHMARK(BM_NearestPointScan)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The map window in use, through the platform layer: one repaint of every point (the
// background cleared, the layout, one PolyDraw) and then a second of the pointer moving
// over the plot at 60 moves a second, each move writing the info line of the nearest
// point; the first move after a paint builds the index of the points drawn.
void BM_MapRepaint(benchmark::State& state) {
    test::StartTestPlatform();
    Plot& plot = plotOf(long(state.range(0)));
    App().SurveyPoints = plot.points;
    auto* map = new MapWindow();
    if (map->create(nullptr, "Kartta", 0, 0, 1000, 700) != 1) {
        App().SurveyPoints = nullptr;
        return state.SkipWithError("no window");
    }
    test::RunUntilIdle();
    const Rect client = GetClientRect(map->hwnd());
    constexpr int kMoves = 60;
    std::vector<double> repaints, layouts, firstInfos, infos;
    for (auto _ : state) {
        layouts.push_back(bench::timed([&] { layoutMapPoints(plot.view, plot.points, client.width(), client.height()); }));
        repaints.push_back(bench::timed([&] {
            InvalidateRect(map->hwnd());
            UpdateWindow(map->hwnd());
        }));
        for (int i = 0; i < kMoves; ++i) {
            const intptr_t at = MAKELPARAM(client.width() * i / kMoves, client.height() * (kMoves - i) / (kMoves + 1));
            const double t = bench::timed([&] { SendMessage(map->hwnd(), WM_MOUSEMOVE, 0, at); });
            (i == 0 ? firstInfos : infos).push_back(t);
        }
    }
    state.counters["points"] = double(map->controller().view().drawnCount);
    state.counters["strokes"] = double(map->controller().view().drawing.size());
    state.counters["layout_ms"] = 1000 * bench::median(layouts);
    state.counters["repaint_ms"] = 1000 * bench::median(repaints);
    state.counters["first_info_ms"] = 1000 * bench::median(firstInfos);
    state.counters["info_us"] = 1e6 * bench::median(infos);
    DestroyWindow(map->hwnd());
    test::RunUntilIdle();
    App().SurveyPoints = nullptr;
}
BENCHMARK(BM_MapRepaint)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BuildNearestPointIndex(benchmark::State& state) {
    Plot plot(state.range(0));
    for (auto _ : state) plot.index.build(plot.points);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BuildNearestPointIndex)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
