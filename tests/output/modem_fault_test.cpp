// A receiving station whose disk fails: the peer is told "<ERROR>" instead of
// "<END OF FILE>", so it keeps its copy, and the file already here stays as it was.
#include "output/modem_engine.h"

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/file_layer_fault.h"
#include "output/packet_codec.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace taskora {
namespace {

namespace fs = std::filesystem;

// Keeps the bytes the station sends and offers none to read: the test hands its packets straight
// to handlePiece.
class MemoryPort : public ModemPort {
public:
    int write(const char* bytes, int count) override {
        written.append(bytes, size_t(count));
        return count;
    }
    int read(char*, int) override { return 0; }
    std::string written;
};

std::string lastPacket(const std::string& bytes) {
    // The last two '@' are taken as the two ends of one frame. With fewer than two, plain stays
    // empty and so equals neither "<OK>" nor "<ERROR>".
    size_t end = bytes.rfind('@');
    size_t start = end == std::string::npos || end == 0 ? std::string::npos : bytes.rfind('@', end - 1);
    std::string plain;
    if (start != std::string::npos) decodeFrame(bytes.substr(start, end - start + 1), &plain);
    return plain;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ModemFault, AReceiveThatCannotBePutInPlaceIsAnsweredWithError) {
    struct Case {
        const char* name;
        unsigned kinds;
    };
    const Case cases[] = {
        {"write", kFaultWrite},
        {"sync", kFaultSync},
        {"rename", kFaultRename},
        {"close", kFaultClose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAppContext();
        App().ModemLinkUp = 1;
        std::string pattern = (fs::temp_directory_path() / "modem_faultXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        std::string work = fs::canonical(pattern).string();
        fs::create_directories(work + "/viesti");
        // The temporary stream closes at the end of this statement, so the old copy is on disk
        // before the engine runs.
        std::ofstream(work + "/viesti/msg", std::ios::binary) << "old contents";
        MemoryPort port;
        TranscriptSink terminal;
        {
            // The inner scope ends the engine before the files are looked at, so the checks below
            // see what is left once its destructor has run.
            ModemEngine engine(port, terminal, work);
            for (const char* packet : {"<WAKE UP>", "<PUTFILE>viesti\\msg", "new contents"}) {
                std::string frame = encodeBytes(packet);
                engine.handlePiece(frame.data(), int(frame.size()));
            }
            ASSERT_EQ(lastPacket(port.written), "<OK>");
            // Armed only after the contents have been answered with "<OK>", so the fault meets the
            // steps set off by "<END OF FILE>" and not the opening of the transfer.
            SetFileFault(1, c.kinds);
            std::string end = encodeBytes("<END OF FILE>");
            engine.handlePiece(end.data(), int(end.size()));
            // Lifted before the checks, so that the fault does not reach the file work of the next
            // round.
            ClearFileFault();
            EXPECT_EQ(lastPacket(port.written), "<ERROR>");
            EXPECT_EQ(engine.state(), LinkState::Connected);
        }
        EXPECT_EQ(slurp(work + "/viesti/msg"), "old contents");
        EXPECT_FALSE(fs::exists(work + "/viesti/msg.lck"));
        fs::remove_all(work);
    }
}

}  // namespace
}  // namespace taskora
