#include "core/message_catalogue.h"

#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/native_path.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace taskora {

namespace {

struct CatalogueSetting {
    std::string directory;  // empty: the running program's directory
    std::string path;       // when set, used instead of directory/error100.dat
};

CatalogueSetting& setting() {
    static CatalogueSetting value;
    return value;
}

std::string programDirectory() {
    char path[4096];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string program(path, size_t(length));
    size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

// The lookup as a scan over the catalogue piece by piece, so that a catalogue of any size
// is read through one small buffer and only the wanted text is kept: the first place
// where the number's digits occur, then what stands between the next two double quotes
// (to the end without a closing one; an empty text without an opening one).
class Lookup {
public:
    Lookup(int number, size_t limit) : m_digits(std::to_string(number)), m_limit(limit) {}

    // Takes the next piece; false once the text is complete and the rest need not be read.
    bool feed(std::string_view piece) {
        if (m_state == kSeeking && !seek(piece)) return true;
        if (m_state == kToQuote) {
            size_t open = piece.find('"');
            if (open == std::string_view::npos) return true;
            m_state = kCopying;
            piece.remove_prefix(open + 1);
        }
        if (m_state == kCopying) {
            size_t close = piece.find('"');
            m_text.append(piece.substr(0, std::min(close, m_limit - m_text.size())));
            if (close != std::string_view::npos || m_text.size() >= m_limit) m_state = kDone;
        }
        return m_state != kDone;
    }
    bool found() const { return m_state != kSeeking; }
    const std::string& text() const { return m_text; }

private:
    // Looks for the digits, also where they straddle two pieces; on finding them, piece
    // is left with what follows them.
    bool seek(std::string_view& piece) {
        std::string window = m_carry;
        window.append(piece);
        size_t at = window.find(m_digits);
        if (at == std::string::npos) {
            m_carry = window.substr(window.size() - std::min(window.size(), m_digits.size() - 1));
            return false;
        }
        // The carry is shorter than the digits, so they end inside this piece.
        piece.remove_prefix(at + m_digits.size() - m_carry.size());
        m_carry.clear();
        m_state = kToQuote;
        return true;
    }

    enum State { kSeeking, kToQuote, kCopying, kDone };
    std::string m_digits;
    size_t m_limit;
    State m_state = kSeeking;
    std::string m_carry;  // the end of the pieces so far that may begin the digits
    std::string m_text;
};

// No text of the catalogue is anywhere near this long; a text without its closing quote
// is not carried further.
constexpr size_t kLongestText = 64000;

// Runs the lookup over the catalogue file, read through the file layer; false when it
// cannot be opened.
bool scanCatalogue(Lookup& lookup) {
    std::string path = CataloguePath();
    if (path.empty()) return false;
    FileHandle* file = OpenNativeFile(path, kModeRead, 2048);
    if (!file) return false;
    char block[2048];
    while (uint32_t count = ReadFile(file, block, sizeof block))
        if (!lookup.feed(std::string_view(block, count))) break;
    CloseFile(file);
    return true;
}

void copyBounded(std::string_view text, char* target, size_t size) {
    if (!target || size == 0) return;
    size_t count = text.size() < size - 1 ? text.size() : size - 1;
    if (count) std::memcpy(target, text.data(), count);
    target[count] = 0;
}

}  // namespace

void SetCatalogueDirectory(const std::string& nativeDirectory) { setting().directory = nativeDirectory; }

void SetCataloguePath(const std::string& nativePath) { setting().path = nativePath; }

std::string CataloguePath() {
    if (!setting().path.empty()) return setting().path;
    std::string directory = setting().directory.empty() ? programDirectory() : setting().directory;
    if (directory.empty()) return {};
    if (directory.back() != '/') directory += '/';
    // The installation's own file, found whatever its letter case (a copy from Windows).
    return ResolveNativePath(directory + "error100.dat");
}

int MessageTextIn(const char* catalogue, size_t length, int number, char* target, size_t size) {
    copyBounded({}, target, size);
    if (!catalogue) return 0;
    Lookup lookup(number, size ? size - 1 : 0);
    lookup.feed(std::string_view(catalogue, length));
    copyBounded(lookup.text(), target, size);
    return lookup.found() ? 1 : 0;
}

int MessageText(int number, char* target, size_t size) {
    copyBounded({}, target, size);
    Lookup lookup(number, size ? size - 1 : 0);
    if (!scanCatalogue(lookup)) return 0;
    copyBounded(lookup.text(), target, size);
    return lookup.found() ? 1 : 0;
}

std::string MessageText(int number) {
    Lookup lookup(number, kLongestText);
    if (!scanCatalogue(lookup)) return {};
    return lookup.text();
}

std::string WithRealLineEnds(std::string text) {
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in) {
        char c = text[in];
        if (c == '\\' && in + 1 < text.size() && (text[in + 1] == 'r' || text[in + 1] == 'n')) c = text[++in] == 'r' ? '\r' : '\n';
        text[out++] = c;
    }
    text.resize(out);
    return text;
}

int EndsInLineEnd(const std::string& text) { return !text.empty() && text.back() == '\n' ? 1 : 0; }

std::string MessageFormat(int number) { return WithRealLineEnds(MessageText(number)); }

namespace {

bool formatMessage(int number, std::initializer_list<FormatArg> args, std::string& text) {
    std::string format = MessageFormat(number);
    if (format.empty()) return false;
    if (FormatInto(format.c_str(), args, text)) return true;
    // A translated text whose conversions changed (a %s for a %d) must not reach printf.
    AppendToLog("Message " + std::to_string(number) + " does not fit its arguments: \"" + format + "\"\r\n");
    text.clear();
    return false;
}

}  // namespace

int FormatMessageText(int number, char* target, size_t size, std::initializer_list<FormatArg> args) {
    copyBounded({}, target, size);
    std::string text;
    if (!formatMessage(number, args, text)) return 0;
    copyBounded(text, target, size);
    return 1;
}

std::string FormatMessageText(int number, std::initializer_list<FormatArg> args) {
    std::string text;
    formatMessage(number, args, text);
    return text;
}

}  // namespace taskora
