// Checked printf-style formatting of catalogue texts: each conversion is matched against
// the kind of its argument and printed on its own, so a wrong text can never make printf
// read an argument of another type.
#include "core/message_catalogue.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace taskora {

namespace {

// Conversions whose field could be asked to be enormous are refused as malformed.
const int kLargestField = 1000;

struct Conversion {
    std::string flags;  // flags, width and precision as written
    std::string length; // hh h l ll j z t L q
    char type = 0;
};

// Parses the conversion after a '%' at text; yields the characters used, 0 when malformed
// or refused.
size_t parseConversion(const char* text, Conversion& conversion) {
    const char* p = text;
    while (*p && std::strchr("-+ #0'", *p)) conversion.flags += *p++;
    for (int part = 0; part < 2; ++part) {
        if (part == 1) {
            if (*p != '.') break;
            conversion.flags += *p++;
        }
        if (*p == '*') return 0;
        int value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            if (value > kLargestField) return 0;
            conversion.flags += *p++;
        }
        if (*p == '$') return 0;  // positional arguments
    }
    while (*p && std::strchr("hljztLq", *p)) conversion.length += *p++;
    if (conversion.length.size() > 2) return 0;
    conversion.type = *p;
    if (!conversion.type) return 0;
    return size_t(p - text) + 1;
}

template <class T>
void appendPrinted(std::string& out, const std::string& directive, T value) {
    int length = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (length <= 0) return;
    size_t at = out.size();
    out.resize(at + size_t(length) + 1);
    std::snprintf(&out[at], size_t(length) + 1, directive.c_str(), value);
    out.resize(at + size_t(length));
}

bool printInteger(std::string& out, const Conversion& c, long long v) {
    bool isSigned = c.type == 'd' || c.type == 'i';
    std::string base = "%" + c.flags;
    const std::string& l = c.length;
    if (c.type == 'c') {
        if (!l.empty()) return false;
        appendPrinted(out, base + "c", int(v));
        return true;
    }
    // Each length is printed with its own type, so a value wraps as printf would wrap it.
    std::string directive = base + (l == "q" ? "ll" : l) + c.type;
    if (l.empty()) isSigned ? appendPrinted(out, directive, int(v)) : appendPrinted(out, directive, unsigned(v));
    else if (l == "hh") isSigned ? appendPrinted(out, directive, int(static_cast<signed char>(v))) : appendPrinted(out, directive, unsigned(static_cast<unsigned char>(v)));
    else if (l == "h") isSigned ? appendPrinted(out, directive, int(short(v))) : appendPrinted(out, directive, unsigned(static_cast<unsigned short>(v)));
    else if (l == "l") isSigned ? appendPrinted(out, directive, long(v)) : appendPrinted(out, directive, static_cast<unsigned long>(v));
    else if (l == "ll" || l == "q" || l == "j") isSigned ? appendPrinted(out, directive, v) : appendPrinted(out, directive, static_cast<unsigned long long>(v));
    else if (l == "z" || l == "t") isSigned ? appendPrinted(out, directive, long(v)) : appendPrinted(out, directive, static_cast<unsigned long>(v));
    else return false;
    return true;
}

bool printReal(std::string& out, const Conversion& c, double v) {
    if (c.length == "L") {
        appendPrinted(out, "%" + c.flags + "L" + c.type, static_cast<long double>(v));
        return true;
    }
    if (!c.length.empty() && c.length != "l") return false;
    appendPrinted(out, "%" + c.flags + c.type, v);
    return true;
}

bool printOne(std::string& out, const Conversion& c, const FormatArg& arg) {
    switch (c.type) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c':
        return arg.kind == FormatArg::kInteger && printInteger(out, c, arg.integer);
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        if (arg.kind == FormatArg::kReal) return printReal(out, c, arg.real);
        return arg.kind == FormatArg::kInteger && printReal(out, c, double(arg.integer));
    case 's':
        if (arg.kind != FormatArg::kText || !c.length.empty()) return false;
        appendPrinted(out, "%" + c.flags + "s", arg.text ? arg.text : "");
        return true;
    default:
        return false;  // %n, %p and anything unknown
    }
}

}  // namespace

bool FormatInto(const char* format, std::initializer_list<FormatArg> args, std::string& out) {
    out.clear();
    if (!format) return true;
    const FormatArg* next = args.begin();
    for (const char* p = format; *p;) {
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            out.append(p);
            break;
        }
        out.append(p, size_t(percent - p));
        if (percent[1] == '%') {
            out += '%';
            p = percent + 2;
            continue;
        }
        Conversion conversion;
        size_t used = parseConversion(percent + 1, conversion);
        if (!used || next == args.end() || !printOne(out, conversion, *next)) {
            out.clear();
            return false;
        }
        ++next;
        p = percent + 1 + used;
    }
    return true;
}

int FormatText(const char* format, char* target, size_t size, std::initializer_list<FormatArg> args) {
    std::string out;
    bool fits = FormatInto(format, args, out);
    if (target && size > 0) {
        size_t count = out.size() < size - 1 ? out.size() : size - 1;
        std::memcpy(target, out.data(), count);
        target[count] = 0;
    }
    return fits ? 1 : 0;
}

std::string FormatText(const char* format, std::initializer_list<FormatArg> args) {
    std::string out;
    FormatInto(format, args, out);
    return out;
}

}  // namespace taskora
