// Bytes from the instrument line, as the terminal receives them in pieces of any size: the
// records it cuts stay within recordText, none holds its end mark, and the pieces' sizes
// never change which records come out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/error_log.h"
#include "output/link/comm_terminal.h"
#include "output/survey/job_file.h"
#include "output/survey/survey_points.h"

using namespace taskora;

namespace {

struct Line {
    MemoryPort port;
    TranscriptSink screen;
    std::vector<std::string> records;
    CommTerminal terminal{port, screen, [this](const char* record) {
        const size_t length = std::strlen(record);
        if (length > size_t(kRecordTextSize - 1) || std::memchr(record, '>', length)) std::abort();
        records.push_back(record);
        readJobText(record);
    }};
};

// The records of bytes cut in pieces of that size.
std::vector<std::string> cut(const std::string& bytes, size_t piece) {
    Line line;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const std::string part = bytes.substr(at, piece);
        line.terminal.cutRecords(part.data(), int(part.size()));
        if (line.terminal.recordLength() > kRecordTextSize - 1) std::abort();
    }
    return line.records;
}

// The records of bytes drained from the port, as a notification does.
std::vector<std::string> received(const std::string& bytes) {
    Line line;
    line.port.incoming = bytes;
    line.terminal.receive(true);
    if (!line.port.incoming.empty()) std::abort();
    return line.records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A zero byte ends a piece's scan, so only pieces free of them cut the same way in any size.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (char& c : bytes)
        if (c == 0) c = '\n';
    UseErrorLog("");
    const std::vector<std::string> whole = cut(bytes, bytes.size() + 1);
    if (cut(bytes, 1 + size % 250) != whole || received(bytes) != whole) std::abort();
    ClearSurveyPoints();
    return 0;
}
