#include "output/survey/job_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/latin1.h"
#include "core/memory_manager.h"
#include "core/native_path.h"
#include "output/survey/survey_points.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

namespace fs = std::filesystem;

struct Expected {
    int pointNumber;
    int pointType = 0;
    double x = 0, y = 0, z = 0, value6 = 0;
    int lineFlag = 0;
};

std::vector<Expected> pointsOf(Node* list) {
    std::vector<Expected> out;
    for (SurveyPoint* p = FirstSurveyPoint(list); p; p = NextSurveyPoint(p))
        out.push_back({p->pointNumber, p->pointType, p->x, p->y, p->z, p->value6, p->lineFlag});
    return out;
}

void expectPoints(const std::vector<Expected>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].pointNumber, want[i].pointNumber);
        EXPECT_EQ(got[i].pointType, want[i].pointType);
        EXPECT_DOUBLE_EQ(got[i].x, want[i].x);
        EXPECT_DOUBLE_EQ(got[i].y, want[i].y);
        EXPECT_DOUBLE_EQ(got[i].z, want[i].z);
        EXPECT_DOUBLE_EQ(got[i].value6, want[i].value6);
        EXPECT_EQ(got[i].lineFlag, want[i].lineFlag);
    }
}

class JobFileTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ResetAppContext();
    }
    void TearDown() override {
        ClearSurveyPoints();
        ResetAppContext();
        ScratchDirTest::TearDown();
    }
    // A file in the test's directory, and its name as the engine is given it.
    std::string write(const std::string& name, const std::string& bytes) {
        writeFile(name, bytes);
        return pathOf(name);
    }
    std::string pathOf(const std::string& name) { return LatinPath(path(name)); }
};

