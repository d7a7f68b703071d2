#include "messaging/bundle_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/latin1.h"

namespace taskora {

namespace {

constexpr uint32_t kWindow = 65536;
constexpr uint32_t kFixedHeader = 10;  // header length, kind, size, name length
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;

uint32_t get16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t get32(const unsigned char* p) { return get16(p) | get16(p + 2) << 16; }

// One record's frame as its header describes it.
struct Frame {
    uint32_t headerLength = 0, kind = 0, size = 0;
    std::string name;
    uint64_t end = 0;  // where the next record begins
};

class Walker {
public:
    Walker(BundleSource& source) : m_source(source), m_size(source.size()) {}

    // The frame at offset when its lengths agree, its name is terminated and holds no zero,
    // and its data lies inside the bundle; otherwise why (when asked) says what is wrong.
    bool frameAt(uint64_t offset, Frame& frame, std::string* why) {
        unsigned char head[kFixedHeader];
        auto wrong = [why](const std::string& text) {
            if (why) *why = text;
            return false;
        };
        if (m_size - offset < kFixedHeader || !m_source.read(offset, reinterpret_cast<char*>(head), kFixedHeader))
            return wrong("record header cut short");
        frame.headerLength = get16(head);
        frame.kind = get16(head + 2);
        frame.size = get32(head + 4);
        uint32_t nameField = get16(head + 8);
        if (nameField < 1 || frame.headerLength != nameField + kFixedHeader)
            return wrong("record header lengths do not agree");
        if (m_size - offset < frame.headerLength) return wrong("record name cut short");
        frame.name.resize(nameField);
        if (!m_source.read(offset + kFixedHeader, frame.name.data(), nameField)) return wrong("record name cut short");
        if (frame.name.back() != '\0') return wrong("record name not terminated");
        frame.name.pop_back();
        if (frame.name.find('\0') != std::string::npos) return wrong("record name holds a zero byte");
        if (frame.size == kUnknownSize) return wrong("record of a file whose size was not known");
        if (m_size - offset - frame.headerLength < frame.size) return wrong("file data cut short");
        frame.end = offset + frame.headerLength + frame.size;
        return true;
    }

    // Whether a record may begin at offset as far as the bytes there go: the end of the
    // bundle; a header whose lengths agree (its kind is not asked, so that a damaged kind
    // does not condemn the record before it); or, in a bundle cut short, the first bytes
    // of a header of kind 1.
    bool beginsRecord(uint64_t offset) {
        if (offset == m_size) return true;
        unsigned char head[kFixedHeader];
        uint32_t present = uint32_t(std::min<uint64_t>(kFixedHeader, m_size - offset));
        if (!m_source.read(offset, reinterpret_cast<char*>(head), present)) return false;
        if (present < kFixedHeader) return present >= 4 && get16(head) > kFixedHeader + 1 && get16(head + 2) == 1;
        uint32_t nameField = get16(head + 8);
        return nameField >= 1 && get16(head) == nameField + kFixedHeader;
    }

    // The first offset from from on where a sound record begins (kind 1, a name, its data
    // inside the bundle, and a record or the end after it); the bundle's size when none does.
    uint64_t resync(uint64_t from) {
        static_assert(kWindow > kFixedHeader);
        std::vector<unsigned char> chunk(kWindow);
        for (uint64_t start = from; start + kFixedHeader <= m_size; start += kWindow - kFixedHeader) {
            uint32_t length = uint32_t(std::min<uint64_t>(kWindow, m_size - start));
            if (!m_source.read(start, reinterpret_cast<char*>(chunk.data()), length)) return m_size;
            // A kind of 1 is the byte pair 01 00 two bytes into a header.
            for (uint32_t i = 0; i + kFixedHeader <= length; ++i) {
                const void* hit = std::memchr(chunk.data() + i + 2, 1, length - kFixedHeader + 1 - i);
                if (!hit) break;
                i = uint32_t(static_cast<const unsigned char*>(hit) - chunk.data()) - 2;
                const unsigned char* head = chunk.data() + i;
                uint32_t nameField = get16(head + 8);
                if (head[3] != 0 || nameField < 2 || get16(head) != nameField + kFixedHeader) continue;
                Frame frame;
                if (frameAt(start + i, frame, nullptr) && frame.kind == 1 && beginsRecord(frame.end)) return start + i;
            }
        }
        return m_size;
    }

