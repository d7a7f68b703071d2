#include "output/link/comm_terminal.h"

#include <string>
#include <utility>

#include "core/error_log.h"
#include "core/message_catalogue.h"

namespace taskora {

CommTerminal::CommTerminal(ModemPort& port, TextSink& screen, RecordHandler onRecord)
    : m_port(port), m_screen(screen), m_onRecord(std::move(onRecord)) {}

void CommTerminal::receive(bool configured) {
    if (!configured) return;
    // Room beyond the piece, as the window always had, for a driver that hands over more.
    char scratch[513];
    int got;
    while ((got = m_port.read(scratch, kCommReadPiece)) > 0) {
        if (got > kCommReadPiece) got = kCommReadPiece;
        writeText(m_screen, m_pen, scratch, got);
        cutRecords(scratch, got);
    }
}

void CommTerminal::cutRecords(const char* bytes, int count) {
    if (!bytes) return;
    for (int i = 0; i < count && bytes[i] != 0; ++i) {
        const char c = bytes[i];
        if (c == '>') {
            if (m_dropping) {
                m_dropping = false;
                m_length = 0;
                m_recordText[0] = 0;
            } else {
                endRecord();
            }
            continue;
        }
        if (m_dropping) continue;
        if (m_length == kRecordTextSize - 1) {
            // Line noise or an instrument that never sends '>': what was gathered cannot be
            // a record, and taking more would run past the buffer.
            AppendToLog("Comm: a record of more than " + std::to_string(kRecordTextSize - 1) +
                        " characters without '>' was dropped\r\n");
            m_dropping = true;
            m_length = 0;
            m_recordText[0] = 0;
            continue;
        }
        m_recordText[m_length++] = c;
        m_recordText[m_length] = 0;
    }
}

void CommTerminal::endRecord() {
    m_recordText[m_length] = 0;
    // The handler may show or read anything; it gets its own copy to keep the buffer ours.
    const std::string record(m_recordText, size_t(m_length));
    m_length = 0;
    m_recordText[0] = 0;
    if (m_onRecord) m_onRecord(record.c_str());
}

void CommTerminal::type(unsigned char ch) {
    if (ch == 10) {
        m_port.write("\r\n", 2);
        writeText(m_screen, m_pen, "\r\n", 2);
        return;
    }
    const char byte = static_cast<char>(ch);
    m_port.write(&byte, 1);
    writeText(m_screen, m_pen, &byte, 1);
}

void CommTerminal::clear() {
    m_pen = {};
    m_screen.blank();
    m_screen.moveCaret(0, 0);
}

void CommTerminal::repainted() {
    m_pen = {};
    m_screen.moveCaret(0, 0);
}

void CommTerminal::showEvent(int error, int status, int inQueue, int outQueue) {
    const std::string line = FormatMessageText(kCommEventMessage, {error, status, inQueue, outQueue});
    if (!line.empty()) writeText(m_screen, m_pen, line.data(), int(line.size()));
}

}  // namespace taskora
