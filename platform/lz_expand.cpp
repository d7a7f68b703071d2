#include "platform/lz_expand.h"

#include <algorithm>
#include <cstdio>

#include "platform/whole_file.h"

namespace taskora {
namespace {

constexpr char kMagic[8] = {'S', 'Z', 'D', 'D', '\x88', '\xF0', '\x27', '\x33'};
constexpr size_t kHeader = 14;
constexpr int kWindow = 4096;
constexpr int kStart = kWindow - 16;
constexpr int kMinMatch = 3, kMaxMatch = 18;

bool isSzdd(std::string_view data) {
    return data.size() >= kHeader && data.substr(0, 8) == std::string_view(kMagic, 8) && data[8] == 'A';
}

uint32_t storedLength(std::string_view data) {
    return static_cast<uint32_t>(static_cast<unsigned char>(data[10])) |
           static_cast<uint32_t>(static_cast<unsigned char>(data[11])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(data[12])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(data[13])) << 24;
}

}  // namespace

char CompressedNameChar(std::string_view data) { return isSzdd(data) ? data[9] : 0; }

int ExpandBytes(std::string_view data, std::string& out) {
    out.clear();
    if (!isSzdd(data)) return 0;
    const uint32_t length = storedLength(data);
    // The stated length is checked against what the data can hold (at most 18 bytes out of
    // every compressed pair), so that a forged header cannot make us reserve gigabytes.
    if (length > (data.size() - kHeader) * 9) return 0;
    out.reserve(length);
    unsigned char window[kWindow];
    std::fill(window, window + kWindow, ' ');
    int pos = kStart;
    size_t in = kHeader;
    while (out.size() < length && in < data.size()) {
        unsigned control = static_cast<unsigned char>(data[in++]);
        for (int bit = 0; bit < 8 && out.size() < length; ++bit, control >>= 1) {
            if (control & 1) {
                if (in >= data.size()) break;
                unsigned char c = static_cast<unsigned char>(data[in++]);
                out += static_cast<char>(c);
                window[pos] = c;
                pos = (pos + 1) & (kWindow - 1);
            } else {
                if (in + 1 >= data.size()) {
                    in = data.size();
                    break;
                }
                unsigned b0 = static_cast<unsigned char>(data[in++]);
                unsigned b1 = static_cast<unsigned char>(data[in++]);
                int from = static_cast<int>(b0 | ((b1 & 0xF0) << 4));
                int count = static_cast<int>(b1 & 0x0F) + kMinMatch;
                for (int i = 0; i < count && out.size() < length; ++i) {
                    unsigned char c = window[(from + i) & (kWindow - 1)];
                    out += static_cast<char>(c);
                    window[pos] = c;
                    pos = (pos + 1) & (kWindow - 1);
                }
            }
        }
    }
    if (out.size() != length) {
        out.clear();
        return 0;
    }
    return 1;
}

std::string CompressBytes(std::string_view plain, char missingChar) {
    std::string out(kMagic, 8);
    out += 'A';
    out += missingChar;
    uint32_t n = static_cast<uint32_t>(plain.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
    unsigned char window[kWindow];
    std::fill(window, window + kWindow, ' ');
    int pos = kStart;
    size_t at = 0;
    while (at < plain.size()) {
        size_t controlAt = out.size();
        out += '\0';
        unsigned control = 0;
        for (int bit = 0; bit < 8 && at < plain.size(); ++bit) {
            // The longest match in the window, looking only at bytes already written so
            // that the expander sees the same window (no overlap with the bytes being made).
            int bestLength = 0, bestFrom = 0;
            int most = static_cast<int>(std::min<size_t>(kMaxMatch, plain.size() - at));
            if (most >= kMinMatch) {
                for (int from = 0; from < kWindow; ++from) {
                    int length = 0;
                    while (length < most && window[(from + length) & (kWindow - 1)] == static_cast<unsigned char>(plain[at + length]) &&
                           ((from + length) & (kWindow - 1)) != pos)
                        ++length;
                    if (length > bestLength) {
                        bestLength = length;
                        bestFrom = from;
                        if (length == most) break;
                    }
                }
            }
            int take;
            if (bestLength >= kMinMatch) {
                out += static_cast<char>(bestFrom & 0xFF);
                out += static_cast<char>(((bestFrom >> 4) & 0xF0) | (bestLength - kMinMatch));
                take = bestLength;
            } else {
                control |= 1u << bit;
                out += plain[at];
                take = 1;
            }
            for (int i = 0; i < take; ++i) {
                window[pos] = static_cast<unsigned char>(plain[at + i]);
                pos = (pos + 1) & (kWindow - 1);
            }
            at += static_cast<size_t>(take);
        }
        out[controlAt] = static_cast<char>(control);
    }
    return out;
}

int ExpandFile(const std::string& compressedPath, const std::string& targetPath) {
    std::string data;
    if (ReadFileBytes(compressedPath, data) != 1) return 0;
    std::string expanded;
    if (isSzdd(data)) {
        if (!ExpandBytes(data, expanded)) return 0;
    } else {
        expanded = data;
    }
    return WriteFileReplacing(targetPath, expanded);
}

}  // namespace taskora
