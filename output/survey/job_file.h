// Geodimeter job files: text lines "label=value". Label 5 starts a point; 4 (point type),
// 6, 37 (x), 38 (y), 39 (z) and 90 (line flag) apply to the point last started; every other
// label (title 50, station labels 2, 3, 21, 62 ...) is read past. The same reader takes the
// records that arrive live from the instrument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/node.h"

namespace taskora {

// The scanner and the point builder of one text, fed in pieces when the text is long. The
// points it makes are held until take() so that a file that cannot be read whole adds
// nothing. A point one of whose values overflows (it would read as infinity) is dropped,
// and logged, rather than kept with a value no file can hold.
class JobTextReader {
public:
    JobTextReader() = default;
    ~JobTextReader();
    JobTextReader(const JobTextReader&) = delete;
    JobTextReader& operator=(const JobTextReader&) = delete;

    // Scans length bytes of data; data[length] must be readable and not part of a number
    // (a zero, a control character or a letter), so a piece is best cut after a line end.
    // A zero byte within the data is read as a blank. Yields false after finish().
    bool feed(const char* data, size_t length);
    // The end of the text: a label read on the unfinished line still yields a pair.
    void finish();
    // The points made so far, in reading order; the reader forgets them.
    Node* take();
    // Points made so far (the point being read counts once it is complete).
    int count() const { return m_count; }

private:
    void apply(int16_t label, double value);
    // Ends the current point: appended to the points, or dropped when it was refused.
    void commit();
    void resetLine();

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    // The point last started, appended when the next one starts or the text ends; labels
    // before the first 5 are ignored.
    SurveyPoint* m_current = nullptr;
    bool m_refused = false;  // a value of the current point overflowed: the point is dropped
    int m_count = 0;
    bool m_ended = false;
    // The line being scanned.
    bool m_labelRead = false;
    bool m_equalsSeen = false;
    bool m_awaitingValue = false;
    int16_t m_label = 0;
    double m_value = 0;
};

// Parses a zero-terminated text and appends its points to AppContext's SurveyPoints;
// yields the number of points created. Used for job files and instrument records.
int readJobText(const char* text);

// Reads a job file (a Latin-1 path as definition files write it) of any length and appends
// its points. A file that cannot be opened, sized or read whole adds nothing. Yields the
// number of points added, or -1 when the file could not be read. The caller tells the map.
int readJobFile(const char* path);
// The same for a native path used as it stands (the command line, a file dialog).
int readJobFileNative(const std::string& path);

// Writes every point in list order as "5=", "4=", "6=", "37=", "38=", "39=", "90=" lines
// with CR LF, through a temporary that replaces the file on a clean close. Yields 1 when
// the file was written and put in place, else 0.
int writeJobFile(const char* path);
int writeJobFileNative(const std::string& path);

}  // namespace taskora
