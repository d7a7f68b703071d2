// Numbered texts from the catalogue file "error100.dat" beside the program, so that the
// language of an installation is the language of that file.
//
// The file is 8-bit Latin-1 text with CR LF line ends; an entry is the number, '=', and
// the text between double quotes (it may span lines; anything after the closing quote up
// to the next entry is ignored). A lookup takes the first place where the number's digits
// occur anywhere in the file, skips to the next double quote and copies up to the
// following one. Texts are taken as written: a backslash and n stay two characters.
// Nothing is cached, so a changed catalogue takes effect at once. The file is scanned
// piece by piece and reading stops at the text's closing quote, so a catalogue of any size
// costs one small buffer.
//
// Catalogue texts are formats, and a translator may get them wrong. Never hand a
// catalogue text to printf yourself: FormatMessageText checks the text's conversions
// against the arguments given and yields an empty text (logged) when they do not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace taskora {

// The directory that holds error100.dat (native). By default the directory of the running
// program (/proc/self/exe); the start-up hands in the program's directory.
void SetCatalogueDirectory(const std::string& nativeDirectory);
// Uses this file instead of <directory>/error100.dat (the tool's --catalogue, tests).
// An empty path goes back to the directory.
void SetCataloguePath(const std::string& nativePath);
// The catalogue file lookups read now.
std::string CataloguePath();

// Copies the text of message number into target (at most size - 1 characters, always
// terminated) and yields 1 when the number was found; 0 with an empty target when the
// number or the file is missing.
int MessageText(int number, char* target, size_t size);
// The text (at most 64,000 characters), or empty.
std::string MessageText(int number);

// The same lookup in given catalogue bytes (the file's whole contents).
int MessageTextIn(const char* catalogue, size_t length, int number, char* target, size_t size);

// One argument of a format: integers of any width fit every integer conversion (d i u o
// x X c, with or without hh/h/l/ll/j/z/t) and the real ones too, reals fit f F e E g G a A,
// texts fit s (a null text prints as empty).
struct FormatArg {
    enum Kind : uint8_t { kInteger, kReal, kText };
    Kind kind;
    long long integer = 0;
    double real = 0;
    const char* text = nullptr;

    FormatArg(int v) : kind(kInteger), integer(v) {}
    FormatArg(long v) : kind(kInteger), integer(v) {}
    FormatArg(long long v) : kind(kInteger), integer(v) {}
    FormatArg(unsigned v) : kind(kInteger), integer(v) {}
    FormatArg(unsigned long v) : kind(kInteger), integer(static_cast<long long>(v)) {}
    FormatArg(unsigned long long v) : kind(kInteger), integer(static_cast<long long>(v)) {}
    FormatArg(double v) : kind(kReal), real(v) {}
    FormatArg(const char* v) : kind(kText), text(v) {}
    FormatArg(const std::string& v) : kind(kText), text(v.c_str()) {}
};

// Formats the printf-style format with args into target (at most size - 1 characters,
// always terminated). Yields 1; when a conversion has no argument or one of another kind
// (a %s for an integer), or is one never allowed (%n, %p, '*'), target is left empty and
// 0 is yielded. Surplus arguments are ignored.
int FormatText(const char* format, char* target, size_t size, std::initializer_list<FormatArg> args);
// The same into out; false (out empty) when the conversions do not fit.
bool FormatInto(const char* format, std::initializer_list<FormatArg> args, std::string& out);
// The formatted text, or empty when the conversions do not fit.
std::string FormatText(const char* format, std::initializer_list<FormatArg> args);

// The text of message number as it is shown or written: the line ends the catalogue writes
// out as a backslash and a letter (r, n) made real. Empty when the number or the file is
// missing. Every catalogue text that reaches a file or the screen goes through here, so a
// caller that adds its own line end adds it only where the text has none.
std::string MessageFormat(int number);
// text with each backslash-r and backslash-n made a real CR and LF.
std::string WithRealLineEnds(std::string text);
// 1 when text ends in a line end (LF).
int EndsInLineEnd(const std::string& text);

// Message number formatted with args: the format as MessageFormat gives it, so the
// arguments (a path with backslashes) are never taken for line ends. Yields 1; 0 with an
// empty target when the message is missing or its text does not fit the arguments (that is
// logged to the error log).
int FormatMessageText(int number, char* target, size_t size, std::initializer_list<FormatArg> args);
std::string FormatMessageText(int number, std::initializer_list<FormatArg> args);

}  // namespace taskora
