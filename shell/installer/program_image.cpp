#include "shell/installer/program_image.h"

#include <algorithm>
#include <vector>

namespace taskora {

namespace {

constexpr uint32_t kNoBits = 8;  // a section that occupies no file space (.bss)

bool readAt(std::FILE* file, uint64_t offset, void* into, size_t size) {
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(into, 1, size, file) == size;
}

// Reads the header fields in the file's own byte order and width.
class ElfFields {
public:
    ElfFields(bool wide, bool bigEndian) : m_wide(wide), m_big(bigEndian) {}
    bool wide() const { return m_wide; }

    uint64_t number(const unsigned char* at, int width) const {
        uint64_t v = 0;
        for (int i = 0; i < width; ++i) v |= uint64_t(at[m_big ? width - 1 - i : i]) << (8 * i);
        return v;
    }
    // An address-sized field (offsets and sizes): 8 bytes in a 64-bit file, 4 in a 32-bit one.
    uint64_t word(const unsigned char* at) const { return number(at, m_wide ? 8 : 4); }

private:
    bool m_wide;
    bool m_big;
};

// offset + size, or the largest value when that does not fit.
uint64_t endOf(uint64_t offset, uint64_t size) { return offset > UINT64_MAX - size ? UINT64_MAX : offset + size; }

struct Table {
    uint64_t offset = 0;
    uint64_t entrySize = 0;
    uint64_t count = 0;
    uint64_t end() const { return count == 0 ? 0 : endOf(offset, entrySize * count); }
};

// The farthest byte the entries of a table name: segments (p_offset, p_filesz) or
// sections (sh_offset, sh_size, unless they occupy no file space).
uint64_t entriesEnd(std::FILE* file, uint64_t fileSize, const Table& table, const ElfFields& elf, bool sections) {
    const size_t need = elf.wide() ? 0x28 : (sections ? 0x18 : 0x14);
    if (table.count == 0 || table.entrySize < need || table.end() > fileSize) return 0;
    std::vector<unsigned char> entry(static_cast<size_t>(table.entrySize));
    uint64_t end = 0;
    for (uint64_t i = 0; i < table.count; ++i) {
        if (!readAt(file, table.offset + i * table.entrySize, entry.data(), entry.size())) return end;
        const unsigned char* e = entry.data();
        uint64_t offset, size;
        if (sections) {
            if (elf.number(e + 4, 4) == kNoBits) continue;
            offset = elf.word(e + (elf.wide() ? 0x18 : 0x10));
            size = elf.word(e + (elf.wide() ? 0x20 : 0x14));
        } else {
            offset = elf.word(e + (elf.wide() ? 0x08 : 0x04));
            size = elf.word(e + (elf.wide() ? 0x20 : 0x10));
        }
        if (size > 0) end = std::max(end, endOf(offset, size));
    }
    return end;
}

}  // namespace

uint64_t ProgramImageEnd(std::FILE* file, uint64_t fileSize) {
    unsigned char h[64] = {};
    if (!file || fileSize < 52 || !readAt(file, 0, h, std::min<uint64_t>(fileSize, sizeof h))) return 0;
    if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return 0;
    if ((h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2)) return 0;
    const ElfFields elf(h[4] == 2, h[5] == 2);
    if (elf.wide() && fileSize < 64) return 0;
    Table segments, sections;
    if (elf.wide()) {
        segments = {elf.number(h + 0x20, 8), elf.number(h + 0x36, 2), elf.number(h + 0x38, 2)};
        sections = {elf.number(h + 0x28, 8), elf.number(h + 0x3A, 2), elf.number(h + 0x3C, 2)};
    } else {
        segments = {elf.number(h + 0x1C, 4), elf.number(h + 0x2A, 2), elf.number(h + 0x2C, 2)};
        sections = {elf.number(h + 0x20, 4), elf.number(h + 0x2E, 2), elf.number(h + 0x30, 2)};
    }
    // A file of more sections than the header can count keeps the count in section 0.
    if (sections.count == 0 && sections.offset != 0 && sections.entrySize >= 0x28) {
        unsigned char first[0x28];
        if (readAt(file, sections.offset, first, elf.wide() ? 0x28 : 0x18))
            sections.count = std::min<uint64_t>(elf.word(first + (elf.wide() ? 0x20 : 0x14)), 1u << 20);
    }
    uint64_t end = elf.wide() ? 64 : 52;
    end = std::max({end, segments.end(), sections.end()});
    end = std::max(end, entriesEnd(file, fileSize, segments, elf, false));
    end = std::max(end, entriesEnd(file, fileSize, sections, elf, true));
    return std::min(end, fileSize);
}

}  // namespace taskora
