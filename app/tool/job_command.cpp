// taskora-tool job: looks into Geodimeter job files and exports their points (the export
// formats are the map window's too).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/tool/tool_command.h"
#include "core/app_context.h"
#include "core/file_layer.h"
#include "output/survey/job_file.h"
#include "output/survey/point_export.h"
#include "output/survey/survey_points.h"

namespace taskora::tool {
namespace {

// The shortest text that reads back as the same double.
std::string numberText(double value) {
    char text[64];
    // to_chars writes no terminating zero, so the string is built from the start and the end it
    // returns. 0.1 comes out as "0.1", without trailing digits.
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Reads every file into the survey points; false (after the message) when one cannot be read.
bool readAll(const std::vector<std::string>& files) {
    // The points live in one program-wide list. It is emptied first, so that the result holds the
    // points of the named files and none from before.
    ClearSurveyPoints();
    for (const std::string& file : files) {
        // Stops at the first unreadable file. Points already read stay in the list until run
        // clears it, but the callers print and write nothing from them.
        if (readJobFileNative(file) < 0) {
            fail("cannot read job file \"" + file + "\"");
            return false;
        }
    }
    return true;
}

int runInfo(const std::vector<std::string>& files) {
    if (!readAll(files)) return kFailed;
    long count = 0;
    // Starting from the infinities lets the first point set both limits on each axis. For z values
    // 2 and 7 the result is low 2 and high 7.
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (SurveyPoint* p = FirstSurveyPoint(App().SurveyPoints); p; p = NextSurveyPoint(p)) {
        ++count;
        const double values[3] = {p->x, p->y, p->z};
        for (int i = 0; i < 3; ++i) {
            low[i] = std::fmin(low[i], values[i]);
            high[i] = std::fmax(high[i], values[i]);
        }
    }
    std::printf("points %ld\n", count);
    // Without points the limits are still infinite, so just the count of 0 is printed.
    if (count > 0) {
        const char* names[3] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i)
            std::printf("%s %s %s\n", names[i], numberText(low[i]).c_str(), numberText(high[i]).c_str());
    }
    return kDone;
}

int runCsv(const std::vector<std::string>& files) {
    if (!readAll(files)) return kFailed;
    const std::string out = SurveyPointsCsv(App().SurveyPoints);
    // Written by length, not as a format string, so percent signs in the data come out unchanged.
    // The flush makes a write error show here, where it can be reported as a CSV failure.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? kDone : fail("cannot write the CSV");
}

// Replaces the file at nativePath with text. The result is 0 when the file cannot be opened, and
// otherwise what the closing call reports; the caller treats 0 as failure.
int writeText(const std::string& nativePath, const std::string& text) {
    FileHandle* file = OpenNativeFile(nativePath, kModeReplace, 4096);
    if (!file) return 0;
    WriteFile(file, text.data(), uint32_t(text.size()));
    return CloseFileChecked(file);
}

int runDxf(const std::vector<std::string>& args) {
    // The last argument is the output and the ones before it are inputs: "a.job b.job out.dxf"
    // reads two files and writes out.dxf. run has made sure that there are at least two, so the
    // range is valid.
    std::vector<std::string> files(args.begin(), args.end() - 1);
    if (!readAll(files)) return kFailed;
    if (!writeText(args.back(), SurveyPointsDxf(App().SurveyPoints))) return fail("cannot write \"" + args.back() + "\"");
    return kDone;
}

int runWrite(const std::vector<std::string>& args) {
    std::vector<std::string> files(args.begin(), args.end() - 1);
    // The inputs are read before the output is touched, so a failed read leaves an existing output
    // file as it was.
    if (!readAll(files)) return kFailed;
    if (!writeJobFileNative(args.back())) return fail("cannot write \"" + args.back() + "\"");
    return kDone;
}

int run(const std::vector<std::string>& args) {
    // The subcommand and at least one file are needed. dxf and write need one more argument for
    // the output, which is tested below.
    if (args.size() < 2) return wrongUsage("job");
    std::vector<std::string> rest(args.begin() + 1, args.end());
    int status;
    if (args[0] == "info")
        status = runInfo(rest);
    else if (args[0] == "csv")
        status = runCsv(rest);
    else if (args[0] == "dxf" && rest.size() >= 2)
        status = runDxf(rest);
    else if (args[0] == "write" && rest.size() >= 2)
        status = runWrite(rest);
    else
        return wrongUsage("job");
    // Releases the shared points whether the subcommand succeeded or not. The wrong-usage return
    // above comes before anything was read.
    ClearSurveyPoints();
    return status;
}

ToolCommandRegistrar reg{{"job",
                          "job info FILE...           points read and the extents of x, y and z\n"
                          "job csv FILE...            the points as CSV on standard output\n"
                          "job dxf FILE... OUT.dxf    the points as an AutoCAD R12 drawing\n"
                          "job write FILE... OUT.job  the points written back as one job file",
                          &run}};

}  // namespace
}  // namespace taskora::tool