TEST_F(JobFileTest, ScannerReadsLabelsAndValuesAsWritten) {
    struct Case {
        const char* text;
        std::vector<Expected> points;
    };
    const Case cases[] = {
        // Title and station lines before the first point are read past.
        {"50=10894\r\n2=ST1\r\n62=7\r\n21=0.0000\r\n3=1.600\r\n37=100.0\r\n38=200.0\r\n39=10.0\r\n"
         "5=1\r\n4=3\r\n37=1.5\r\n38=2.5\r\n39=3.5\r\n5=2\r\n37=-4\r\n38=-5\r\n",
         {{1, 3, 1.5, 2.5, 3.5}, {2, 0, -4, -5}}},
        // A later station's coordinates overwrite the last point's.
        {"5=1\r\n37=1\r\n38=2\r\n2=ST2\r\n37=9\r\n38=8\r\n39=7\r\n", {{1, 0, 9, 8, 7}}},
        // Point names with letters: only the first number is read.
        {"5=F1\n5=P100\n5=GP3\n5=12abc34\n", {{1}, {100}, {3}, {12}}},
        // 16-bit fields keep the low 16 bits of the truncated value.
        {"5=70000\r\n4=-32769\r\n90=1.9\r\n6=2.75\r\n", {{4464, 32767, 0, 0, 0, 2.75, 1}}},
        {"5=-12.7\r\n37=1e3\r\n38=.5\r\n39=-0.25\r\n", {{-12, 0, 1000, 0.5, -0.25}}},
        // The last line needs no line end; a label without '=' there still counts.
        {"5=1\r\n38=2.5", {{1, 0, 0, 2.5}}},
        {"5=4", {{4}}},
        {"5=1\r\n5", {{1}, {0}}},
        // '=' without a label carries on into the next line.
        {"=\r\n5=3\r\n", {{3}}},
        // A line without '=' is dropped; "=7" then makes 7 the label.
        {"5\r\n=7\r\n", {}},
        {"37=5\r\n38=6\r\n", {}},
        // A tab is a control character and ends the line.
        {"5=1\r\n37\t=4\r\n", {{1}}},
        {"5=\xe4" "8\r\n105=3\r\n99=1\r\n", {{8}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearSurveyPoints();
        EXPECT_EQ(readJobText(c.text), int(c.points.size()));
        expectPoints(pointsOf(App().SurveyPoints), c.points);
    }
    EXPECT_EQ(readJobText(nullptr), 0);
}

TEST_F(JobFileTest, ReadingTwiceDoublesAndCleaningEmpties) {
    std::string path = write("a.job", "50=1\r\n5=1\r\n37=1\r\n38=2\r\n5=2\r\n37=3\r\n38=4\r\n");
    EXPECT_EQ(readJobFile(path.c_str()), 2);
    EXPECT_EQ(readJobFile(path.c_str()), 2);
    std::vector<Expected> got = pointsOf(App().SurveyPoints);
    expectPoints(got, {{1, 0, 1, 2}, {2, 0, 3, 4}, {1, 0, 1, 2}, {2, 0, 3, 4}});
    ClearSurveyPoints();
    EXPECT_EQ(App().SurveyPoints, nullptr);
}

TEST_F(JobFileTest, WriteThenReadGivesTheSamePoints) {
    readJobText("5=7\r\n4=22\r\n6=1.25\r\n37=10.5\r\n38=-20.25\r\n39=3\r\n90=1\r\n"
                "5=-8\r\n4=100\r\n6=-0.000001\r\n37=6543210.123456\r\n38=1e-7\r\n90=-3\r\n");
    std::vector<Expected> before = pointsOf(App().SurveyPoints);
    std::string path = pathOf("out.job");
    EXPECT_EQ(writeJobFile(path.c_str()), 1);
    EXPECT_EQ(readFile("out.job"),
              "5=7\r\n4=22\r\n6=1.250000\r\n37=10.500000\r\n38=-20.250000\r\n39=3.000000\r\n90=1\r\n"
              "5=-8\r\n4=100\r\n6=-0.000001\r\n37=6543210.123456\r\n38=0.000000\r\n39=0.000000\r\n90=-3\r\n");
    EXPECT_FALSE(exists("out.ERR"));
    ClearSurveyPoints();
    EXPECT_EQ(readJobFile(path.c_str()), 2);
    before[1].y = 0;  // six decimals are written
    expectPoints(pointsOf(App().SurveyPoints), before);
}

TEST_F(JobFileTest, HugeCoordinatesAreWrittenWhole) {
    readJobText("5=1\r\n37=1e300\r\n38=-1e300\r\n39=5\r\n");
    std::string path = pathOf("huge.job");
    EXPECT_EQ(writeJobFile(path.c_str()), 1);
    ClearSurveyPoints();
    EXPECT_EQ(readJobFile(path.c_str()), 1);
    SurveyPoint* p = FirstSurveyPoint(App().SurveyPoints);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->x, 1e300);
    EXPECT_DOUBLE_EQ(p->y, -1e300);
    EXPECT_EQ(p->z, 5);
}

TEST_F(JobFileTest, MarkerOfPointType) {
    struct Case {
        int16_t pointType;
        int marker;
    };
    for (Case c : {Case{0, 0}, Case{22, 0}, Case{40, 7}, Case{100, 1}, Case{10, 10}, Case{-1, 8}, Case{11, 0}}) {
        SCOPED_TRACE(c.pointType);
        EXPECT_EQ(MarkerIndex(c.pointType), c.marker);
    }
    const Marker& square = MarkerOf(22);
    ASSERT_EQ(square.count, 5);
    EXPECT_FALSE(square.strokes[0].line);
    EXPECT_EQ(square.strokes[0].dx, -2);
    EXPECT_EQ(square.strokes[2].dx, 2);
    EXPECT_EQ(square.strokes[2].dy, 2);
    const Marker& up = MarkerOf(40);
    EXPECT_EQ(up.strokes[0].dx, 0);
    EXPECT_EQ(up.strokes[0].dy, -2);
}

// Records from the instrument end with '>' and arrive in pieces cut anywhere; joined back
// into records, they give the points of the whole text.
TEST_F(JobFileTest, InstrumentRecordsCutAnywhereGiveTheSamePoints) {
    std::string stream;
    for (int i = 1; i <= 40; ++i)
        stream += "5=" + std::to_string(i) + "\r\n4=" + std::to_string(i % 11) + "\r\n37=" + std::to_string(i * 1.5) +
                  "\r\n38=" + std::to_string(-i * 0.25) + "\r\n39=" + std::to_string(i) + ".125\r\n90=1\r\n>";
    readJobText(stream.c_str());
    std::vector<Expected> whole = pointsOf(App().SurveyPoints);
    ASSERT_EQ(whole.size(), 40u);

    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        ClearSurveyPoints();
        std::string record;
        size_t at = 0;
        while (at < stream.size()) {
            size_t piece = std::uniform_int_distribution<size_t>(1, 30)(random);
            std::string chunk = stream.substr(at, piece);
            at += piece;
            for (char c : chunk) {
                if (c != '>') {
                    record += c;
                    continue;
                }
                readJobText(record.c_str());
                record.clear();
            }
        }
        expectPoints(pointsOf(App().SurveyPoints), whole);
    }
}