    // A record is taken when its frame is whole and the next record (or the end) begins
    // where its size says; otherwise its bytes, up to the next sound record, are damage.
    int walk(const std::function<void(const BundleRecord&)>& take, const std::function<void(const BundleDamage&)>& damaged) {
        int whole = 1;
        uint64_t at = 0;
        while (at < m_size) {
            Frame frame;
            std::string why;
            bool framed = frameAt(at, frame, &why);
            if (framed && beginsRecord(frame.end)) {
                if (frame.kind == 1) {
                    if (take) take({frame.name, frame.size, at + frame.headerLength});
                } else {
                    whole = 0;
                    if (damaged) damaged({at, frame.end - at, "unknown record kind " + std::to_string(frame.kind)});
                }
                at = frame.end;
                continue;
            }
            if (framed) why = "record size " + std::to_string(frame.size) + " does not agree with where the next record begins";
            uint64_t next = resync(at + 1);
            whole = 0;
            if (damaged) damaged({at, next - at, why});
            at = next;
        }
        return whole;
    }

private:
    BundleSource& m_source;
    uint64_t m_size;
};

}  // namespace

BundleFile::~BundleFile() {
    if (m_fd >= 0) ::close(m_fd);
}

int BundleFile::open(const std::string& nativePath, std::string* why) {
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return 0;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (why) *why = S_ISDIR(info.st_mode) ? "a directory, not a bundle" : "not a regular file";
        ::close(fd);
        return 0;
    }
    m_fd = fd;
    m_size = uint64_t(info.st_size);
    m_window.resize(kWindow);
    return 1;
}

bool BundleFile::read(uint64_t offset, char* target, uint32_t count) {
    if (m_fd < 0 || offset > m_size || m_size - offset < count) return false;
    while (count > 0) {
        if (offset < m_windowStart || offset >= m_windowStart + m_windowLength) {
            // Large reads bypass the window; small ones fill it from where they start.
            if (count >= kWindow) break;
            uint32_t want = uint32_t(std::min<uint64_t>(kWindow, m_size - offset));
            uint32_t got = 0;
            while (got < want) {
                ssize_t n = ::pread(m_fd, m_window.data() + got, want - got, off_t(offset + got));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += uint32_t(n);
            }
            m_windowStart = offset;
            m_windowLength = got;
            if (got == 0) return false;
        }
        uint32_t inWindow = uint32_t(std::min<uint64_t>(count, m_windowStart + m_windowLength - offset));
        std::memcpy(target, m_window.data() + (offset - m_windowStart), inWindow);
        target += inWindow;
        offset += inWindow;
        count -= inWindow;
    }
    while (count > 0) {
        ssize_t n = ::pread(m_fd, target, count, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        target += n;
        offset += uint64_t(n);
        count -= uint32_t(n);
    }
    return true;
}

bool BundleBytes::read(uint64_t offset, char* target, uint32_t count) {
    if (offset > m_bytes.size() || m_bytes.size() - offset < count) return false;
    std::memcpy(target, m_bytes.data() + offset, count);
    return true;
}

int WalkBundle(BundleSource& source, const std::function<void(const BundleRecord&)>& take,
               const std::function<void(const BundleDamage&)>& damaged) {
    return Walker(source).walk(take, damaged);
}

std::vector<BundleRecord> ReadBundleRecords(const std::string& bytes, std::vector<BundleDamage>* damage) {
    BundleBytes source(bytes);
    std::vector<BundleRecord> records;
    WalkBundle(source, [&records](const BundleRecord& record) { records.push_back(record); },
               [damage](const BundleDamage& found) {
                   if (damage) damage->push_back(found);
               });
    return records;
}

int SafeBundleName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return 0;
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == ':') return 0;
    return 1;
}

std::string ShownBundleName(const std::string& name) {
    std::string shown;
    for (unsigned char c : name) {
        if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0) || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            shown += escape;
        } else {
            shown += ToUtf8(std::string(1, char(c)));
        }
    }
    return shown;
}

}  // namespace taskora
