// taskora-tool drill: looks into NC drill files and rescales them.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/tool/tool_command.h"
#include "core/app_context.h"
#include "output/nc/drill_file.h"
#include "output/nc/nc_program.h"

namespace taskora::tool {
namespace {

// Ten significant digits: converted inches show as millimetres, not binary noise.
std::string numberText(double value) {
    char text[64];
    // A value held as 0.30000000000000004 is printed as 0.3.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// An empty notation or by means that the option was not given. run relies on this to choose the
// default notation and to tell the arguments of info from those of scale.
struct Options {
    std::vector<std::string> files;
    std::string notation;
    std::string by;
};

// Splits "--notation N" and "--by NAME" from the file arguments; false on a bad option.
bool parseOptions(const std::vector<std::string>& args, Options& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--notation" || args[i] == "--by") {
            // An option as the last argument has no value and is an error. Otherwise the next
            // argument is taken as the value whatever it looks like, and the increment below keeps
            // it out of the files. When an option is repeated, the last value counts.
            if (i + 1 >= args.size()) return false;
            std::string& target = args[i] == "--notation" ? options.notation : options.by;
            target = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            return false;
        } else {
            options.files.push_back(args[i]);
        }
    }
    return true;
}

// An unknown name gives -1, which run refuses before a file is opened.
int notationOf(const std::string& name) {
    if (name == "metric") return kDrillMetric;
    if (name == "4") return kDrillInch4;
    if (name == "5") return kDrillInch5;
    if (name == "6") return kDrillInch6;
    return -1;
}

// An unknown name gives 0, which cannot be a useful factor. runScale tests for it before it reads
// the input.
double factorOf(const std::string& name) {
    if (name == "multiply254") return 2.54;
    if (name == "multiply100") return 10;  // as the function always did
    if (name == "divide254") return 1 / 2.54;
    if (name == "divide100") return 0.1;
    return 0;
}

int runInfo(const Options& options, int notation) {
    // The file is read into the program-wide App().NcProgram. The result is the number of line
    // feeds, or negative when reading failed.
    long lineFeeds = readDrillFileNative(options.files[0], notation);
    if (lineFeeds < 0) return fail("cannot read drill file \"" + options.files[0] + "\"");
    NcProgramCounts counts = CountNcProgram(App().NcProgram);
    // The limits start at the far ends, the wrong way round, so the first value replaces both. X
    // values 3, -1 and 5 leave low at -1 and high at 5.
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    long coordinates[2] = {0, 0};
    // A block is stood for by its first word, so the inner loop starts at the block itself and
    // follows the words from there.
    for (NcWord* block = FirstNcBlock(App().NcProgram); block; block = NextNcBlock(block))
        for (NcWord* word = block; word; word = NextNcWord(word)) {
            if (word->letter != 'X' && word->letter != 'Y') continue;
            int i = word->letter == 'X' ? 0 : 1;
            ++coordinates[i];
            low[i] = std::fmin(low[i], word->value);
            high[i] = std::fmax(high[i], word->value);
        }
    std::printf("blocks %ld\nwords %ld\nlinefeeds %ld\n", counts.blocks, counts.words, lineFeeds);
    const char* names[2] = {"x", "y"};
    // An axis without a coordinate gets no line, because its limits are still infinite.
    for (int i = 0; i < 2; ++i)
        if (coordinates[i] > 0) std::printf("%s %s %s\n", names[i], numberText(low[i]).c_str(), numberText(high[i]).c_str());
    return kDone;
}

// Reads the whole input into App().NcProgram, scales it there and writes that out. The output is
// not opened until the input has been read, so an unreadable input leaves an existing output file
// alone.
int runScale(const Options& options, int notation) {
    double factor = factorOf(options.by);
    if (factor == 0) return wrongUsage("drill");
    if (readDrillFileNative(options.files[0], notation) < 0)
        return fail("cannot read drill file \"" + options.files[0] + "\"");
    scaleNcProgram(factor);
    if (!writeDrillFileNative(options.files[1])) return fail("cannot write \"" + options.files[1] + "\"");
    return kDone;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return wrongUsage("drill");
    Options options;
    if (!parseOptions(std::vector<std::string>(args.begin() + 1, args.end()), options)) return wrongUsage("drill");
    // A missing --notation counts as metric, for both info and scale.
    int notation = notationOf(options.notation.empty() ? "metric" : options.notation);
    if (notation < 0) return wrongUsage("drill");
    int status;
    // info refuses --by and scale demands it, so an option that would have no effect is reported
    // as wrong usage.
    if (args[0] == "info" && options.files.size() == 1 && options.by.empty())
        status = runInfo(options, notation);
    else if (args[0] == "scale" && options.files.size() == 2 && !options.by.empty())
        status = runScale(options, notation);
    else
        return wrongUsage("drill");
    // Both subcommands leave their words in the shared NC program, so it is emptied here, after a
    // failure too.
    ClearNcProgram();
    return status;
}

ToolCommandRegistrar reg{{"drill",
                          "drill info FILE [--notation metric|4|5|6]   blocks, words and the X/Y extents\n"
                          "drill scale FILE --notation N --by multiply254|multiply100|divide254|divide100 OUT",
                          &run}};

}  // namespace
}  // namespace taskora::tool