TEST_F(JobFileTest, FilesOf64000BytesAndMoreReadWhole) {
    std::string text = "50=big\r\n";
    std::vector<Expected> want;
    for (int i = 0; text.size() < 150000; ++i) {
        text += "5=" + std::to_string(i % 30000) + "\r\n37=" + std::to_string(i) + ".5\r\n38=-" + std::to_string(i) +
                ".25\r\n21=123.4567\r\n";
        want.push_back({i % 30000, 0, i + 0.5, -i - 0.25});
    }
    std::string path = write("big.job", text);
    EXPECT_EQ(readJobFile(path.c_str()), int(want.size()));
    expectPoints(pointsOf(App().SurveyPoints), want);
}

// A long line without line ends: wherever the piece boundary falls, no number is cut.
TEST_F(JobFileTest, NumbersAcrossPieceBoundariesAreReadWhole) {
    for (size_t filler = 63980; filler <= 64000; ++filler) {
        SCOPED_TRACE(filler);
        ClearSurveyPoints();
        std::string path = write("long.job", "5=1\r\n38=" + std::string(filler, 'a') + "987.654321\r\n5=2\r\n");
        EXPECT_EQ(readJobFile(path.c_str()), 2);
        expectPoints(pointsOf(App().SurveyPoints), {{1, 0, 0, 987.654321}, {2}});
    }
}

// Long random texts, mostly number characters with few line ends: the file, read in pieces,
// gives exactly what the whole text gives.
TEST_F(JobFileTest, PiecesGiveWhatTheWholeTextGives) {
    std::mt19937 random(21);
    const std::string common = "0123456789.-=5";
    const std::string rare = "\r\n\tae+E ";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::string text;
        while (text.size() < 200000) {
            bool rareOne = std::uniform_int_distribution<int>(0, round == 0 ? 8 : 400)(random) == 0;
            const std::string& from = rareOne ? rare : common;
            text += from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
        }
        ClearSurveyPoints();
        readJobText(text.c_str());
        std::vector<Expected> whole = pointsOf(App().SurveyPoints);
        EXPECT_GT(whole.size(), 0u);
        ClearSurveyPoints();
        std::string path = write("random.job", text);
        EXPECT_EQ(readJobFile(path.c_str()), int(whole.size()));
        expectPoints(pointsOf(App().SurveyPoints), whole);
    }
}

TEST_F(JobFileTest, UnreadableFilesAddNothing) {
    readJobText("5=1\r\n");
    fs::create_directories(path("dir.job"));
    std::string missing = pathOf("missing.job"), directory = pathOf("dir.job");
    EXPECT_EQ(readJobFile(missing.c_str()), -1);
    EXPECT_EQ(readJobFile(directory.c_str()), -1);
    EXPECT_EQ(readJobFile(nullptr), -1);
    EXPECT_EQ(CountSurveyPoints(App().SurveyPoints), 1);
    // A zero byte (a damaged file) is read as a blank: the points after it are kept.
    std::string path = write("zero.job", std::string("5=2\r\n37=4\r\n\0", 12) + "5=3\r\n38=\0" + "6\r\n");
    EXPECT_EQ(readJobFile(path.c_str()), 2);
    ASSERT_EQ(CountSurveyPoints(App().SurveyPoints), 3);
    expectPoints(pointsOf(App().SurveyPoints), {{1}, {2, 0, 4}, {3, 0, 0, 6}});
    EXPECT_EQ(writeJobFile(pathOf("no/such/dir/x.job").c_str()), 0);
}

