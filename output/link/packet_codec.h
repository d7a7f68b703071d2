// The packets of the modem link: plain bytes encoded six bits to a character between two
// '@' marks and a LF, collected from the port across reads and decoded back.
//
// Every three bytes b0 b1 b2 give four characters of the alphabet "()0-9A-Za-z" (ascending
// character codes); a final single byte gives two and a final pair three, nothing padded.
// Neither '@' nor LF occurs inside a frame.
#pragma once

#include <cstdint>
#include <string>

#include "core/node.h"

namespace taskora {

// Allocation tag of the link's packet buffers (made with CreatePacketBuffer of the node
// layer, which allocates both texts at their full capacity).
constexpr MemTag kTagModemPacket = 4901;

// The 64 characters, value v at position v.
extern const char kPacketAlphabet[65];
// The bad-character mark decodePacket sets for a character outside the alphabet.
constexpr uint16_t kBadCharacterMark = 127;

// Releases a packet buffer with its texts; yields null.
PacketBuffer* ReleasePacketBuffer(PacketBuffer* packet);

// The plain half: bytes and length (decodePacket fills it; encodePacket reads it).
char* packetPlain(PacketBuffer* packet);
const char* packetPlain(const PacketBuffer* packet);
int packetPlainLength(const PacketBuffer* packet);
// Sets the plain half to count bytes (followed by a zero). 0 when they do not fit.
int setPacketPlain(PacketBuffer* packet, const char* bytes, int count);
// The encoded half.
const char* packetEncoded(const PacketBuffer* packet);
int packetEncodedLength(const PacketBuffer* packet);
int packetBadMark(const PacketBuffer* packet);
int packetInFrame(const PacketBuffer* packet);

// Encodes the plain half into the encoded half as '@', the characters, '@', LF; the
// encoded length counts both marks and the LF. 1, or 0 when the frame would not fit (the
// encoded half is then empty).
int encodePacket(PacketBuffer* packet);

// Decodes the encoded half (a leading '@', a trailing LF and a trailing '@' dropped) into
// the plain half, followed by a zero. 1 on success; 0 when a character outside the
// alphabet was met (the bad-character mark is then 127; decoding still runs to the end).
int decodePacket(PacketBuffer* packet);

// Results of collectFrame.
enum CollectResult : int {
    kFrameOverflow = -1,  // the encoded half filled up without a closing '@': frame discarded
    kFrameIncomplete = 0, // every byte taken, no frame completed yet
    kFrameComplete = 1,   // a frame ended at the byte before *consumed
};

// The in-frame flag's value after an overflow: the rest of the overlong frame, up to and
// including its closing '@', is skipped, so that '@' does not open a frame of its own.
constexpr int16_t kSkippingFrame = 2;

// Feeds bytes of one read. Outside a frame bytes are ignored until an '@' opens one; inside
// every byte is kept until the next '@', which completes the frame. The in-frame flag and
// the text gathered survive between calls, so a frame may arrive in pieces. *consumed
// (when given) receives how many bytes were taken; the caller goes on from there.
int collectFrame(PacketBuffer* packet, const char* bytes, int count, int* consumed = nullptr);

// Drops a half-collected frame (and ends the skipping of an overlong one).
void discardFrame(PacketBuffer* packet);

// Convenience for tests and tools: the frame of bytes, and the bytes of a frame ("" and 0
// when it does not decode).
std::string encodeBytes(const std::string& plain);
int decodeFrame(const std::string& frame, std::string* plain);

}  // namespace taskora
