// The instrument terminal's logic, without its window: what arrives on the port is shown
// and cut into records that end with '>', each handed on as a zero-terminated text (the
// window gives it to the job-line reader); what the user types goes to the port and is
// echoed. The port, the screen and the record handler are given, so that every path is
// tested from memory; CommWindow replays it.
#pragma once

#include <functional>

#include "output/link/link_port.h"
#include "output/link/terminal_text.h"

namespace taskora {

// recordText's size, the terminating zero included: a record holds at most 1,103 characters.
inline constexpr int kRecordTextSize = 1104;
// The largest piece read from the port at a time.
inline constexpr int kCommReadPiece = 250;
// "\nCN_EVENT %x %x %d %d\n": the error bits, the status byte and the two queue counts.
inline constexpr int kCommEventMessage = 1043;

class CommTerminal {
public:
    using RecordHandler = std::function<void(const char* record)>;
    CommTerminal(ModemPort& port, TextSink& screen, RecordHandler onRecord);

    // CN_RECEIVE: while configured, reads the port in pieces of at most 250 bytes until it
    // has nothing more, showing each piece and cutting it into records.
    void receive(bool configured);
    // Appends a piece to recordText (up to a zero byte in it); each '>' ends a record, which
    // is handed on and recordText starts again empty. A record that outgrows recordText is
    // dropped with one line in the error log, and what follows is ignored up to the next '>'.
    void cutRecords(const char* bytes, int count);

    // A typed character: sent as one byte and echoed; 10 (Ctrl+Enter) is sent and echoed as
    // CR LF.
    void type(unsigned char ch);
    // Home, a click, command 101: the window is blanked, the pen put at 0, 0.
    void clear();
    // The window was repainted blank: the pen back at 0, 0.
    void repainted();
    // CN_EVENT: shows message 1043 with the line's error bits, status and queue counts.
    void showEvent(int error, int status, int inQueue, int outQueue);

    const TerminalPen& pen() const { return m_pen; }
    // The characters after the last '>', waiting for the rest of their record.
    const char* recordText() const { return m_recordText; }
    int recordLength() const { return m_length; }
    // An overlong record is being skipped up to its '>'.
    bool droppingRecord() const { return m_dropping; }

private:
    void endRecord();

    ModemPort& m_port;
    TextSink& m_screen;
    RecordHandler m_onRecord;
    TerminalPen m_pen;
    char m_recordText[kRecordTextSize] = {};
    int m_length = 0;
    bool m_dropping = false;
};

}  // namespace taskora
