#include "core/message_catalogue.h"

#include "core/error_log.h"
#include "core/file_layer.h"

#include <unistd.h>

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

// The whole catalogue, read through the file layer; false when it cannot be opened.
bool readCatalogue(std::string& contents) {
    std::string path = CataloguePath();
    if (path.empty()) return false;
    FileHandle* file = OpenNativeFile(path, kModeRead, 2048);
    if (!file) return false;
    char block[2048];
    while (uint32_t count = ReadFile(file, block, sizeof block)) contents.append(block, count);
    CloseFile(file);
    return true;
}

// The text of number in catalogue bytes: the first occurrence of its digits anywhere, then
// what stands between the next two double quotes (or to the end without a closing one).
bool lookup(std::string_view catalogue, int number, std::string_view& text) {
    std::string digits = std::to_string(number);
    size_t at = catalogue.find(digits);
    if (at == std::string_view::npos) return false;
    size_t open = catalogue.find('"', at + digits.size());
    if (open == std::string_view::npos) {
        text = {};
        return true;
    }
    size_t close = catalogue.find('"', open + 1);
    text = catalogue.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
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
    return directory + "error100.dat";
}

int MessageTextIn(const char* catalogue, size_t length, int number, char* target, size_t size) {
    copyBounded({}, target, size);
    if (!catalogue) return 0;
    std::string_view text;
    if (!lookup(std::string_view(catalogue, length), number, text)) return 0;
    copyBounded(text, target, size);
    return 1;
}

int MessageText(int number, char* target, size_t size) {
    copyBounded({}, target, size);
    std::string contents;
    if (!readCatalogue(contents)) return 0;
    return MessageTextIn(contents.data(), contents.size(), number, target, size);
}

std::string MessageText(int number) {
    std::string contents;
    std::string_view text;
    if (!readCatalogue(contents) || !lookup(contents, number, text)) return {};
    return std::string(text);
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
