/*
 * Finds a numbered block behind the program image, reads its data and writes it to a target file.
 * ExtractBlock calls ReadBlock, which opens the source, starts after the image's end and lets
 * FindBlock locate the data. Failures travel up as a BlockStatus; ExtractBlock turns them into a
 * log line through BlockProblem and a plain 0. Each read seeks first, so no function depends on
 * where the last one left the file.
 */
#include "shell/installer/container.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_log.h"
#include "core/native_path.h"
#include "platform/whole_file.h"
#include "shell/installer/program_image.h"

namespace taskora {

namespace {

// What arrives of size bytes at offset (fewer at the end of the file).
size_t readSome(std::FILE* file, uint64_t offset, void* into, size_t size) {
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    return std::fread(into, 1, size, file);
}

bool readAll(std::FILE* file, uint64_t offset, void* into, size_t size) { return readSome(file, offset, into, size) == size; }

// Compares 15 bytes, the 14 characters and the zero; the 16th byte of the field is not looked at.
bool tagMatches(const unsigned char* after) {
    return std::memcmp(after, kBlockTag, sizeof kBlockTag) == 0;  // the tag and its zero
}

// Built byte by byte, so the result does not depend on the machine's byte order: 2C 01 00 00 gives
// 300.
uint32_t littleEndian32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Owns the FILE and closes it once, which is why copying is deleted.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {
        struct stat st {};
        // A directory or device is closed again here, so get() is null and the caller reports
        // NoSource.
        if (m_file && (::fstat(fileno(m_file), &st) != 0 || !S_ISREG(st.st_mode))) close();
        else if (m_file) m_size = static_cast<uint64_t>(st.st_size);
    }
    ~OpenFile() { close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    std::FILE* get() const { return m_file; }
    uint64_t size() const { return m_size; }

private:
    void close() {
        if (m_file) std::fclose(m_file);
        m_file = nullptr;
    }
    std::FILE* m_file;
    uint64_t m_size = 0;
};

}  // namespace

BlockStatus FindBlock(std::FILE* file, uint64_t fileSize, uint64_t start, int number, BlockPlace* place) {
    if (!file) return BlockStatus::NoSource;
    if (number < 1 || number > 255) return BlockStatus::NotFound;
    const unsigned char marker[4] = {static_cast<unsigned char>(number), kBlockMarker[0], kBlockMarker[1], kBlockMarker[2]};
    std::vector<unsigned char> piece(kContainerPiece);
    // Start is rounded up, 4097 to 4100 for example. The piece size is itself a multiple of 4, so
    // every piece begins on a block boundary and no marker is split between two pieces.
    for (uint64_t at = (start + 3) & ~uint64_t(3); at < fileSize; at += kContainerPiece) {
        const size_t got = readSome(file, at, piece.data(), kContainerPiece);
        if (got == 0) break;
        for (size_t i = 0; i + 4 <= got; i += 4) {
            if (std::memcmp(piece.data() + i, marker, 4) != 0) continue;
            const uint64_t block = at + i;
            // The header without its first 4 bytes, which the marker has already matched. Offsets
            // into it are therefore 4 less than in the file: the length is at 16, not 20.
            unsigned char header[kBlockHeaderSize - 4];
            if (!readAll(file, block + 4, header, sizeof header) || !tagMatches(header)) continue;
            const uint32_t length = littleEndian32(header + kBlockLengthAt - 4);
            const uint64_t data = block + kBlockHeaderSize;
            // The sum is made in 64 bits, so a huge length cannot wrap round. With data at 5024
            // and a file of 5030 bytes, length 6 is accepted and length 7 is CutShort.
            if (data + length > fileSize) return BlockStatus::CutShort;
            if (place) *place = {data, length};
            return BlockStatus::Found;
        }
    }
    return BlockStatus::NotFound;
}

BlockStatus ReadBlock(const std::string& source, int number, std::string& data) {
    data.clear();
    OpenFile file(source);
    if (!file.get()) return BlockStatus::NoSource;
    BlockPlace place;
    const BlockStatus status = FindBlock(file.get(), file.size(), ProgramImageEnd(file.get(), file.size()), number, &place);
    if (status != BlockStatus::Found) return status;
    data.resize(place.length);
    // A block of 70000 bytes is read as 32000, 32000 and 6000. A length of 0 skips the loop and is
    // still Found, so callers must test the status and not whether data is empty.
    for (uint32_t done = 0; done < place.length;) {
        const size_t piece = std::min<size_t>(kContainerPiece, place.length - done);
        if (!readAll(file.get(), place.dataOffset + done, data.data() + done, piece)) {
            data.clear();
            return BlockStatus::CutShort;  // the file shrank under us
        }
        done += static_cast<uint32_t>(piece);
    }
    return BlockStatus::Found;
}

// Found is no problem and gives an empty text.
std::string BlockProblem(BlockStatus status, int number, const std::string& source) {
    const std::string block = "block " + std::to_string(number);
    const std::string file = LatinPath(source);
    switch (status) {
    case BlockStatus::NoSource: return file + " cannot be read";
    case BlockStatus::NotFound: return block + " is not in " + file;
    case BlockStatus::CutShort: return block + " of " + file + " is cut short";
    case BlockStatus::Found: break;
    }
    return {};
}

int ExtractBlock(const std::string& target, const std::string& source, int number) {
    std::string data;
    const BlockStatus status = ReadBlock(source, number, data);
    if (status != BlockStatus::Found) {
        AppendToLog(BlockProblem(status, number, source) + "; " + LatinPath(target) + " is not written\r\n");
        return 0;
    }
    // The target is first touched here, when the whole block is already in memory.
    if (WriteFileReplacing(target, data) != 1) {
        AppendToLog(LatinPath(target) + " could not be written from " + LatinPath(source) + "\r\n");
        return 0;
    }
    return 1;
}

}  // namespace taskora
