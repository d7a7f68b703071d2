/*
 * Converts between plain bytes and the printable frames sent on the line: an '@', the data at six
 * bits a character, another '@' and a newline. To send, setPacketPlain fills the buffer and
 * encodePacket builds the frame from it. To receive, collectFrame gathers raw bytes until a frame
 * is whole, and decodePacket then turns it into plain bytes. The PacketBuffer carries the state
 * between these calls, so an unfinished frame survives from one read to the next. encodeBytes and
 * decodeFrame do the same work on whole strings.
 */
#include "output/link/packet_codec.h"

#include <cstring>

namespace taskora {

// A character's position is its six-bit value: '(' is 0, 'A' is 12 and 'z' is 63. '@' must stay
// out of this set, since it marks the ends of a frame.
const char kPacketAlphabet[65] = "()0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

namespace {

// The reverse lookup, with -1 for bytes outside the alphabet. It has 256 entries so that a byte
// from the line, taken as unsigned, can index it without a range check.
struct InverseAlphabet {
    int8_t value[256];
    InverseAlphabet() {
        std::memset(value, -1, sizeof value);
        for (int v = 0; v < 64; ++v) value[static_cast<unsigned char>(kPacketAlphabet[v])] = int8_t(v);
    }
};

const InverseAlphabet& inverse() {
    static const InverseAlphabet table;
    return table;
}

// The closing 3 counts both '@' marks and the newline, but not a terminating zero. Four plain
// bytes need 4 characters for the first three, 2 for the last one and these 3, so 9.
int encodedSizeOf(int plainLength) {
    int rest = plainLength % 3;
    return plainLength / 3 * 4 + (rest ? rest + 1 : 0) + 3;
}

char* encodeGroups(const unsigned char* in, int count, char* out) {
    int i = 0;
    // Three bytes become four characters: "Man" splits into the values 19, 22, 5 and 46, written
    // "HK3i".
    for (; i + 3 <= count; i += 3) {
        *out++ = kPacketAlphabet[in[i] >> 2];
        *out++ = kPacketAlphabet[(in[i] & 3) << 4 | in[i + 1] >> 4];
        *out++ = kPacketAlphabet[(in[i + 1] & 15) << 2 | in[i + 2] >> 6];
        *out++ = kPacketAlphabet[in[i + 2] & 63];
    }
    // A short last group is not padded: one left-over byte gives two characters and two bytes give
    // three, and the decoder tells the byte count from that length.
    if (count - i == 1) {
        *out++ = kPacketAlphabet[in[i] >> 2];
        *out++ = kPacketAlphabet[(in[i] & 3) << 4];
    } else if (count - i == 2) {
        *out++ = kPacketAlphabet[in[i] >> 2];
        *out++ = kPacketAlphabet[(in[i] & 3) << 4 | in[i + 1] >> 4];
        *out++ = kPacketAlphabet[(in[i + 1] & 15) << 2];
    }
    return out;
}

}  // namespace

PacketBuffer* ReleasePacketBuffer(PacketBuffer* packet) {
    if (packet) {
        // Unlinked first, so that ReleaseChain frees this packet alone and not those that follow
        // it.
        packet->next = nullptr;
        ReleaseChain(packet);
    }
    return nullptr;
}

char* packetPlain(PacketBuffer* packet) { return packet->plain; }
const char* packetPlain(const PacketBuffer* packet) { return packet->plain; }
int packetPlainLength(const PacketBuffer* packet) { return packet->plainLength; }
const char* packetEncoded(const PacketBuffer* packet) { return packet->encoded; }
int packetEncodedLength(const PacketBuffer* packet) { return packet->encodedLength; }
int packetBadMark(const PacketBuffer* packet) { return packet->badMark; }
int packetInFrame(const PacketBuffer* packet) { return packet->inFrame; }

int setPacketPlain(PacketBuffer* packet, const char* bytes, int count) {
    if (!packet || count < 0 || count > packet->plainCapacity || (count > 0 && !bytes)) return 0;
    // memmove allows bytes to point into the packet's own plain buffer.
    if (count > 0) std::memmove(packet->plain, bytes, size_t(count));
    packet->plain[count] = 0;
    packet->plainLength = int16_t(count);
    return 1;
}

int encodePacket(PacketBuffer* packet) {
    if (!packet) return 0;
    int count = packet->plainLength;
    if (encodedSizeOf(count) > packet->encodedCapacity) {
        packet->encoded[0] = 0;
        packet->encodedLength = 0;
        return 0;
    }
    char* out = packet->encoded;
    *out++ = '@';
    out = encodeGroups(reinterpret_cast<const unsigned char*>(packet->plain), count, out);
    *out++ = '@';
    *out++ = '\n';
    *out = 0;
    packet->encodedLength = int16_t(out - packet->encoded);
    return 1;
}

int decodePacket(PacketBuffer* packet) {
    if (!packet) return 0;
    const char* text = packet->encoded;
    int length = packet->encodedLength;
    if (length > 0 && text[0] == '@') ++text, --length;
    // The newline must go before the closing '@', which it would otherwise hide. A frame from
    // collectFrame has no newline, so both forms are accepted.
    if (length > 0 && text[length - 1] == '\n') --length;
    if (length > 0 && text[length - 1] == '@') --length;
    // Six characters are one full group and two more: 3 * 1 + 2 - 1 = 4 bytes. A single left-over
    // character holds too few bits for a byte and adds none.
    int plainLength = length % 4 ? 3 * (length / 4) + length % 4 - 1 : 3 * (length / 4);
    if (plainLength > packet->plainCapacity) plainLength = packet->plainCapacity;
    packet->badMark = 0;
    const InverseAlphabet& table = inverse();
    unsigned char* out = reinterpret_cast<unsigned char*>(packet->plain);
    int produced = 0;
    for (int i = 0; i < length; i += 4) {
        int c[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4 && i + k < length; ++k) {
            int v = table.value[static_cast<unsigned char>(text[i + k])];
            // A bad character is read as zero so that decoding can go on and the rest of the text
            // can still be seen; the mark makes the function return 0 at the end.
            if (v < 0) {
                packet->badMark = kBadCharacterMark;
                v = 0;
            }
            c[k] = v;
        }
        unsigned char bytes[3] = {uint8_t(c[0] << 2 | c[1] >> 4), uint8_t(c[1] << 4 | c[2] >> 2),
                                  uint8_t(c[2] << 6 | c[3])};
        // The limit keeps the zeros that filled up a short last group from being written as data.
        for (int k = 0; k < 3 && produced < plainLength; ++k) out[produced++] = bytes[k];
    }
    out[produced] = 0;
    packet->plainLength = int16_t(produced);
    return packet->badMark == kBadCharacterMark ? 0 : 1;
}

// May be called with a frame in pieces. It stops right after a completed or overflowing frame and
// sets consumed to the bytes used, so the caller must call again with the rest to find a further
// frame.
int collectFrame(PacketBuffer* packet, const char* bytes, int count, int* consumed) {
    if (consumed) *consumed = 0;
    if (!packet || !bytes || count <= 0) return kFrameIncomplete;
    for (int i = 0; i < count; ++i) {
        char c = bytes[i];
        if (packet->inFrame == kSkippingFrame) {
            // This '@' ends the frame being dropped and does not open a new one.
            if (c == '@') packet->inFrame = 0;
            continue;
        }
        if (!packet->inFrame) {
            if (c != '@') continue;
            packet->inFrame = 1;
            packet->encoded[0] = '@';
            packet->encodedLength = 1;
            continue;
        }
        // An '@' straight after the opening one completes an empty frame, "@@", which decodes to
        // length 0.
        if (c == '@') {
            packet->encoded[packet->encodedLength++] = '@';
            packet->encoded[packet->encodedLength] = 0;
            packet->inFrame = 0;
            if (consumed) *consumed = i + 1;
            return kFrameComplete;
        }
        // The closing '@' must still fit: a frame that would run past it is noise or a
        // peer that ignores the capacity, and is dropped whole.
        if (packet->encodedLength + 1 >= packet->encodedCapacity) {
            discardFrame(packet);
            // Set after discardFrame, which resets inFrame to 0; in the other order the rest of
            // the frame would not be skipped.
            packet->inFrame = kSkippingFrame;
            packet->plain[0] = 0;
            packet->plainLength = 0;
            if (consumed) *consumed = i + 1;
            return kFrameOverflow;
        }
        packet->encoded[packet->encodedLength++] = c;
    }
    if (consumed) *consumed = count;
    return kFrameIncomplete;
}

void discardFrame(PacketBuffer* packet) {
    if (!packet) return;
    packet->inFrame = 0;
    packet->encodedLength = 0;
    packet->encoded[0] = 0;
}

std::string encodeBytes(const std::string& plain) {
    std::string frame(size_t(encodedSizeOf(int(plain.size()))), '\0');
    char* out = frame.data();
    *out++ = '@';
    out = encodeGroups(reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()), out);
    *out++ = '@';
    *out++ = '\n';
    return frame;
}

int decodeFrame(const std::string& frame, std::string* plain) {
    if (plain) plain->clear();
    PacketBuffer* packet = CreatePacketBuffer(kTagModemPacket);
    if (!packet) return 0;
    int ok = 0;
    // A frame beyond the packet's capacity is not decoded: the result is 0 and plain stays empty,
    // as after a bad character.
    if (int(frame.size()) <= packet->encodedCapacity) {
        std::memcpy(packet->encoded, frame.data(), frame.size());
        packet->encoded[frame.size()] = 0;
        packet->encodedLength = int16_t(frame.size());
        ok = decodePacket(packet);
        if (ok && plain) plain->assign(packet->plain, size_t(packet->plainLength));
    }
    ReleasePacketBuffer(packet);
    return ok;
}

}  // namespace taskora
