/*
 * Carries on a packet dialogue with a peer as a state machine. Bytes read from the port are
 * gathered into a frame, decoded, and handed to the handler of the current state, which shows
 * text, replies or changes state; while listening, rings are looked for as well. Commands and
 * timer cycles start exchanges from the local side. One packet buffer serves both directions, so a
 * handler must take what it needs from a received packet before it sends. Progress also depends on
 * the shared ModemAwake and ModemSending flags and on the time of last activity.
 */
#include "output/link/modem_engine.h"

#include "core/app_context.h"
#include "core/error_log.h"
#include "output/link/modem_paths.h"
#include "output/link/modem_tokens.h"
#include "output/link/packet_codec.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>

namespace taskora {

namespace {

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Tries the given directory, then WorkDir, then the process's current directory, with "." standing
// in when getcwd fails.
std::string startingDirectory(const std::string& given) {
    if (!given.empty()) return canonicalDirectory(given);
    if (App().WorkDir && App().WorkDir[0]) return canonicalDirectory(App().WorkDir);
    char here[PATH_MAX];
    return canonicalDirectory(::getcwd(here, sizeof here) ? here : ".");
}

bool isExchange(LinkState state) {
    return state == LinkState::AwaitingDirectory || state == LinkState::SendingDirectory ||
           state == LinkState::ReceivingFile || state == LinkState::SendingFile;
}

}  // namespace

void flushInput(ModemPort& port) {
    char piece[32];
    while (port.read(piece, sizeof piece) > 0) {
    }
}

// On a mismatch the position falls back to 0 without consuming the byte, since that byte may
// itself begin the word. In "RRING" the second R fails against I, is tried again against R, and
// the match then runs on to G.
int detectRing(const char* bytes, int count, int* matchPosition) {
    static const char kRing[] = "RING";
    if (!bytes || !matchPosition) return 0;
    int& position = *matchPosition;
    // A position outside 0 to 3 would index beyond the four letters.
    if (position < 0 || position > 3) position = 0;
    for (int i = 0; i < count;) {
        if (bytes[i] == kRing[position]) {
            if (position == 3) {
                position = 0;
                return 1;
            }
            ++position;
            ++i;
        } else if (position > 0) {
            position = 0;
        } else {
            ++i;
        }
    }
    return 0;
}

ModemEngine::ModemEngine(ModemPort& port, TextSink& terminal, const std::string& workDirectory)
    : m_port(port), m_terminal(terminal), m_workDir(startingDirectory(workDirectory)),
      m_packet(CreatePacketBuffer(kTagModemPacket)), m_clock(monotonicSeconds) {
    // Set in the body because m_clock is declared after m_lastActivity and is not yet built when
    // that member is initialised.
    m_lastActivity = m_clock();
}

ModemEngine::~ModemEngine() {
    abandonTransfer();
    m_packet = ReleasePacketBuffer(m_packet);
}

// ---- receiving -------------------------------------------------------------------------

void ModemEngine::onCommReceive() {
    if (!linkUp() || m_state == LinkState::Passive) return;
    // Input while listening releases the hold that a started push put on timerCycle.
    if (m_state == LinkState::Listening) App().ModemSending = 0;
    char piece[kModemReadPiece];
    for (;;) {
        int count = m_port.read(piece, sizeof piece);
        if (count <= 0) break;
        handlePiece(piece, count);
    }
}

void ModemEngine::handlePiece(const char* bytes, int count) {
    if (!m_packet || !bytes || count <= 0 || m_state == LinkState::Passive) return;
    if (m_state == LinkState::Listening) {
        handleListeningPiece(bytes, count);
        return;
    }
    // m_packet keeps a partial frame between calls, so one frame may arrive over several reads.
    int result = collectFrame(m_packet, bytes, count);
    if (result == kFrameIncomplete) return;
    // Stop-and-wait: nothing else should be on the line once a frame is complete.
    flushInput(m_port);
    noteActivity();
    // The overlong frame's tail, if any, went with the flush; the peer's next frame must
    // not be taken for it.
    if (result == kFrameOverflow) discardFrame(m_packet);
    if (result == kFrameOverflow || !decodePacket(m_packet)) {
        onBadFrame();
        return;
    }
    onPacket();
}

void ModemEngine::handleListeningPiece(const char* bytes, int count) {
    // The match position lasts across pieces, so "RI" and "NG" in two reads still make one ring.
    // Whatever else is in the piece that completes a ring is dropped.
    if (detectRing(bytes, count, &m_ringMatch)) {
        onRing();
        return;
    }
    int offset = 0;
    // One piece may hold several frames, and consumed tells where the next one starts. A wake-up
    // packet changes the state, which ends the loop and leaves the remaining bytes unused.
    while (offset < count && m_state == LinkState::Listening) {
        int consumed = 0;
        int result = collectFrame(m_packet, bytes + offset, count - offset, &consumed);
        offset += consumed;
        if (result == kFrameIncomplete) break;
        if (result == kFrameComplete) onListeningPacket();
    }
}

void ModemEngine::onRing() {
    // The first four rings are just counted; the fifth is answered and the count starts over.
    if (++m_rings < kRingsToAnswer) return;
    m_port.write("ata\r\n", 5);
    show("Tervetuloa");
    setState(LinkState::Connected);
    m_rings = 0;
    discardFrame(m_packet);
    m_openedBy = kOpenedByRing;
}

void ModemEngine::onListeningPacket() {
    if (!decodePacket(m_packet)) {
        show("uncode failed");
        show("UNCODE " + packetText());
        return;
    }
    if (packetStartsWith(kTokenWakeUp)) {
        show("Tervetuloa");
        setState(LinkState::Connected);
        m_rings = 0;
        discardFrame(m_packet);
        m_openedBy = kOpenedByWakeUp;
        reply(kTokenIAmWake);
        return;
    }
    show("KESKUSTELU " + packetText());
}

void ModemEngine::onBadFrame() {
    switch (m_state) {
    case LinkState::AwaitingDirectory:
    case LinkState::ReceivingFile: show(std::string(kTokenError) + packetText()); break;
    default: show(kTokenError); break;
    }
    // Has to follow the show above, which still reads the packet's text, and empties the buffer
    // before reply fills it again.
    discardFrame(m_packet);
    reply(kTokenError);
}

void ModemEngine::onPacket() {
    switch (m_state) {
    case LinkState::Connected: onConnectedPacket(); break;
    case LinkState::AwaitingDirectory: onAwaitingDirectoryPacket(); break;
    case LinkState::SendingDirectory: onSendingDirectoryPacket(); break;
    case LinkState::ReceivingFile: onReceivingFilePacket(); break;
    case LinkState::SendingFile: onSendingFilePacket(); break;
    default: break;
    }
}

void ModemEngine::onConnectedPacket() {
    if (packetStartsWith(kTokenQuit)) {
        setState(LinkState::Listening);
    } else if (packetStartsWith(kTokenDirectory)) {
        answerDirectory(packetText().substr(std::strlen(kTokenDirectory)));
    } else if (packetStartsWith(kTokenWakeUp)) {
        show(kTokenWakeUp);
        reply(kTokenIAmWake);
    } else if (packetStartsWith(kTokenIAmWake)) {
        // This answer to a wake-up is what allows timerCycle to push a message file.
        App().ModemAwake = 1;
        show(packetText());
    } else if (packetStartsWith(kTokenError) || packetStartsWith(kTokenOk)) {
        show(packetText());
    } else if (packetStartsWith(kTokenPutFile)) {
        beginReceive(packetText().substr(std::strlen(kTokenPutFile)));
    } else {
        show("Unknown command " + packetText());
    }
}

void ModemEngine::onAwaitingDirectoryPacket() {
    if (packetStartsWith(kTokenQuit)) {
        setState(LinkState::Listening);
    } else if (packetStartsWith(kTokenEndOfDir)) {
        show(packetText());
        setState(LinkState::Connected);
        reply(kTokenOk);
    } else {
        show("file  " + packetText());
        // The acknowledgement also asks for more: a peer running onSendingDirectoryPacket moves to
        // its next name when it arrives.
        reply(kTokenOk);
    }
}

void ModemEngine::onSendingDirectoryPacket() {
    if (packetStartsWith(kTokenQuit)) {
        show(packetText());
        m_names.clear();
        setState(LinkState::Listening);
    } else if (packetStartsWith(kTokenOk)) {
        show(packetText());
        // The front name is the one in flight. With A and B queued, an OK drops A and sends B, and
        // the next OK drops B and sends the end token. An error drops nothing, so the same name
        // goes out again.
        if (!m_names.empty()) m_names.pop_front();
        sendNextName(kTokenOk);
    } else if (packetStartsWith(kTokenError)) {
        show(packetText());
        sendNextName(kTokenError);
    } else {
        show(packetText());
    }
}

// ---- directory listings ------------------------------------------------------------------

void ModemEngine::answerDirectory(const std::string& peerPath) {
    std::string directory = confinedDirectoryPath(m_workDir, peerPath);
    m_names.clear();
    if (directory.empty()) {
        logRefusedPath("<DIRECTORY>", peerPath);
    } else {
        for (const std::string& file : listRegularFiles(directory, false)) {
            std::string name = peerPathOf(m_workDir, file);
            // The peer names the working directory's root with a leading backslash.
            m_names.push_back(name.empty() || name[0] == '\\' ? name : "\\" + name);
        }
    }
    // A refused path and an empty directory look alike to the peer: both get the end token at
    // once, and the state stays Connected.
    if (m_names.empty()) {
        reply(kTokenEndOfDir);
        return;
    }
    show(m_names.front());
    setState(LinkState::SendingDirectory);
    reply(m_names.front());
}

void ModemEngine::sendNextName(const char* token) {
    if (m_names.empty()) {
        // The listing is over before its end token goes out, so the peer's OK to that token
        // reaches onConnectedPacket, which just shows it.
        setState(LinkState::Connected);
        sendToken(kTokenEndOfDir);
        return;
    }
    show(m_names.front() + token);
    sendToken(m_names.front());
}

// ---- commands and the timer -------------------------------------------------------------

void ModemEngine::command(int id) {
    switch (id) {
    case kModemClear:
        m_pen = {};
        m_terminal.blank();
        break;
    case kModemPassive:
        // Must come before setState: whether the peer is told to quit depends on the state being
        // left.
        leaveExchange();
        setState(LinkState::Passive);
        discardFrame(m_packet);
        break;
    case kModemSendFile:
    case kModemSendFile2:
    case kModemSendMessage: {
        // Checked before the dialog opens, so that the user is not asked for a file during an
        // exchange, when it could not be sent.
        if (!linkUp() || !m_chooser || inExchange()) break;
        std::string chosen = m_chooser(id == kModemSendMessage ? "viesti\\*." : "*.*");
        if (!chosen.empty()) sendFile(chosen);
        break;
    }
    case kModemEscape:
        abandonTransfer();
        setState(LinkState::Listening);
        // Sent whatever the state was, unlike in leaveExchange, which tells the peer just when an
        // exchange was running.
        if (linkUp()) sendToken(kTokenQuit);
        // A reply to what we sent last may still be on its way: the next tick wakes the peer
        // first, and a push waits for its answer, which comes after that reply.
        App().ModemAwake = 0;
        break;
    case kModemHello: wakePeer(true); break;
    case kModemHelloQuiet: wakePeer(false); break;
    case kModemListRemote:
        if (!linkUp() || inExchange()) break;
        setState(LinkState::AwaitingDirectory);
        sendToken(std::string(kTokenDirectory) + "\\temp");
        break;
    default: break;
    }
}

int ModemEngine::onChar(unsigned char c) {
    if (m_state != LinkState::Listening) return 0;
    char byte = char(c);
    m_port.write(&byte, 1);
    writeText(m_terminal, m_pen, &byte, 1);
    return 1;
}

// Drops a transfer in progress without telling the peer, so a caller that wants the transfer to
// finish must check for an exchange first, as timerCycle does.
int ModemEngine::wakePeer(bool showIt) {
    if (!linkUp()) return 0;
    abandonTransfer();
    setState(LinkState::Connected);
    sendToken(kTokenWakeUp);
    if (showIt) show(kTokenWakeUp);
    return 1;
}

void ModemEngine::timerCycle() {
    // Runs first, so that an exchange past its limit ends here and the same cycle can go on to
    // send a wake-up.
    checkReplyTimeout();
    // An exchange in progress waits for its reply; a wake-up now would cut it off.
    if (isExchange(m_state)) return;
    // A started push holds back later cycles until the flag is cleared, for example by a reply
    // timeout or by input in Listening.
    if (App().ModemSending != 0) return;
    if (App().ModemAwake == 1 && pushNextMessageFile() == 1) {
        App().ModemSending = 1;
        return;
    }
    // Each wake-up needs a fresh answer: this cycle clears the flag, the peer's reply sets it, and
    // the next cycle may push. If that push starts nothing, the flag is cleared and the peer is
    // woken again.
    App().ModemAwake = 0;
    wakePeer(true);
}

int ModemEngine::checkReplyTimeout() {
    // Silence of exactly 60 seconds already counts as a timeout; 59.9 seconds does not.
    if (!isExchange(m_state) || m_clock() - m_lastActivity < kModemReplyTimeout) return 0;
    AppendToLog("Modem link: no reply for 60 seconds, back to listening\r\n");
    leaveExchange();
    App().ModemSending = 0;
    // A peer silent for a minute may have hung up: the next tick wakes it before pushing.
    App().ModemAwake = 0;
    setState(LinkState::Listening);
    return 1;
}

void ModemEngine::leaveExchange() {
    // A peer still inside the exchange gives it up too: a receiver would otherwise take our
    // next request for file content, a lister for one more name.
    if (isExchange(m_state) && linkUp()) sendToken(kTokenQuit);
    abandonTransfer();
    m_names.clear();
}

// ---- packets -----------------------------------------------------------------------------

int ModemEngine::sendBytes(const char* bytes, int count) {
    // Each step runs only when the one before it succeeded, so a packet that could not be encoded
    // never reaches the port. The text of the last received packet is replaced here.
    if (!m_packet || !setPacketPlain(m_packet, bytes, count) || !encodePacket(m_packet)) return 0;
    // The reply timeout is thus measured from the latest packet sent or frame completed, whichever
    // is later.
    noteActivity();
    return m_port.write(packetEncoded(m_packet), packetEncodedLength(m_packet)) >= 0 ? 1 : 0;
}

int ModemEngine::sendToken(const std::string& token) { return sendBytes(token.data(), int(token.size())); }

void ModemEngine::reply(const std::string& token) {
    // This is the difference from sendToken, which leaves the remembered reply as it was.
    m_lastReply = token;
    sendToken(token);
}

void ModemEngine::show(const std::string& text) { writeLine(m_terminal, m_pen, text); }

// The decoded bytes as the zero-terminated text they are shown and used as.
std::string ModemEngine::packetText() const {
    const char* plain = packetPlain(m_packet);
    // Stops at the first zero byte or at the decoded length, whichever comes first: the five bytes
    // "ab", zero, "cd" give "ab".
    return std::string(plain, strnlen(plain, size_t(packetPlainLength(m_packet))));
}

bool ModemEngine::packetStartsWith(const char* token) const {
    size_t length = std::strlen(token);
    // The length test keeps memcmp inside the decoded bytes, so a packet shorter than the token
    // does not match.
    return size_t(packetPlainLength(m_packet)) >= length && std::memcmp(packetPlain(m_packet), token, length) == 0;
}

bool ModemEngine::packetIs(const char* token) const {
    return size_t(packetPlainLength(m_packet)) == std::strlen(token) && packetStartsWith(token);
}

// A callback set through setLinkUp replaces the shared flag entirely; the two are not combined.
bool ModemEngine::linkUp() const { return m_linkUp ? m_linkUp() : App().ModemLinkUp == 1; }

int ModemEngine::inExchange() const { return isExchange(m_state) ? 1 : 0; }

void ModemEngine::setState(LinkState state) {
    // Entering an exchange restarts the wait. After ten idle minutes in Connected, the first
    // timeout check would otherwise end the new exchange at once. A move from one exchange state
    // to another does not restart it.
    if (isExchange(state) && !isExchange(m_state)) noteActivity();
    m_state = state;
}

void ModemEngine::noteActivity() { m_lastActivity = m_clock(); }

}  // namespace taskora
