// Reading backup bundles back: a bundle is walked record by record where it lies, never
// read whole, so that a bundle of any size is listed and restored in little memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace taskora {

// Where a bundle's bytes come from.
class BundleSource {
public:
    virtual ~BundleSource() = default;
    virtual uint64_t size() const = 0;
    // Reads count bytes at offset into target; false when they cannot all be read.
    virtual bool read(uint64_t offset, char* target, uint32_t count) = 0;
};

// A bundle file, read in place through a window of its bytes.
class BundleFile : public BundleSource {
public:
    BundleFile() = default;
    ~BundleFile() override;
    BundleFile(const BundleFile&) = delete;
    BundleFile& operator=(const BundleFile&) = delete;

    // Opens a native path without blocking on it; 0 (why says so) when it cannot be opened
    // or is not a regular file (a directory, a FIFO).
    int open(const std::string& nativePath, std::string* why);
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, char* target, uint32_t count) override;

private:
    int m_fd = -1;
    uint64_t m_size = 0;
    std::vector<char> m_window;
    uint64_t m_windowStart = 0;
    uint32_t m_windowLength = 0;
};

// A bundle's bytes in memory.
class BundleBytes : public BundleSource {
public:
    explicit BundleBytes(const std::string& bytes) : m_bytes(bytes) {}
    uint64_t size() const override { return m_bytes.size(); }
    bool read(uint64_t offset, char* target, uint32_t count) override;

private:
    const std::string& m_bytes;
};

// One record of a bundle as read back.
struct BundleRecord {
    std::string name;     // Latin-1, as stored
    uint32_t size = 0;    // bytes of data
    uint64_t offset = 0;  // where the data begins in the bundle
};

// Bytes of a bundle that hold no whole record: where, how many, and why.
struct BundleDamage {
    uint64_t offset = 0;
    uint64_t length = 0;
    std::string what;
};

// Walks the records of a bundle in order, handing each whole record to take. A record is
// whole when its header agrees with itself, its data lies inside the bundle and the next
// record (or the end) begins where its size says. At a record that is not, the walk
// resynchronises: it goes on at the next offset where a sound record begins, and the bytes
// in between are handed to damaged with the reason (a record whose size does not agree with
// where the next sound record begins is among them, never taken). A record of another kind
// is damage too. Yields 1 when the bundle was whole.
int WalkBundle(BundleSource& source, const std::function<void(const BundleRecord&)>& take,
               const std::function<void(const BundleDamage&)>& damaged);

// The same over bytes in memory, collecting the records (and the damage, when asked for).
std::vector<BundleRecord> ReadBundleRecords(const std::string& bytes, std::vector<BundleDamage>* damage = nullptr);

// 1 when a stored name may be restored as a file of the target directory: not empty, no
// slash, backslash or colon, not "." or "..", no control character. Points elsewhere in a
// name ("report..txt") are plain characters of it.
int SafeBundleName(const std::string& name);

// A stored name as the tool shows it: Latin-1 as UTF-8, with control characters (C0, DEL
// and C1) and backslashes written as \xNN, so that no name can make a line of a list
// look like another or speak to the terminal.
std::string ShownBundleName(const std::string& name);

}  // namespace taskora
