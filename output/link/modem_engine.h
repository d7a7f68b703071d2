// The protocol engine of the modem link between two workstations: it answers calls, keeps
// the peer awake, sends and receives files and directory listings in framed packets, one
// packet in flight at a time, and pushes the message files waiting in "viesti".
//
// The modem window wraps it: it hands over what arrives on the port (onCommReceive), the
// user's commands and typing, and the timer's ticks; the engine writes to the ModemPort
// and shows what it does on the window's terminal text (a TextSink).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "output/link/link_port.h"
#include "output/link/terminal_text.h"

namespace taskora {

struct FileHandle;
struct PacketBuffer;

enum class LinkState : int {
    Passive = 2,            // "Vastaanota tiedosto": nothing is read
    Listening = 3,          // waiting for a ring, a wake-up packet or chat lines
    Connected = 4,          // the peer is there; commands are exchanged
    AwaitingDirectory = 5,  // asked for a remote listing, names arrive
    SendingDirectory = 6,   // names of a local directory go to the peer
    ReceivingFile = 7,      // data packets of a <PUTFILE> arrive
    SendingFile = 8,        // data packets go to the peer
};

// The menu commands of the modem window ("MODEMMENU").
enum ModemCommand : int {
    kModemClear = 101,          // "Puhdista näyttö"
    kModemPassive = 102,        // "Vastaanota tiedosto"
    kModemSendFile = 103,       // "Lähetä tiedosto"
    kModemEscape = 104,         // "Escape"
    kModemHello = 105,          // wake the peer, shown
    kModemHelloQuiet = 106,     // wake the peer, not shown
    kModemSendMessage = 107,    // "Lähetä viesti": a file from viesti
    kModemListRemote = 108,     // list the peer's \temp
    kModemSendFile2 = 109,      // as 103
    kModemNothing = 110,
};

// How the link was opened.
constexpr int kOpenedByRing = 1;
constexpr int kOpenedByWakeUp = 2;

constexpr int kModemChunkSize = 201;   // plain bytes of one data packet
constexpr int kModemReadPiece = 250;   // bytes taken from the port per read
constexpr int kRingsToAnswer = 5;
constexpr double kModemReplyTimeout = 60.0;  // seconds without a reply in states 5-8

// What identifies the content of a file on disk: a file replaced or changed since it was
// stamped has another stamp.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = -1;  // -1: no such file
    long long modified = 0;
    bool operator==(const FileStamp&) const = default;
};

class ModemEngine {
public:
    // Seconds on a steady clock; the default is the system's monotonic clock.
    using Clock = std::function<double()>;
    // Shows the file-open dialog with pattern ("*.*", "viesti\*.") and yields the chosen
    // file as a native path, empty when cancelled.
    using FileChooser = std::function<std::string(const char* pattern)>;

    // workDirectory (native) is the root the peer's paths are confined to and the home of
    // "viesti"; empty takes AppContext's WorkDir, else the process's directory.
    ModemEngine(ModemPort& port, TextSink& terminal, const std::string& workDirectory = {});
    ~ModemEngine();
    ModemEngine(const ModemEngine&) = delete;
    ModemEngine& operator=(const ModemEngine&) = delete;

    // 1 when the packet buffer could be made; an engine without one ignores its input.
    int valid() const { return m_packet ? 1 : 0; }

    // CN_RECEIVE: while ModemLinkUp is 1 and the state is not Passive, reads the port in
    // pieces until nothing waits and handles each.
    void onCommReceive();
    // One piece read from the port.
    void handlePiece(const char* bytes, int count);

    // A menu command (101-110).
    void command(int id);
    // Sends a chosen local file (native path) with <PUTFILE>; 1 when started. Refused (0)
    // inside an exchange: a reply still on its way would be taken for the peer's answer to
    // the new request, and a receiver would get one file's data in another (Escape first).
    int sendFile(const std::string& nativePath);
    // A typed character: in Listening it is sent and echoed (1); otherwise nothing is sent
    // and the window beeps (0).
    int onChar(unsigned char c);
    // A repaint: the window is blank, the pen back at 0, 0.
    void onPaint() { m_pen = {}; }