// A number too large for a double reads as infinity, and "inf" written back would read as
// 0: the point that holds one is skipped, and the log says why. Other labels are read past.
TEST_F(JobFileTest, APointWithANumberOutOfRangeIsSkipped) {
    struct Case {
        const char* text;
        std::vector<Expected> points;
        const char* logged;  // the label the log names, or null
    };
    const Case cases[] = {
        {"5=1\r\n37=1e309\r\n38=2\r\n5=2\r\n37=3\r\n", {{2, 0, 3}}, "label 37 "},
        {"5=1e309\r\n37=1\r\n5=2\r\n", {{2}}, "label 5 "},
        {"5=1\r\n39=-1e400\r\n", {}, "label 39 "},
        {"5=1\r\n6=1e309\r\n5=3\r\n90=1e999\r\n5=4\r\n4=1e999\r\n5=5\r\n", {{5}}, "label 90 "},
        {"5=1\r\n21=1e309\r\n37=4\r\n", {{1, 0, 4}}, nullptr},
        {"5=1\r\n37=1e308\r\n38=-1.5e308\r\n", {{1, 0, 1e308, -1.5e308}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearSurveyPoints();
        UseErrorLog(path("case.txt"));
        EXPECT_EQ(readJobFile(write("big.job", c.text).c_str()), int(c.points.size()));
        expectPoints(pointsOf(App().SurveyPoints), c.points);
        std::string log = readFile("case.txt");
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
        // What is kept is written back as numbers that read back the same.
        ASSERT_EQ(writeJobFile(pathOf("back.job").c_str()), 1);
        EXPECT_EQ(readFile("back.job").find("inf"), std::string::npos) << readFile("back.job");
        std::filesystem::remove(path("case.txt"));
    }
    UseErrorLog(path("log.txt"));
}

// The kernel's attribute files report a page but give a few bytes: a file that cannot be
// read whole adds nothing.
TEST_F(JobFileTest, AFileThatReadsShortAddsNothing) {
    std::string file;
    for (const char* name : {"/sys/kernel/profiling", "/sys/kernel/uevent_seqnum", "/sys/kernel/warn_count"}) {
        std::error_code error;
        uintmax_t size = fs::file_size(name, error);
        if (!error && fs::is_regular_file(name, error) && test::ReadBytes(name).size() < size) file = name;
    }
    if (file.empty()) GTEST_SKIP() << "no file that reads short";
    readJobText("5=1\r\n");
    EXPECT_EQ(readJobFile(LatinPath(file).c_str()), -1);
    EXPECT_EQ(CountSurveyPoints(App().SurveyPoints), 1);
}

// A point that cannot be allocated takes its own labels with it; the points around it are
// read as usual.
TEST_F(JobFileTest, APointWithoutMemoryIsSkippedWhole) {
    SetAllocationFailureCountdown(2);
    EXPECT_EQ(readJobText("5=1\r\n37=1\r\n5=2\r\n37=2\r\n38=2\r\n5=3\r\n37=3\r\n"), 2);
    SetAllocationFailureCountdown(0);
    expectPoints(pointsOf(App().SurveyPoints), {{1, 0, 1}, {3, 0, 3}});

    std::string path = write("a.job", "5=9\r\n");
    SetAllocationFailureCountdown(1);  // no memory to open the file with
    EXPECT_EQ(readJobFile(path.c_str()), -1);
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(CountSurveyPoints(App().SurveyPoints), 2);
}

TEST_F(JobFileTest, RealInstrumentFiles) {
    const char* shared = std::getenv("TASKORA_SHARED_DIR");
    fs::path dir = fs::path(shared ? shared : "") / "testdata" / "geodimeter";
    if (!shared || !fs::is_directory(dir)) GTEST_SKIP() << "no test data at " << dir;
    for (const char* name : {"DT.job", "ullo.job", "DT.are"}) {
        SCOPED_TRACE(name);
        std::string text = "\n" + test::ReadBytes((dir / name).string());
        long labelFives = 0;
        for (size_t at = text.find("\n5="); at != std::string::npos; at = text.find("\n5=", at + 1)) ++labelFives;
        ClearSurveyPoints();
        EXPECT_EQ(readJobFile(LatinPath((dir / name).string()).c_str()), labelFives);
        EXPECT_GT(labelFives, 5);
    }
    // The area file holds coordinates: F1 is at x 89.135, y 992.819; P100 last.
    std::vector<Expected> got = pointsOf(App().SurveyPoints);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].pointNumber, 1);
    EXPECT_DOUBLE_EQ(got[0].x, 89.135);
    EXPECT_DOUBLE_EQ(got[0].y, 992.819);
    EXPECT_EQ(got[5].pointNumber, 100);
    EXPECT_DOUBLE_EQ(got[5].y, 1025.036);
}

}  // namespace
}  // namespace taskora
