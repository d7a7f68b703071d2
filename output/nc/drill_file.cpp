#include "output/nc/drill_file.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/numbers.h"

namespace taskora {

namespace {

constexpr uint32_t kPieceSize = 64000;

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isCapital(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool startsWord(unsigned char c) { return c == '%' || c == '(' || c == ',' || isCapital(c); }
bool isKeptLetter(unsigned char c) { return std::strchr("ACDFGMRTXY", c) != nullptr && c != 0; }

struct NumberRead {
    double value = 0;
    int digits = 0;  // digits at the start, 0 after a '-'
    size_t end = 0;
};

// A number at text[at]: an optional '-', digits, an optional point and digits.
NumberRead readNumber(const char* text, size_t length, size_t at) {
    NumberRead n;
    size_t i = at;
    if (text[i] == '-') ++i;
    size_t digitsStart = i;
    while (i < length && isDigit(text[i])) ++i;
    n.digits = text[at] == '-' ? 0 : int(i - digitsStart);
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && isDigit(text[i])) ++i;
    }
    n.end = i;
    auto result = std::from_chars(text + at, text + i, n.value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too many digits for a double: read as the engine reads any number (to infinity).
        std::string number(text + at, i - at);
        n.value = ParseNumber(number.c_str());
    } else if (result.ec != std::errc()) {
        n.value = 0;  // a lone '-'
    }
    return n;
}

}  // namespace

double ConvertDrillCoordinate(double value, int digits, int notation) {
    switch (notation) {
    case kDrillInch4:
        return value * 2.54;
    case kDrillInch5: {
        static const double kFactors[] = {10000, 1000, 100, 10, 1, 0.1};
        if (digits >= 1 && digits <= 6) value *= kFactors[digits - 1];
        return value * 2.54;
    }
    case kDrillInch6:
        return value * 0.1 * 2.54;
    default:
        return value;
    }
}

long ParseDrillText(NcProgramBuilder& builder, const char* text, size_t length, int notation) {
    long lineFeeds = 0;
    size_t i = 0;
    while (i < length) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++lineFeeds;
            builder.endBlock();
            ++i;
        } else if (c < '%') {
            ++i;
        } else if (c == '%') {
            builder.addWord('%', 0);
            ++i;
        } else if (c == '(') {
            // To the closing parenthesis, or the end of the text; a zero cannot be kept in a text.
            size_t end = i + 1;
            while (end < length && text[end] != ')' && text[end] != 0) {
                if (text[end] == '\n') ++lineFeeds;
                ++end;
            }
            builder.addWord('(', 0, text + i + 1, uint32_t(end - i - 1));
            i = end < length && text[end] == ')' ? end + 1 : end;
        } else if (c == ',') {
            size_t end = i + 1;
            while (end < length && static_cast<unsigned char>(text[end]) >= '!') ++end;
            builder.addWord(',', 0, text + i + 1, uint32_t(end - i - 1));
            i = end;
        } else if (isCapital(c)) {
            NumberRead number;
            size_t j = i + 1;
            while (j < length) {
                unsigned char d = static_cast<unsigned char>(text[j]);
                if (d == '\n' || startsWord(d)) break;
                if (isDigit(d) || d == '-') {
                    number = readNumber(text, length, j);
                    j = number.end;
                    break;
                }
                ++j;  // '.', '+', small letters and separators before the number
            }
            if (isKeptLetter(c)) {
                double value = number.value;
                if (c == 'X' || c == 'Y') value = ConvertDrillCoordinate(value, number.digits, notation);
                builder.addWord(c, value);
            }
            i = j;
        } else {
            ++i;  // digits and small letters outside a word
        }
    }
    return lineFeeds;
}

namespace {

// The end of the word that starts at text[i] (a capital letter, '(' or ','), found as
// ParseDrillText finds it; length when the word runs to the end of the text.
size_t wordEnd(const char* text, size_t length, size_t i) {
    size_t end = i + 1;
    if (text[i] == '(') {
        while (end < length && text[end] != ')' && text[end] != 0) ++end;
        return end < length && text[end] == ')' ? end + 1 : end;
    }
    if (text[i] == ',') {
        while (end < length && static_cast<unsigned char>(text[end]) >= '!') ++end;
        return end;
    }
    for (; end < length; ++end) {
        unsigned char d = static_cast<unsigned char>(text[end]);
        if (d == '\n' || startsWord(d)) break;
        if (isDigit(d) || d == '-') return readNumber(text, length, end).end;
    }
    return end;
}

// Where a full piece without a line feed may end: before its last word when that word
// reaches the end of the piece (it may go on in the next one), else at the end. 0 when a
// single word fills the piece.
uint32_t wordCut(const char* text, uint32_t length) {
    size_t i = 0;
    while (i < length) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!isCapital(c) && c != '(' && c != ',') {
            ++i;  // a character of its own: a separator, '%', or one read past
            continue;
        }
        size_t end = wordEnd(text, length, i);
        if (end >= length) return uint32_t(i);
        i = end;
    }
    return length;
}