    // Timer entry points. A push (1 when started) waits, like sendFile, for an exchange to end.
    int wakePeer(bool show);
    int pushNextMessageFile();
    void timerCycle();
    // Gives up an exchange of states 5-8 that had no reply for kModemReplyTimeout seconds:
    // back to Listening, ModemSending cleared, a partial receive discarded with its lock, a
    // file being sent kept, ModemAwake cleared, and "<QUITQUITQUIT>" sent so that the peer
    // gives up as well. 1 when it did.
    int checkReplyTimeout();

    // Whether the engine's own port is configured: nothing is sent or read without it. By
    // default whether some serial window is (ModemLinkUp); the modem window asks its port.
    using LinkUp = std::function<bool()>;
    void setLinkUp(LinkUp linkUp) { m_linkUp = std::move(linkUp); }
    bool linkUp() const;

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    LinkState state() const { return m_state; }
    // 1 in states 5-8, where a reply is awaited: a file or a listing cannot start then.
    int inExchange() const;
    int ringCount() const { return m_rings; }
    int openedBy() const { return m_openedBy; }
    const std::string& workDirectory() const { return m_workDir; }
    TerminalPen& pen() { return m_pen; }
    // The local file being sent or received (native), empty when none.
    const std::string& transferPath() const { return m_fileName; }

private:
    // Receiving.
    void handleListeningPiece(const char* bytes, int count);
    void onRing();
    void onListeningPacket();
    void onBadFrame();
    void onPacket();
    void onConnectedPacket();
    void onAwaitingDirectoryPacket();
    void onSendingDirectoryPacket();
    void onReceivingFilePacket();
    void onSendingFilePacket();

    // Directory listings.
    void answerDirectory(const std::string& peerPath);
    void sendNextName(const char* token);

    // Files.
    void beginReceive(const std::string& peerName);
    int beginSend(const std::string& nativePath);
    void sendNextChunk();
    void finishSend(bool delivered);
    void giveUpSend();
    void discardReceive();
    void abandonTransfer();
    void leaveExchange();

    // Packets.
    int sendBytes(const char* bytes, int count);
    int sendToken(const std::string& token);
    void reply(const std::string& token);
    void show(const std::string& text);
    std::string packetText() const;
    bool packetIs(const char* token) const;
    bool packetStartsWith(const char* token) const;
    void setState(LinkState state);
    void noteActivity();

    ModemPort& m_port;
    TextSink& m_terminal;
    TerminalPen m_pen;
    std::string m_workDir;
    LinkState m_state = LinkState::Listening;
    int m_rings = 0;
    int m_openedBy = 0;
    int m_ringMatch = 0;
    PacketBuffer* m_packet = nullptr;
    FileHandle* m_file = nullptr;
    bool m_receiving = false;
    std::string m_fileName;
    std::string m_lockName;
    std::deque<std::string> m_names;
    char m_chunk[kModemChunkSize] = {};
    int m_chunkLength = 0;
    std::string m_carried;    // read from the file but held back for the next chunk
    std::string m_lastSent;   // the sender's last packet, repeated on <ERROR>
    std::string m_lastReply;  // the receiver's last reply, repeated on <ERROR>
    bool m_endSent = false;
    FileStamp m_sendStamp;    // the file being sent, as it was opened
    long long m_readBytes = 0;
    double m_lastActivity = 0;
    Clock m_clock;
    FileChooser m_chooser;
    LinkUp m_linkUp;
};

// Reads the port in pieces of 32 bytes until nothing is left, discarding everything.
void flushInput(ModemPort& port);

// Looks for "RING" in bytes, continuing from *matchPosition (0-3), which carries over to
// the next read. 1 as soon as it is found (the position is then 0), else 0.
int detectRing(const char* bytes, int count, int* matchPosition);

}  // namespace taskora
