// Line noise and hostile peers for the modem link: random bytes through collectFrame and
// decodePacket, and random packets (framed or raw) into every state of the engine, inside
// a scratch working directory.
#include "core/app_context.h"
#include "core/error_log.h"
#include "output/link/link_port.h"
#include "output/link/modem_engine.h"
#include "output/link/packet_codec.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace taskora;
namespace fs = std::filesystem;

// Kept for the whole run (never destroyed), so that the exit handler can still remove it.
const std::string& workDirectory() {
    // The lambda runs once, on the first call: it makes the directories, writes temp/a and sets
    // ModemLinkUp, so all of that is in place before the first engine is built. Later calls just
    // return the same string.
    static const std::string& dir = *new std::string([] {
        char pattern[] = "/tmp/modem_fuzz_XXXXXX";
        std::string made = ::mkdtemp(pattern) ? fs::canonical(pattern).string() : std::string("/tmp");
        fs::create_directories(made + "/viesti");
        fs::create_directories(made + "/temp");
        std::ofstream(made + "/temp/a") << "a";
        App().ModemLinkUp = 1;
        // std::atexit takes a plain function pointer, so the lambda captures nothing and gets the
        // path by calling workDirectory() again.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(workDirectory(), ignored);
        });
        return made;
    }());
    return dir;
}

void checkCodec(const uint8_t* data, size_t size) {
    PacketBuffer* packet = CreatePacketBuffer(kTagModemPacket);
    if (!packet) return;
    // The first byte sets the piece size, 1 to 64, and is still fed as data: 0x3F gives 64, 0x40
    // gives 1. Small pieces split frames across calls, large ones can hold several.
    size_t piece = size ? data[0] % 64 + 1 : 1;
    for (size_t at = 0; at < size; at += piece) {
        int count = int(std::min(piece, size - at));
        const char* bytes = reinterpret_cast<const char*>(data + at);
        int consumed = 0;
        while (count > 0) {
            int result = collectFrame(packet, bytes, count, &consumed);
            // Each call must take at least one byte, or this loop would not end, and no more than
            // it was offered.
            if (consumed <= 0 || consumed > count) std::abort();
            bytes += consumed;
            count -= consumed;
            if (packet->encodedLength > packet->encodedCapacity) std::abort();
            if (result != kFrameComplete) continue;
            if (decodePacket(packet)) {
                std::string plain(packet->plain, size_t(packet->plainLength));
                std::string back;
                // What was decoded from noise must survive a fresh encoding and decoding
                // unchanged.
                if (decodeFrame(encodeBytes(plain), &back) != 1 || back != plain) std::abort();
            }
            // Checked after each complete frame, also when decodePacket refused it.
            if (packet->plainLength > packet->plainCapacity || packet->plain[packet->plainLength] != 0) std::abort();
        }
    }
    ReleasePacketBuffer(packet);
}

void feedPacket(ModemEngine& engine, MemoryPort& port, const std::string& bytes, bool framed) {
    std::string frame = framed ? encodeBytes(bytes.substr(0, 5990)) : bytes;
    engine.handlePiece(frame.data(), int(frame.size()));
    port.written.clear();  // what the engine answered is not looked at
}

void driveEngine(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const std::string& work = workDirectory();
    // Written anew for each input, so that every run starts from the same 450 bytes whatever the
    // last one did to the file.
    std::ofstream(work + "/viesti/out", std::ios::binary) << std::string(450, 'o');
    MemoryPort port;
    TranscriptSink terminal;
    double now = 0;
    ModemEngine engine(port, terminal, work);
    // Time stands still except where the loop below moves it, so an input gives the same timing on
    // each run.
    engine.setClock([&now] { return now; });
    engine.setFileChooser([&work](const char*) { return work + "/viesti/out"; });
    feedPacket(engine, port, "<WAKE UP>", true);
    switch (data[0] % 7) {
    case 0: engine.command(kModemEscape); break;
    case 1: break;
    case 2: engine.command(kModemListRemote); break;
    case 3: feedPacket(engine, port, "<DIRECTORY>\\temp", true); break;
    case 4: feedPacket(engine, port, "<PUTFILE>viesti\\in", true); break;
    case 5: engine.command(kModemSendFile); break;
    case 6: engine.command(kModemPassive); break;
    }
    // The rest: packets separated by 0xFF; an odd first byte sends it framed.
    size_t start = 1;
    while (start < size) {
        size_t end = start;
        while (end < size && data[end] != 0xFF) ++end;
        std::string bytes(reinterpret_cast<const char*>(data + start), end - start);
        // An odd first byte is dropped and the rest is framed; an even one stays and goes raw. 'T'
        // is 0x54, even, so a raw packet can begin with it, while a framed one needs an odd byte
        // before it.
        bool framed = !bytes.empty() && (bytes[0] & 1);
        if (framed) bytes.erase(0, 1);
        feedPacket(engine, port, bytes, framed);
        if (!bytes.empty() && bytes[0] == 'T') {
            // Only a packet that begins with 'T' once the marker is gone moves the clock and runs
            // the timer.
            now += 61;
            engine.timerCycle();
        }
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkCodec(data, size);
    driveEngine(data, size);
    return 0;
}
