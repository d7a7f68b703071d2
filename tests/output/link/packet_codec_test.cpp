#include "output/link/packet_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace taskora {
namespace {

std::string allBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += char(i);
    return bytes;
}

TEST(PacketCodec, FramesOfShortGroupsAndBack) {
    struct Case {
        std::string plain;
        std::string frame;
    };
    const Case cases[] = {
        {"abc", "@MK7X@\n"},
        {"ab", "@MK6@\n"},
        {"a", "@ME@\n"},
        {"", "@@\n"},
        {std::string("\0\0\0", 3), "@((((@\n"},
        {"\xff\xff\xff", "@zzzz@\n"},
        {"<OK>", "@D2x9DU@\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(encodeBytes(c.plain), c.frame);
        std::string back;
        EXPECT_EQ(decodeFrame(c.frame, &back), 1);
        EXPECT_EQ(back, c.plain);
    }
    // Every byte value, at every length of the final group.
    for (size_t length : {253u, 254u, 255u, 256u}) {
        std::string plain = allBytes().substr(0, length);
        std::string frame = encodeBytes(plain);
        EXPECT_EQ(frame.find_first_of("@\n", 1), frame.size() - 2);
        std::string back;
        ASSERT_EQ(decodeFrame(frame, &back), 1);
        EXPECT_EQ(back, plain);
    }
}

TEST(PacketCodec, EncodeThroughTheBufferCountsTheMarks) {
    PacketBuffer* packet = CreatePacketBuffer(kTagModemPacket);
    ASSERT_NE(packet, nullptr);
    std::string chunk(201, 'x');
    ASSERT_EQ(setPacketPlain(packet, chunk.data(), int(chunk.size())), 1);
    ASSERT_EQ(encodePacket(packet), 1);
    EXPECT_EQ(packetEncodedLength(packet), 268 + 3);
    EXPECT_EQ(std::string(packetEncoded(packet)), encodeBytes(chunk));
    // The largest plain text whose frame does not fit is refused, not written past the end.
    std::string big(6000, 'y');
    ASSERT_EQ(setPacketPlain(packet, big.data(), int(big.size())), 1);
    EXPECT_EQ(encodePacket(packet), 0);
    EXPECT_EQ(packetEncodedLength(packet), 0);
    EXPECT_EQ(setPacketPlain(packet, big.data(), 6001), 0);
    ReleasePacketBuffer(packet);
}

TEST(PacketCodec, CharactersOutsideTheAlphabetMarkTheDecode) {
    struct Case {
        const char* frame;
        int ok;
        const char* plain;  // for a good decode
    };
    const Case cases[] = {
        {"@MK7X@\n", 1, "abc"},
        {"MK7X", 1, "abc"},       // marks are dropped only when present
        {"@MK7X\n", 1, "abc"},
        {"@M!7X@\n", 0, nullptr},
        {"@MK7 @", 0, nullptr},
        {"@MK7X@@\n", 0, nullptr},  // an '@' inside is no character of the alphabet
        {"@MK7X\n@", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        std::string back;
        EXPECT_EQ(decodeFrame(c.frame, &back), c.ok);
        if (c.ok) {
            EXPECT_EQ(back, c.plain);
        }
    }
    // Decoding runs to the end and terminates the bytes, even when it fails.
    PacketBuffer* packet = CreatePacketBuffer(kTagModemPacket);
    ASSERT_EQ(collectFrame(packet, "@M!7X@", 6), kFrameComplete);
    EXPECT_EQ(decodePacket(packet), 0);
    EXPECT_EQ(packetBadMark(packet), kBadCharacterMark);
    EXPECT_EQ(packetPlainLength(packet), 3);
    EXPECT_EQ(packetPlain(packet)[3], 0);
    ASSERT_EQ(collectFrame(packet, "@MK7X@", 6), kFrameComplete);
    EXPECT_EQ(decodePacket(packet), 1);
    EXPECT_EQ(packetBadMark(packet), 0);
    ReleasePacketBuffer(packet);
}

TEST(PacketCodec, CollectsFramesAcrossReadsAndIgnoresWhatLiesBetween) {
    PacketBuffer* packet = CreatePacketBuffer(kTagModemPacket);
    ASSERT_NE(packet, nullptr);
    int consumed = -1;
    EXPECT_EQ(collectFrame(packet, "noise\n@MK", 9, &consumed), kFrameIncomplete);
    EXPECT_EQ(consumed, 9);
    EXPECT_EQ(packetInFrame(packet), 1);
    EXPECT_EQ(collectFrame(packet, "7X@\n@ME@\n", 9, &consumed), kFrameComplete);
    EXPECT_EQ(consumed, 3);
    ASSERT_EQ(decodePacket(packet), 1);
    EXPECT_EQ(std::string(packetPlain(packet)), "abc");
    // The rest of the same read holds the next frame; the LF between is ignored.
    EXPECT_EQ(collectFrame(packet, "\n@ME@\n", 6, &consumed), kFrameComplete);
    EXPECT_EQ(consumed, 5);
    ASSERT_EQ(decodePacket(packet), 1);
    EXPECT_EQ(std::string(packetPlain(packet)), "a");
    // A half frame that is discarded leaves nothing behind for the next one.
    EXPECT_EQ(collectFrame(packet, "@zzzz", 5), kFrameIncomplete);
    discardFrame(packet);
    EXPECT_EQ(collectFrame(packet, "7X@ME@", 6, &consumed), kFrameComplete);
    EXPECT_EQ(consumed, 6);  // "7X" lies outside any frame now
    ASSERT_EQ(decodePacket(packet), 1);
    EXPECT_EQ(std::string(packetPlain(packet)), "a");
    ReleasePacketBuffer(packet);
}

TEST(PacketCodec, AFrameLongerThanTheBufferIsDiscarded) {
    PacketBuffer* packet = CreatePacketBuffer(kTagModemPacket);
    ASSERT_NE(packet, nullptr);
    std::string flood = "@" + std::string(9000, 'A');
    int consumed = 0;
    EXPECT_EQ(collectFrame(packet, flood.data(), int(flood.size()), &consumed), kFrameOverflow);
    EXPECT_LT(consumed, int(flood.size()));
    EXPECT_EQ(packetEncodedLength(packet), 0);
    // The rest of the overlong frame, up to its own closing '@', is skipped too.
    EXPECT_EQ(packetInFrame(packet), kSkippingFrame);
    EXPECT_EQ(collectFrame(packet, "AAAA@\n@ME@", 11, &consumed), kFrameComplete);
    ASSERT_EQ(decodePacket(packet), 1);
    EXPECT_EQ(std::string(packetPlain(packet)), "a");
    // The largest frame the encoder makes still fits.
    std::string plain(5998, 'q');
    std::string frame = encodeBytes(plain);
    ASSERT_EQ(collectFrame(packet, frame.data(), int(frame.size()), &consumed), kFrameComplete);
    ASSERT_EQ(decodePacket(packet), 1);
    EXPECT_EQ(std::string(packetPlain(packet), size_t(packetPlainLength(packet))), plain);
    ReleasePacketBuffer(packet);
}

}  // namespace
}  // namespace taskora
