// The instrument terminal's logic from memory: records cut at '>' however the bytes arrive,
// an overlong record dropped without running past recordText, the port drained in pieces,
// typing sent and echoed, and the line-event text.
#include "output/link/comm_terminal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/message_catalogue.h"
#include "platform/serial_port.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

// A memory line that remembers how much each read asked for.
class CountingPort : public MemoryPort {
public:
    int read(char* buffer, int count) override {
        // Noted before the base call, so a read that returns nothing still counts: an empty list
        // means the port was not touched at all.
        asked.push_back(count);
        return MemoryPort::read(buffer, count);
    }
    std::vector<int> asked;
};

class CommTerminalTest : public test::ScratchDirTest {
protected:
    CountingPort m_port;
    TranscriptSink m_screen;
    std::vector<std::string> m_records;
    // Declared after the port, the screen and the record list because its constructor and callback
    // use them; members are built in this order and destroyed in reverse, so the terminal goes
    // first.
    CommTerminal m_terminal{m_port, m_screen, [this](const char* r) { m_records.push_back(r); }};
};

TEST_F(CommTerminalTest, RecordsAreCutAtTheirEndMarkWhateverThePieces) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> records;
        std::string waiting;  // recordText afterwards
    };
    // In the first case the three pieces join to 5=101, 37=12.5 and 38=3 with their line ends, and
    // the mark itself is left out. In the last one the explicit length 5 carries the zero and the
    // '>' behind it into the piece; the scan stops at the zero, so that mark is not seen and 5=1
    // waits to be joined by 4=2.
    const std::vector<Case> cases = {
        {"one record in several reads", {"5=10", "1\r\n37=12.5\r", "\n38=3>"}, {"5=101\r\n37=12.5\r\n38=3"}, ""},
        {"text after the mark starts the next", {"5=1>5=2\r\n4", "=3>5="}, {"5=1", "5=2\r\n4=3"}, "5="},
        {"an empty record", {">>"}, {"", ""}, ""},
        {"a zero byte ends the piece's scan", {std::string("5=1\0>", 5), "4=2>"}, {"5=14=2"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_records.clear();
        // A new terminal for each case, because text after the last mark, such as 5= in the second
        // case, would otherwise be put ahead of the next case's record.
        CommTerminal terminal(m_port, m_screen, [this](const char* r) { m_records.push_back(r); });
        for (const std::string& piece : c.pieces) terminal.cutRecords(piece.data(), int(piece.size()));
        EXPECT_EQ(m_records, c.records);
        EXPECT_EQ(terminal.recordText(), c.waiting);
    }
}

TEST_F(CommTerminalTest, AnOverlongRecordIsDroppedUpToItsMarkAndLoggedOnce) {
    const std::string fits(kRecordTextSize - 1, 'a');
    m_terminal.cutRecords(fits.data(), int(fits.size()));
    m_terminal.cutRecords(">", 1);
    ASSERT_EQ(m_records.size(), 1u) << "1,103 characters still make a record";
    EXPECT_EQ(m_records[0], fits);

    // Line noise: no zero and no mark, far more than recordText holds.
    std::mt19937 random(7);
    std::string noise;
    while (noise.size() < 5000) {
        // The values run from 1 to 255: a zero would end the scan of its piece and a '>' would end
        // the record, and either would spoil the overrun.
        char c = char(random() % 255 + 1);
        if (c != '>') noise += c;
    }
    for (size_t at = 0; at < noise.size(); at += 250)
        m_terminal.cutRecords(noise.data() + at, int(std::min<size_t>(250, noise.size() - at)));
    EXPECT_TRUE(m_terminal.droppingRecord());
    EXPECT_EQ(m_terminal.recordLength(), 0);
    // The first four bytes, 5=7>, still belong to the dropped record; its mark ends the dropping,
    // and the rest is cut as usual.
    m_terminal.cutRecords("5=7>5=8\r\n38=1>", 14);
    EXPECT_EQ(m_records, (std::vector<std::string>{fits, "5=8\r\n38=1"})) << "the rest of the noise is not a record";
    EXPECT_FALSE(m_terminal.droppingRecord());

    const std::string log = logText();
    const std::string line = "Comm: a record of more than 1103 characters without '>' was dropped";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "one line for the dropped record, not one a character";
}

TEST_F(CommTerminalTest, ReceivingDrainsThePortInPiecesOnlyWhileConfigured) {
    std::string stream;
    // The twenty records come to 282 bytes: nine of 13 and eleven of 15.
    for (int i = 1; i <= 20; ++i) stream += "5=" + std::to_string(i) + "\r\n38=" + std::to_string(i * 10) + "\r\n>";
    m_port.incoming = stream;
    m_terminal.receive(false);
    EXPECT_TRUE(m_port.asked.empty()) << "an unconfigured port is not read";
    EXPECT_TRUE(m_records.empty());

    m_terminal.receive(true);
    EXPECT_TRUE(m_port.incoming.empty());
    ASSERT_GE(m_port.asked.size(), 2u);
    for (int asked : m_port.asked) EXPECT_EQ(asked, kCommReadPiece);
    ASSERT_EQ(m_records.size(), 20u);
    EXPECT_EQ(m_records[19], "5=20\r\n38=200\r\n");
    // Everything read is shown: the records' lines, each '>' ahead of the next one.
    EXPECT_EQ(m_screen.lines().front(), "5=1");
    EXPECT_EQ(m_screen.lastLine(), ">");
    EXPECT_EQ(m_screen.hasLine(">5=20"), 1);
}

TEST_F(CommTerminalTest, TypingIsSentAndEchoedWithCtrlEnterAsALineEnd) {
    for (unsigned char c : {'G', 'O', '\n', 'x'}) m_terminal.type(c);
    EXPECT_EQ(m_port.written, "GO\r\nx");
    EXPECT_EQ(m_screen.lines(), (std::vector<std::string>{"GO", "x"}));
    // The line end took x back to 0 and y down by 16; the x typed after it moved the pen 8 to the
    // right.
    EXPECT_EQ(m_terminal.pen().x, 8);
    EXPECT_EQ(m_terminal.pen().y, 16);
    m_terminal.clear();
    EXPECT_EQ(m_terminal.pen().x, 0);
    EXPECT_EQ(m_terminal.pen().y, 0);
}

TEST_F(CommTerminalTest, ALineEventShowsItsCatalogueText) {
    // Written as the installation writes it: the line ends as a backslash and n.
    writeFile("error100.dat", "1043=\"\\nCN_EVENT %x %x %d %d\\n\"\r\n");
    SetCataloguePath(path("error100.dat"));
    // CE_FRAME is 8 and CE_OVERRUN 2, so together they print as a in the first %x; the last two
    // numbers are decimal.
    m_terminal.showEvent(CE_FRAME | CE_OVERRUN, CSTF_XOFFHOLD, 12, 0);
    SetCataloguePath("");
    EXPECT_EQ(m_screen.lines(), (std::vector<std::string>{"CN_EVENT a 8 12 0"}));
}

}  // namespace
}  // namespace taskora
