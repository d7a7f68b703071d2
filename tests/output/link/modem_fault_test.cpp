// A receiving station whose disk fails: the peer is told "<ERROR>" instead of
// "<END OF FILE>", so it keeps its copy, and the file already here stays as it was.
#include "output/link/modem_engine.h"

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/file_layer_fault.h"
#include "output/link/link_port.h"
#include "output/link/packet_codec.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace taskora {
namespace {

namespace fs = std::filesystem;

// Takes the last two '@' marks as the ends of the newest frame, since the port keeps appending
// what is written: "@aa@@bb@" gives marks at 4 and 7, so "@bb@" is decoded. Fewer than two marks
// give an empty string; the test for 0 stops end - 1 from wrapping round.
std::string lastPacket(const std::string& bytes) {
    size_t end = bytes.rfind('@');
    size_t start = end == std::string::npos || end == 0 ? std::string::npos : bytes.rfind('@', end - 1);
    std::string plain;
    if (start != std::string::npos) decodeFrame(bytes.substr(start, end - start + 1), &plain);
    return plain;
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
        test::ScratchDir scratch("modem-fault", false);
        std::string work = fs::canonical(scratch.path()).string();
        fs::create_directories(work + "/viesti");
        test::WriteBytes(work + "/viesti/msg", "old contents");
        MemoryPort port;
        TranscriptSink terminal;
        {
            // The inner scope destroys the engine before the files are checked, so its destructor
            // must not disturb them either.
            ModemEngine engine(port, terminal, work);
            for (const char* packet : {"<WAKE UP>", "<PUTFILE>viesti\\msg", "new contents"}) {
                std::string frame = encodeBytes(packet);
                engine.handlePiece(frame.data(), int(frame.size()));
            }
            // The data chunk has to be accepted first, so that the later <ERROR> can only come
            // from the handling of <END OF FILE>.
            ASSERT_EQ(lastPacket(port.written), "<OK>");
            // The fault is active for the closing packet alone; it is cleared before the checks
            // and the next case touch the disk.
            SetFileFault(1, c.kinds);
            std::string end = encodeBytes("<END OF FILE>");
            engine.handlePiece(end.data(), int(end.size()));
            ClearFileFault();
            EXPECT_EQ(lastPacket(port.written), "<ERROR>");
            EXPECT_EQ(engine.state(), LinkState::Connected);
        }
        EXPECT_EQ(test::ReadBytes(work + "/viesti/msg"), "old contents");
        EXPECT_FALSE(fs::exists(work + "/viesti/msg.lck"));
    }
}

}  // namespace
}  // namespace taskora
