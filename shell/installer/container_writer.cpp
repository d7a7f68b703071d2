/*
 * Builds the program file that carries the installation. PackProgram reads the program, appends
 * one block for each entry of the carried-files table and then the filler, and writes the result
 * to a ".part" file. That file is read back with the installer's own ReadBlock and compared with
 * the staged files before it is renamed to the target. Writer and reader must therefore agree on
 * the layout constants in container.h.
 */
#include "shell/installer/container_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/lz_expand.h"
#include "platform/whole_file.h"
#include "shell/installer/carried_files.h"
#include "shell/installer/container.h"

namespace taskora {

namespace {

constexpr size_t kFiller = 16;

void padToFour(std::string& out) {
    while (out.size() % 4 != 0) out += '\0';
}

// The character a compressed name ("test1.jo_") stands in for: the last one of the name.
char lastCharacter(const char* name) {
    // Called with the staged name, which is the uncompressed one: "zelva/data/test1.job" gives
    // 'b'. An empty name gives 0.
    const size_t length = std::strlen(name);
    return length ? name[length - 1] : 0;
}

// The bytes a carried file's block holds, from the staged installation.
int blockData(const CarriedFile& file, const std::string& stagedDir, std::string& data, std::string& error) {
    std::string plain;
    const std::string path = stagedDir + "/" + file.staged;
    if (ReadFileBytes(path, plain) != 1) {
        error = "cannot read " + path;
        return 0;
    }
    if (!file.compressed()) {
        data = plain;
        return 1;
    }
    if (!CompressChecked(plain, lastCharacter(file.staged), data)) {
        error = "compressing " + path + " does not expand back to the same bytes";
        return 0;
    }
    return 1;
}

// Reads every block back from the written file as Install does.
int verify(const std::string& path, const std::string& stagedDir, std::string& error) {
    // The staged files are read, and compressed, a second time for the comparison. It relies on
    // equal input giving equal packed bytes, and it fails if a staged file's contents changed in
    // the meantime.
    for (const CarriedFile& file : CarriedFiles()) {
        std::string wanted, found;
        if (!blockData(file, stagedDir, wanted, error)) return 0;
        const BlockStatus status = ReadBlock(path, file.block, found);
        if (status != BlockStatus::Found || found != wanted) {
            error = status != BlockStatus::Found ? BlockProblem(status, file.block, path)
                                                 : "block " + std::to_string(file.block) + " reads back changed";
            return 0;
        }
    }
    return 1;
}

}  // namespace

void AppendBlock(std::string& out, int number, std::string_view data) {
    padToFour(out);
    // The number fills a single byte, hence the limit of 255; FindBlock does not look for 0.
    out += static_cast<char>(number);
    out.append(reinterpret_cast<const char*>(kBlockMarker), sizeof kBlockMarker);
    std::string tag(kBlockTag);
    // The tag's 14 characters are filled up to 16 with zeros; the reader's comparison includes the
    // first of them.
    tag.resize(kBlockTagField, '\0');
    out += tag;
    const auto length = static_cast<uint32_t>(data.size());
    // Lowest byte first, as littleEndian32 reads it: 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
    out.append(data);
    // Keeps the next block on a multiple of 4. A block with 5 bytes of data takes 29 bytes and
    // gets 3 zeros, which its length does not count.
    padToFour(out);
}

void AppendFiller(std::string& out) { out.append(kFiller, '*'); }

int CompressChecked(std::string_view plain, char missingChar, std::string& packed) {
    packed = CompressBytes(plain, missingChar);
    std::string back;
    // The round trip is checked at once, so a bad compression stops the build and packed is left
    // empty.
    if (ExpandBytes(packed, back) == 1 && back == plain) return 1;
    packed.clear();
    return 0;
}

int PackProgram(const std::string& program, const std::string& stagedDir, const std::string& target,
                std::string& error) {
    std::string out;
    struct stat st {};
    if (ReadFileBytes(program, out) != 1 || ::stat(program.c_str(), &st) != 0) {
        error = "cannot read " + program;
        return 0;
    }
    for (const CarriedFile& file : CarriedFiles()) {
        std::string data;
        if (!blockData(file, stagedDir, data, error)) return 0;
        AppendBlock(out, file.block, data);
    }
    AppendFiller(out);
    // The part file lies in the target's directory, so the rename stays within one file system and
    // replaces the target in one step.
    const std::string part = target + ".part";
    // Only the nine permission bits are carried over from the program; set-user-ID and similar
    // bits are dropped.
    if (WriteFileReplacing(part, out) != 1 || ::chmod(part.c_str(), st.st_mode & 0777) != 0) {
        ::unlink(part.c_str());
        error = "cannot write " + part;
        return 0;
    }
    // The order matters: the rename is tried only after every block has read back equal.
    if (!verify(part, stagedDir, error) || std::rename(part.c_str(), target.c_str()) != 0) {
        // verify sets its own text when it fails, so an empty error means the rename failed. This
        // counts on the caller passing error in empty.
        if (error.empty()) error = "cannot put " + target + " in place";
        ::unlink(part.c_str());
        return 0;
    }
    return 1;
}

}  // namespace taskora
