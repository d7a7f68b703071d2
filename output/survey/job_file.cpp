#include "output/survey/job_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/numbers.h"
#include "output/survey/survey_points.h"

namespace taskora {

namespace {

// Piece size for reading files; the buffer (one more for the terminator) stays a block of
// the sub-allocator.
constexpr uint32_t kPieceSize = 64000;

bool startsNumber(unsigned char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }
bool inNumber(unsigned char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'; }

// Where a piece may end so that no number is cut: after its last control character, else
// after its last character that cannot belong to a number, else (a piece of digits only)
// at its end.
uint32_t safeCut(const char* data, uint32_t length) {
    for (uint32_t i = length; i > 0; --i)
        if (static_cast<unsigned char>(data[i - 1]) < 32) return i;
    for (uint32_t i = length; i > 0; --i)
        if (!inNumber(static_cast<unsigned char>(data[i - 1]))) return i;
    return length;
}

// True when value is a number the point can hold; an overflowing one ("37=1e309" reads as
// infinity, and written back as "inf" it would read as 0) is logged and refuses the point.
bool finiteValue(int16_t label, double value) {
    if (std::isfinite(value)) return true;
    AppendToLog("Job file: label " + std::to_string(label) + " holds a number out of range; its point is skipped\r\n");
    return false;
}

}  // namespace

JobTextReader::~JobTextReader() {
    ReleaseChain(m_head);
    ReleaseChain(m_current);
}

void JobTextReader::commit() {
    SurveyPoint* point = m_current;
    m_current = nullptr;
    if (!point) return;
    if (m_refused) {
        ReleaseChain(point);
        return;
    }
    if (m_tail)
        m_tail->next = point;
    else
        m_head = point;
    m_tail = point;
    ++m_count;
}

void JobTextReader::resetLine() {
    m_labelRead = m_equalsSeen = m_awaitingValue = false;
    m_label = 0;
    m_value = 0;
}

void JobTextReader::apply(int16_t label, double value) {
    if (label == 5) {
        commit();
        m_refused = !finiteValue(label, value);
        m_current = static_cast<SurveyPoint*>(CreateNode(kTypeSurveyPoint, kTagSurveyPoint));
        // A point that could not be made takes its labels with it.
        if (m_current) m_current->pointNumber = TruncateToInt16(value);
        return;
    }
    if (!m_current) return;
    switch (label) {
    case 4:
    case 6:
    case 37:
    case 38:
    case 39:
    case 90:
        if (!finiteValue(label, value)) m_refused = true;
        break;
    default:
        return;
    }
    switch (label) {
    case 4: m_current->pointType = TruncateToInt16(value); break;
    case 6: m_current->value6 = value; break;
    case 37: m_current->x = value; break;
    case 38: m_current->y = value; break;
    case 39: m_current->z = value; break;
    case 90: m_current->lineFlag = TruncateToInt16(value); break;
    default: break;
    }
}

bool JobTextReader::feed(const char* data, size_t length) {
    if (m_ended || !data) return !m_ended;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        // A zero byte (a damaged file) is read as a blank, so the points after it stay.
        if (c == 0) c = ' ';
        if (c >= 32) {
            if (c == '=') {
                m_equalsSeen = m_awaitingValue = true;
            } else if (startsNumber(c)) {
                // Only the first character of a number is read from; the rest are skipped.
                if (!m_labelRead) {
                    m_label = TruncateToInt16(ParseInteger(data + i));
                    m_labelRead = true;
                } else if (m_awaitingValue) {
                    m_value = ParseNumber(data + i);
                    m_awaitingValue = false;
                }
            }
            continue;
        }
        if (m_equalsSeen && m_labelRead) {
            apply(m_label, m_value);
            resetLine();
        } else if (!m_equalsSeen) {
            resetLine();
        }
        // An '=' without a label carries on into the next line.
    }
    return true;
}

void JobTextReader::finish() {
    if (m_labelRead) apply(m_label, m_value);
    resetLine();
    commit();
    m_ended = true;
}

Node* JobTextReader::take() {
    commit();
    Node* points = m_head;
    m_head = m_tail = nullptr;
    return points;
}

namespace {

// Ends the text and hands its points to AppContext's list; yields their count.
int appendReadPoints(JobTextReader& reader) {
    reader.finish();
    int count = reader.count();
    AppendSurveyPoints(reader.take());
    return count;
}

}  // namespace

int readJobText(const char* text) {
    if (!text) return 0;
    JobTextReader reader;
    reader.feed(text, std::strlen(text));
    return appendReadPoints(reader);
}

namespace {

int readJobFrom(FileHandle* file) {
    if (!file) return -1;
    long length = OpenFileSize(file);
    char* buffer = length >= 0 ? static_cast<char*>(Allocate(kPieceSize + 1, kTagJobBuffer)) : nullptr;
    if (!buffer) {
        CloseFile(file);
        return -1;
    }
    JobTextReader reader;
    unsigned long total = 0;
    uint32_t kept = 0;  // bytes of the previous piece after its cut, moved to the front
    bool more = true;
    while (more && total < static_cast<unsigned long>(length)) {
        unsigned long left = static_cast<unsigned long>(length) - total;
        uint32_t want = kPieceSize - kept;
        if (left < want) want = static_cast<uint32_t>(left);
        uint32_t got = ReadFile(file, buffer + kept, want);
        total += got;
        if (got == 0) break;
        uint32_t filled = kept + got;
        bool last = total >= static_cast<unsigned long>(length);
        uint32_t cut = last ? filled : safeCut(buffer, filled);
        char saved = buffer[cut];
        buffer[cut] = 0;
        more = reader.feed(buffer, cut);
        buffer[cut] = saved;
        kept = filled - cut;
        std::memmove(buffer, buffer + cut, kept);
    }
    Release(buffer);
    CloseFile(file);
    // A text ended by a zero byte has been read as far as it goes.
    if (more && total != static_cast<unsigned long>(length)) return -1;
    return appendReadPoints(reader);
}

int writeJobTo(FileHandle* file) {
    if (!file) return 0;
    static const char kFormat[] = "5=%d\r\n4=%d\r\n6=%f\r\n37=%f\r\n38=%f\r\n39=%f\r\n90=%d\r\n";
    std::vector<char> text(256);
    for (SurveyPoint* p = FirstSurveyPoint(App().SurveyPoints); p; p = NextSurveyPoint(p)) {
        // Coordinates of any size: "%f" of 1e300 alone is 308 characters.
        int needed = std::snprintf(text.data(), text.size(), kFormat, p->pointNumber, p->pointType, p->value6,
                                   p->x, p->y, p->z, p->lineFlag);
        if (needed < 0) continue;
        if (size_t(needed) >= text.size()) {
            text.resize(size_t(needed) + 1);
            std::snprintf(text.data(), text.size(), kFormat, p->pointNumber, p->pointType, p->value6, p->x, p->y,
                          p->z, p->lineFlag);
        }
        WriteFile(file, text.data(), uint32_t(needed));
    }
    return CloseFileChecked(file);
}

}  // namespace

int readJobFile(const char* path) { return readJobFrom(OpenFile(path, kModeRead, 4096)); }
int readJobFileNative(const std::string& path) { return readJobFrom(OpenNativeFile(path, kModeRead, 4096)); }

int writeJobFile(const char* path) { return writeJobTo(OpenFile(path, kModeReplace, 1024)); }
int writeJobFileNative(const std::string& path) { return writeJobTo(OpenNativeFile(path, kModeReplace, 1024)); }

}  // namespace taskora