// Parses a file of 64,000 bytes or more piece by piece, each full piece cut after its last
// line feed, or without one between two words; yields the bytes parsed.
uint64_t parseInPieces(FileHandle* file, char* buffer, NcProgramBuilder& builder, int notation, long& lineFeeds) {
    uint64_t position = 0;
    // SeekFile takes 32-bit offsets; beyond them a piece could not be found again.
    while (position <= UINT32_MAX) {
        SeekFile(file, uint32_t(position));
        uint32_t got = ReadFile(file, buffer, kPieceSize);
        if (got == 0) break;
        uint32_t cut = got;
        if (got == kPieceSize)
            while (cut > 0 && buffer[cut - 1] != '\n') --cut;
        // A full piece without a line feed is one block of its own, ended between two words
        // so that no word is cut in two. A single word of a whole piece is cut all the same:
        // cutting it at 0 would read the same piece for ever.
        if (cut == 0) cut = wordCut(buffer, got);
        if (cut == 0) cut = got;
        lineFeeds += ParseDrillText(builder, buffer, cut, notation);
        if (buffer[cut - 1] != '\n') builder.endBlock();
        position += cut;
        if (got < kPieceSize) break;
    }
    return position;
}

// Reads from an open file (null when it could not be opened; the program is cleared
// before the open so that a failed read leaves it empty).
long readDrillFrom(FileHandle* file, int notation) {
    if (!file) return -1;
    long length = OpenFileSize(file);
    bool readable = length >= 0 && static_cast<unsigned long>(length) <= UINT32_MAX;
    char* buffer = readable ? static_cast<char*>(Allocate(kPieceSize + 1, kTagDrillBuffer)) : nullptr;
    if (!buffer) {
        CloseFile(file);
        return -1;
    }
    NcProgramBuilder builder;
    long lineFeeds = 0;
    uint64_t consumed = 0;  // bytes parsed
    if (length < long(kPieceSize)) {
        consumed = ReadFile(file, buffer, uint32_t(length));
        if (consumed == uint64_t(length)) lineFeeds = ParseDrillText(builder, buffer, size_t(consumed), notation);
    } else {
        consumed = parseInPieces(file, buffer, builder, notation, lineFeeds);
    }
    Release(buffer);
    CloseFile(file);
    // Part of a file is no program: written back, it would cut the file short.
    if (consumed < uint64_t(length)) {
        ReleaseNcProgram(builder.program());
        return -1;
    }
    App().NcProgram = builder.program();
    return lineFeeds;
}

void appendFormatted(std::string& out, const char* format, int letter, double value) {
    char small[64];
    int needed = std::snprintf(small, sizeof small, format, letter, value);
    if (needed < 0) return;
    if (size_t(needed) < sizeof small) {
        out.append(small, size_t(needed));
        return;
    }
    // A value of any size: "%.0f" of 1e300 is 301 digits.
    std::vector<char> large(size_t(needed) + 1);
    std::snprintf(large.data(), large.size(), format, letter, value);
    out.append(large.data(), size_t(needed));
}

int writeDrillTo(FileHandle* file) {
    if (!file) return 0;
    std::string line;
    for (NcWord* block = FirstNcBlock(App().NcProgram); block; block = NextNcBlock(block)) {
        line.clear();
        for (NcWord* word = block; word; word = NextNcWord(word)) {
            const char* text = word->text ? word->text : "";
            switch (word->letter) {
            case '(':
                line.append("(").append(text).append(")");
                break;
            case ',':
                line.append(",").append(text);
                break;
            case '%':
                line.append("%");
                break;
            case 'G':
            case 'M':
            case 'T':
                appendFormatted(line, "%c%02.0f", word->letter, word->value);
                break;
            default:
                appendFormatted(line, "%c%.0f", word->letter, word->value);
                break;
            }
        }
        line.append("\r\n");
        WriteFile(file, line.data(), uint32_t(line.size()));
    }
    return CloseFileChecked(file);
}

}  // namespace

long readDrillFile(const char* path, int notation) {
    ClearNcProgram();
    return readDrillFrom(OpenFile(path, kModeRead, 4096), notation);
}

long readDrillFileNative(const std::string& path, int notation) {
    ClearNcProgram();
    return readDrillFrom(OpenNativeFile(path, kModeRead, 4096), notation);
}

int writeDrillFile(const char* path) { return writeDrillTo(OpenFile(path, kModeReplace, 1024)); }
int writeDrillFileNative(const std::string& path) { return writeDrillTo(OpenNativeFile(path, kModeReplace, 1024)); }

}  // namespace taskora
