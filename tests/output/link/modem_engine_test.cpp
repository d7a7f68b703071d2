// The protocol engine driven through an in-memory port: every state's answers, the file
// transfers on both sides, the refused paths, the timer and the reply timeout.
#include "output/link/modem_engine.h"

#include "core/app_context.h"
#include "core/error_log.h"
#include "output/link/link_port.h"
#include "output/link/packet_codec.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace taskora {
namespace {

namespace fs = std::filesystem;

// The packets in bytes written to the port, decoded.
std::vector<std::string> packetsIn(const std::string& bytes) {
    // Frames are taken as pairs of '@', and bytes between two pairs are passed over. The search
    // goes on behind the closing '@', which would otherwise be taken for the opening of the next
    // frame. A last frame without its closing '@' is left out, and one that does not decode fails
    // the test.
    std::vector<std::string> packets;
    size_t start = bytes.find('@');
    while (start != std::string::npos) {
        size_t end = bytes.find('@', start + 1);
        if (end == std::string::npos) break;
        std::string plain;
        EXPECT_EQ(decodeFrame(bytes.substr(start, end - start + 1), &plain), 1);
        packets.push_back(plain);
        start = bytes.find('@', end + 1);
    }
    return packets;
}

void spit(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    test::WriteBytes(path, content);
}

std::string patterned(size_t size) {
    // The second term breaks the repeat that i * 7 alone has after 256 bytes: byte 0 is 0 but byte
    // 256 is 1, so data moved or repeated by that stretch shows. The pattern holds zeros and '@'
    // too (byte 192 is 64), which the framing has to carry.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

using Lines = std::vector<std::string>;

class ModemEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppContext();
        // With this at 0 the commands, the timer and the reading of the port do nothing, so the
        // tests start with the link up.
        App().ModemLinkUp = 1;
        ASSERT_FALSE(m_workDir.path().empty());
        work = fs::canonical(m_workDir.path()).string();
        outside = fs::canonical(m_outsideDir.path()).string();
        UseErrorLog(m_logDir.path() + "/log.txt");
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        // Time is read from now, which tests move by adding to it. The clock belongs to this
        // engine object, so a test that makes a new one and relies on now has to set it again.
        engine->setClock([this] { return now; });
    }
    void TearDown() override {
        // The engine goes while its directories still exist. The scratch directories are declared
        // after it and would be destroyed first, but an engine that ends during a receive removes
        // its lock and temporary file.
        engine.reset();
        UseErrorLog("");
        ResetAppContext();
    }

    void feed(const std::string& plain) {
        // The packet is framed as a peer would send it and handed straight to the engine, past the
        // port's incoming queue.
        std::string frame = encodeBytes(plain);
        engine->handlePiece(frame.data(), int(frame.size()));
    }
    void feedRaw(const std::string& bytes) { engine->handlePiece(bytes.data(), int(bytes.size())); }
    static void feed2(ModemEngine& other, const std::string& plain) {
        std::string frame = encodeBytes(plain);
        other.handlePiece(frame.data(), int(frame.size()));
    }
    // The packets sent since the last look.
    Lines sent() {
        // Looking empties the buffer, so each check sees what came after the last one. Bytes
        // outside frames, such as the answer to a ring, are lost here and have to be read from
        // port.written.
        Lines packets = packetsIn(port.written);
        port.written.clear();
        return packets;
    }
    Lines shown() {
        Lines lines = terminal.lines();
        terminal.clear();
        return lines;
    }
    // Brings the engine to Connected as the called side and throws away its greeting and reply.
    // App().ModemAwake is left as it was; <I AM WAKE> from the peer sets it.
    void connect() {
        feed("<WAKE UP>");
        ASSERT_EQ(engine->state(), LinkState::Connected);
        sent();
        shown();
    }
    std::string log() const { return test::ReadBytes(m_logDir.path() + "/log.txt"); }
    std::string at(const std::string& relative) const { return work + "/" + relative; }

    MemoryPort port;
    TranscriptSink terminal;
    std::unique_ptr<ModemEngine> engine;
    std::string work, outside;
    double now = 1000;

private:
    test::ScratchDir m_workDir{"modem-work", false};
    test::ScratchDir m_outsideDir{"modem-outside", false};
    test::ScratchDir m_logDir{"modem-log", false};
};

TEST_F(ModemEngineTest, ListeningAnswersWakeUpAndShowsChatLines) {
    struct Case {
        std::string frame;
        Lines shown;
        Lines replies;
        LinkState state;
    };
    // Of these frames only the wake-up is answered: one that does not decode is shown and gets no
    // <ERROR> while listening, and bytes outside a frame are passed over. The wake-up case has to
    // stay last, because openedBy() is asked of the engine it leaves behind.
    const std::vector<Case> cases = {
        {encodeBytes("hello there"), {"KESKUSTELU hello there"}, {}, LinkState::Listening},
        {"@MK!X@\n", {"uncode failed", "UNCODE a`#"}, {}, LinkState::Listening},
        {"noise" + encodeBytes("a") + "more", {"KESKUSTELU a"}, {}, LinkState::Listening},
        {encodeBytes("x") + encodeBytes("y"), {"KESKUSTELU x", "KESKUSTELU y"}, {}, LinkState::Listening},
        {encodeBytes("<WAKE UP>"), {"Tervetuloa"}, {"<I AM WAKE>"}, LinkState::Connected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        sent();
        shown();
        feedRaw(c.frame);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(sent(), c.replies);
        EXPECT_EQ(engine->state(), c.state);
    }
    EXPECT_EQ(engine->openedBy(), kOpenedByWakeUp);
}

TEST_F(ModemEngineTest, AFrameSplitAcrossReadsIsCollectedWhole) {
    std::string frame = encodeBytes("<WAKE UP>");
    // Stops with two bytes still to come, so the first piece is an unfinished frame at every cut
    // and the engine must still be listening.
    for (size_t cut = 1; cut + 1 < frame.size(); ++cut) {
        SCOPED_TRACE(cut);
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        sent();
        feedRaw(frame.substr(0, cut));
        EXPECT_EQ(engine->state(), LinkState::Listening);
        feedRaw(frame.substr(cut));
        EXPECT_EQ(engine->state(), LinkState::Connected);
        EXPECT_EQ(sent(), Lines{"<I AM WAKE>"});
    }
}

TEST_F(ModemEngineTest, OnlyTheFifthRingIsAnsweredEvenWhenSplitAcrossReads) {
    for (int ring = 1; ring <= 4; ++ring) {
        feedRaw("\r\nRI");
        feedRaw("NG\r\n");
        EXPECT_EQ(engine->ringCount(), ring);
        EXPECT_EQ(port.written, "");
        EXPECT_EQ(engine->state(), LinkState::Listening);
    }
    // The second R starts the word anew: RI, then R again, I, N, and the G of the next read
    // completes the fifth ring.
    feedRaw("RIRIN");
    feedRaw("G");
    EXPECT_EQ(port.written, "ata\r\n");  // unframed, for the modem itself
    EXPECT_EQ(shown(), Lines{"Tervetuloa"});
    EXPECT_EQ(engine->state(), LinkState::Connected);
    EXPECT_EQ(engine->ringCount(), 0);
    EXPECT_EQ(engine->openedBy(), kOpenedByRing);

    int position = 0;
    EXPECT_EQ(detectRing("xxRINGxx", 8, &position), 1);
    EXPECT_EQ(detectRing("RRIN", 4, &position), 0);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(detectRing("G", 1, &position), 1);
    EXPECT_EQ(detectRing("RINGRING", 4, &position), 1);
    EXPECT_EQ(detectRing("G", 1, &position), 0);  // a found RING does not count twice
}

TEST_F(ModemEngineTest, ConnectedAnswersEachCommand) {
    struct Case {
        std::string packet;
        Lines shown;
        Lines replies;
        LinkState state;
        int awake;
    };
    // Tokens that have no meaning in this state and unknown text are shown but get no reply. A
    // directory that does not exist is answered with the end of a listing, not with an error. The
    // awake column is 1 for <I AM WAKE> alone.
    const std::vector<Case> cases = {
        {"<WAKE UP>", {"<WAKE UP>"}, {"<I AM WAKE>"}, LinkState::Connected, 0},
        {"<I AM WAKE>", {"<I AM WAKE>"}, {}, LinkState::Connected, 1},
        {"<OK>", {"<OK>"}, {}, LinkState::Connected, 0},
        {"<ERROR>", {"<ERROR>"}, {}, LinkState::Connected, 0},
        // What a completed push leaves the sender with in the original exchange.
        {"<END OF FILE>", {"Unknown command <END OF FILE>"}, {}, LinkState::Connected, 0},
        {"dir", {"Unknown command dir"}, {}, LinkState::Connected, 0},
        {"<DIRECTORY>\\nothere", {}, {"<END OF DIR>"}, LinkState::Connected, 0},
        {"<QUITQUITQUIT>", {}, {}, LinkState::Listening, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packet);
        // The flag lives in App() and outlasts the engine, so the case before would leave its
        // value here.
        App().ModemAwake = 0;
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        connect();
        feed(c.packet);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(sent(), c.replies);
        EXPECT_EQ(engine->state(), c.state);
        EXPECT_EQ(App().ModemAwake, c.awake);
    }
}

TEST_F(ModemEngineTest, ABadFrameInAnExchangeIsAnsweredWithError) {
    spit(at("viesti/out"), "data");
    // The listing needs an entry: with nothing to list the engine answers <END OF DIR> and stays
    // connected, and SendingDirectory would not be reached.
    spit(at("temp/a"), "1");
    struct Case {
        const char* name;
        std::function<void()> reach;
        LinkState state;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"connected", [] {}, LinkState::Connected, "<ERROR>"},
        {"awaiting directory", [this] { engine->command(kModemListRemote); }, LinkState::AwaitingDirectory,
         "<ERROR>a`#"},
        {"sending directory", [this] { feed("<DIRECTORY>\\temp"); }, LinkState::SendingDirectory, "<ERROR>"},
        {"receiving file", [this] { feed("<PUTFILE>in"); }, LinkState::ReceivingFile,
         "<ERROR>a`#"},
        {"sending file", [this] { engine->sendFile(at("viesti/out")); }, LinkState::SendingFile, "<ERROR>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        connect();
        c.reach();
        ASSERT_EQ(engine->state(), c.state);
        sent();
        shown();
        // Bytes still waiting behind a damaged frame may be the rest of it, so the engine has to
        // throw them away when it asks for the packet again with <ERROR>.
        port.incoming = "left over on the line";
        feedRaw("@MK!X@\n");
        EXPECT_EQ(shown(), Lines{c.shown});
        EXPECT_EQ(sent(), Lines{"<ERROR>"});
        EXPECT_EQ(port.incoming, "");  // the receive queue was flushed
        // The state is kept, so the peer can send the packet again and the exchange goes on from
        // where it was.
        EXPECT_EQ(engine->state(), c.state);
        // A frame that never ends overruns nothing: it is dropped and answered the same way.
        feedRaw("@" + std::string(9000, 'A'));
        EXPECT_EQ(sent(), Lines{"<ERROR>"});
        EXPECT_EQ(engine->state(), c.state);
        shown();
    }
}

TEST_F(ModemEngineTest, AnOverlongFrameWhileListeningIsDroppedSilently) {
    feedRaw("@" + std::string(20000, 'A') + "@\n");
    EXPECT_EQ(sent(), Lines{});
    // The closing '@' of the dropped frame must not count as the opening of a new one: the first
    // '@' of the wake-up would then close it and the wake-up be lost.
    feedRaw(encodeBytes("<WAKE UP>"));
    EXPECT_EQ(sent(), Lines{"<I AM WAKE>"});
}

TEST_F(ModemEngineTest, AReceivedFileIsPutInPlaceOnlyAtItsEnd) {
    spit(at("viesti/msg.txt"), "old contents");
    connect();
    feed("<PUTFILE>VIESTI\\msg.txt");  // an existing directory matches without regard to case
    EXPECT_EQ(shown(), Lines{"VIESTI\\msg.txt"});
    EXPECT_EQ(sent(), Lines{"<OK>"});
    ASSERT_EQ(engine->state(), LinkState::ReceivingFile);
    // The lock stands beside the file from the request on and holds the name as the peer wrote it.
    EXPECT_EQ(test::ReadBytes(at("viesti/msg.txt.lck")), "VIESTI\\msg.txt");

    // The first chunk is 201 bytes, as many as the sender puts in one. The second begins like the
    // end token but has more behind it, so it is data; a packet has to be the token and nothing
    // else to end the file. The zeros at the end show that length, not a zero byte, bounds a
    // chunk.
    std::string content = patterned(201) + "<END OF FILE> is data here" + std::string(3, '\0');
    feed(content.substr(0, 201));
    feed(content.substr(201));
    EXPECT_EQ(sent(), (Lines{"<OK>", "<OK>"}));
    // The sender did not get our last <OK>: it is repeated, nothing is written.
    feed("<ERROR>");
    EXPECT_EQ(sent(), Lines{"<OK>"});
    // A stray pair of '@' from the line is no chunk.
    feedRaw("@@\n");
    EXPECT_EQ(sent(), Lines{"<ERROR>"});
    EXPECT_EQ(test::ReadBytes(at("viesti/msg.txt")), "old contents");

    // The same token as reply says that the copy is in place; until here the chunks had gone into
    // a temporary file and the old contents could still be read.
    feed("<END OF FILE>");
    EXPECT_EQ(sent(), Lines{"<END OF FILE>"});
    EXPECT_EQ(engine->state(), LinkState::Connected);
    EXPECT_EQ(test::ReadBytes(at("viesti/msg.txt")), content);
    EXPECT_FALSE(fs::exists(at("viesti/msg.txt.lck")));
    EXPECT_FALSE(fs::exists(at("viesti/msg.ERR")));
}

TEST_F(ModemEngineTest, AReceiveCutShortLeavesTheOldFileAndNoLock) {
    struct Case {
        const char* name;
        std::function<void()> cut;
        LinkState state;
    };
    // Cuts from both sides. In the last three the peer's request is taken as the start of
    // something new, so the receive is given up and the state is that of the new request.
    const std::vector<Case> cases = {
        {"peer quits", [this] { feed("<QUITQUITQUIT>"); }, LinkState::Listening},
        {"Escape", [this] { engine->command(kModemEscape); }, LinkState::Listening},
        {"Vastaanota tiedosto", [this] { engine->command(kModemPassive); }, LinkState::Passive},
        {"Hello", [this] { engine->command(kModemHello); }, LinkState::Connected},
        {"window closed", [this] { engine = std::make_unique<ModemEngine>(port, terminal, work); },
         LinkState::Listening},
        // The sender left without our hearing of it: its next request is no content.
        {"peer wakes us again", [this] { feed("<WAKE UP>"); }, LinkState::Connected},
        {"peer lists a directory", [this] { feed("<DIRECTORY>\\viesti"); }, LinkState::SendingDirectory},
        {"peer sends another file", [this] { feed("<PUTFILE>viesti\\other"); }, LinkState::ReceivingFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spit(at("viesti/msg"), "old contents");
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        connect();
        feed("<PUTFILE>viesti\\msg");
        feed("partial");
        // Both must exist before the cut, or their absence afterwards would prove nothing.
        ASSERT_TRUE(fs::exists(at("viesti/msg.ERR")));
        ASSERT_TRUE(fs::exists(at("viesti/msg.lck")));
        c.cut();
        EXPECT_EQ(engine->state(), c.state);
        EXPECT_EQ(test::ReadBytes(at("viesti/msg")), "old contents");
        EXPECT_FALSE(fs::exists(at("viesti/msg.ERR")));
        EXPECT_FALSE(fs::exists(at("viesti/msg.lck")));
    }
}

TEST_F(ModemEngineTest, PathsThatLeaveTheWorkingDirectoryAreRefused) {
    fs::create_directories(at("viesti"));
    // A file outside the working directory whose contents are checked at the end, together with
    // the number of entries beside it, so a stray lock or temporary would show as well.
    spit(outside + "/environ", "precious");
    fs::create_symlink(outside, at("viesti/link"));
    fs::create_symlink(outside + "/environ", at("viesti/environ"));
    spit(at("viesti/taken"), "mine");
    spit(at("viesti/taken.lck"), "someone");
    // The way out of the working directory to that file, rewritten with backslashes because that
    // is how the peer's names are divided.
    std::string relativeOut = fs::relative(outside + "/environ", work).string();
    std::replace(relativeOut.begin(), relativeOut.end(), '/', '\\');
    const std::string cases[] = {
        "..\\..\\environ",
        "viesti\\..\\..\\environ",
        relativeOut,
        outside + "/environ",         // an absolute native path
        "viesti\\link\\environ",       // a directory link pointing outside
        "viesti\\environ",             // a file link pointing outside
        "nodir\\file",                 // the directory must exist
        "viesti",                      // a directory is no file
        "",
        "viesti\\" + std::string(73, 'n'),  // 80 characters: longer than the name buffer
        "viesti\\taken",               // locked by someone else
    };
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        connect();
        feed("<PUTFILE>" + name);
        // A refusal uses the end token, which tells the sender to stop at once. The engine stays
        // connected and has nothing open, so the sender's own end token then gets no answer.
        EXPECT_EQ(sent(), Lines{"<END OF FILE>"});
        EXPECT_EQ(engine->state(), LinkState::Connected);
        feed("<END OF FILE>");  // nothing is being received
        EXPECT_EQ(sent(), Lines{});
    }
    EXPECT_EQ(test::ReadBytes(outside + "/environ"), "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    // A lock found in place belongs to someone else and must survive the refusal.
    EXPECT_EQ(test::ReadBytes(at("viesti/taken.lck")), "someone");
    EXPECT_NE(log().find("refused <PUTFILE> ..\\..\\environ"), std::string::npos);

    // The longest name that fits is taken, and a leading backslash or drive means the
    // working directory.
    for (const std::string& name : {"viesti\\" + std::string(72, 'n'), std::string("\\viesti\\a"),
                                    std::string("C:\\viesti\\b"), std::string("viesti\\.\\c")}) {
        SCOPED_TRACE(name);
        feed("<PUTFILE>" + name);
        EXPECT_EQ(sent(), Lines{"<OK>"});
        feed("x");
        feed("<END OF FILE>");
        EXPECT_EQ(sent(), (Lines{"<OK>", "<END OF FILE>"}));
    }
    EXPECT_TRUE(fs::exists(at("viesti/" + std::string(72, 'n'))));
    EXPECT_EQ(test::ReadBytes(at("viesti/a")), "x");
    EXPECT_EQ(test::ReadBytes(at("viesti/b")), "x");
    EXPECT_EQ(test::ReadBytes(at("viesti/c")), "x");
}

TEST_F(ModemEngineTest, TheSenderResendsOnErrorAndDeletesOnlyWhenTheReceiverConfirms) {
    std::string content = patterned(450);
    spit(at("viesti/out"), content);
    connect();
    App().ModemSending = 1;
    // 450 bytes go out as 201, 201 and 48. Each <OK> brings the next packet and <ERROR> the last
    // one again, starting with the request itself.
    ASSERT_EQ(engine->sendFile(at("viesti/out")), 1);
    EXPECT_EQ(sent(), Lines{"<PUTFILE>viesti\\out"});
    feed("<ERROR>");  // the request did not arrive whole
    EXPECT_EQ(sent(), Lines{"<PUTFILE>viesti\\out"});
    feed("<OK>");
    EXPECT_EQ(sent(), Lines{content.substr(0, 201)});
    feed("<ERROR>");
    EXPECT_EQ(sent(), Lines{content.substr(0, 201)});
    feed("<OK>");
    feed("<OK>");
    EXPECT_EQ(sent(), (Lines{content.substr(201, 201), content.substr(402)}));
    feed("<OK>");
    EXPECT_EQ(sent(), Lines{"<END OF FILE>"});
    // Still ours until the receiver has put its copy in place.
    EXPECT_TRUE(fs::exists(at("viesti/out")));
    EXPECT_EQ(engine->state(), LinkState::SendingFile);
    EXPECT_EQ(App().ModemSending, 1);
    shown();
    // The file is deleted on this confirmation and not on the last <OK>, so nothing is lost when
    // the receiver fails to put its copy in place.
    feed("<END OF FILE>");
    EXPECT_EQ(shown(), Lines{"<END OF FILE>"});
    EXPECT_EQ(sent(), Lines{});
    EXPECT_FALSE(fs::exists(at("viesti/out")));
    EXPECT_EQ(engine->state(), LinkState::Connected);
    EXPECT_EQ(App().ModemSending, 0);
}

TEST_F(ModemEngineTest, FileContentThatReadsAsATokenArrivesAsData) {
    struct Case {
        std::string content;
        Lines chunks;
    };
    // A chunk equal to a whole token would be obeyed instead of stored, so it is sent without its
    // last character, which follows in a packet of its own. <PUTFILE> and <DIRECTORY> are known by
    // how a packet starts, so there the chunk is cut right after the '<'. In the last case 201 z
    // are followed by '<', then by DIRECTORY> with 191 d (201 bytes), and then by the remaining
    // 109 d.
    const std::vector<Case> cases = {
        {"<END OF FILE>", {"<END OF FILE", ">"}},
        {"<QUITQUITQUIT>", {"<QUITQUITQUIT", ">"}},
        {std::string(201, 'z') + "<ERROR>", {std::string(201, 'z'), "<ERROR", ">"}},
        {"<OK>", {"<OK>"}},  // no receiver takes <OK> for a token
        {"<WAKE UP>", {"<WAKE UP", ">"}},
        {"<WAKE UP>!", {"<WAKE UP>!"}},
        {"<PUTFILE>viesti\\x", {"<", "PUTFILE>viesti\\x"}},
        {std::string(201, 'z') + "<DIRECTORY>" + std::string(300, 'd'),
         {std::string(201, 'z'), "<", "DIRECTORY>" + std::string(191, 'd'), std::string(109, 'd')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        spit(at("viesti/out"), c.content);
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        connect();
        ASSERT_EQ(engine->sendFile(at("viesti/out")), 1);
        sent();
        Lines chunks;
        // Each <OK> must bring exactly one packet. The end token can serve as the way out because
        // a chunk with that text would have been split.
        for (;;) {
            feed("<OK>");
            Lines packets = sent();
            ASSERT_EQ(packets.size(), 1u);
            if (packets[0] == "<END OF FILE>") break;
            chunks.push_back(packets[0]);
        }
        EXPECT_EQ(chunks, c.chunks);
        // The receiving side writes each of them as data.
        ModemEngine receiver(port, terminal, work);
        fs::create_directories(at("in"));
        for (const std::string& packet : Lines{"<WAKE UP>", "<PUTFILE>in\\copy"}) feed2(receiver, packet);
        for (const std::string& chunk : chunks) feed2(receiver, chunk);
        feed2(receiver, "<END OF FILE>");
        EXPECT_EQ(test::ReadBytes(at("in/copy")), c.content);
        sent();
    }
}

TEST_F(ModemEngineTest, TheSenderKeepsItsFileUnlessTheTransferCompleted) {
    struct Case {
        const char* name;
        int oks;             // <OK>s before the ending (3 reach the end of a 300-byte file)
        const char* ending;
        LinkState state;
    };
    // For 300 bytes the first <OK> brings 201, the second 99 and the third the end token. The
    // peer's end token counts as confirmation only after ours has gone out; earlier it is a
    // refusal.
    const Case cases[] = {
        {"refused by the receiver", 0, "<END OF FILE>", LinkState::Connected},
        {"receiver ended early", 1, "<END OF FILE>", LinkState::Connected},
        {"receiver could not put it in place", 3, "<ERROR>", LinkState::Connected},
        {"peer quit", 2, "<QUITQUITQUIT>", LinkState::Listening},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spit(at("viesti/out"), patterned(300));
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        connect();
        App().ModemSending = 1;
        ASSERT_EQ(engine->sendFile(at("viesti/out")), 1);
        for (int i = 0; i < c.oks; ++i) feed("<OK>");
        feed(c.ending);
        EXPECT_EQ(engine->state(), c.state);
        EXPECT_EQ(App().ModemSending, 0);
        EXPECT_EQ(test::ReadBytes(at("viesti/out")), patterned(300));
    }
}

// Two stations on one line held in memory. Whatever cuts a push short, no half receive is
// put in place or takes another file's data, and the timer delivers every file whole in
// the end.
TEST_F(ModemEngineTest, APushCutShortNeverMixesFilesAndDeliversThemInTheEnd) {
    const std::string end = encodeBytes("<END OF FILE>");
    struct Case {
        const char* name;
        std::function<void()> cut;  // while a chunk is on its way
        bool spoilEnd;              // the sender's "<END OF FILE>" reaches the peer spoiled
    };
    const std::vector<Case> cases = {
        {"end of file spoiled", nullptr, true},
        {"Hello", [this] { engine->command(kModemHello); }, false},
        {"Escape", [this] { engine->command(kModemEscape); }, false},
        {"another file chosen", [this] { EXPECT_EQ(engine->sendFile(at("viesti/two")), 0); }, false},
        {"remote listing asked", [this] { engine->command(kModemListRemote); }, false},
        {"line silent", [this] { port.written.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir peerDir("modem-peer", false);
        std::string peerWork = fs::canonical(peerDir.path()).string();
        fs::create_directories(peerWork + "/viesti");
        const Lines names = {"one", "two"};
        // The files are 450 and 600 bytes long, and the shorter equals the start of the longer, so
        // a mixture shows as a wrong length or a break in the pattern.
        for (size_t i = 0; i < names.size(); ++i) spit(at("viesti/" + names[i]), patterned(450 + 150 * i));
        App().ModemAwake = 0;
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        engine->setClock([this] { return now; });
        MemoryPort peerPort;
        TranscriptSink peerTerminal;
        // Both engines use the same App(), so the link flags are common to the two stations. The
        // peer gets no test clock and its timer is not run: the recovery has to come from the
        // sending side.
        ModemEngine peer(peerPort, peerTerminal, peerWork);
        bool spoil = c.spoilEnd;
        auto exchange = [&](int rounds) {
            for (int i = 0; i < rounds && !(port.written.empty() && peerPort.written.empty()); ++i) {
                std::string out;
                // Swapped out before the other side reads, so what a station writes in answer
                // stays in its buffer for its next turn.
                out.swap(port.written);
                size_t at = out.find(end);
                if (spoil && at != std::string::npos) {
                    // One byte inside the frame is changed, and only once; a repeated end token
                    // passes undamaged.
                    out[at + 3] = '!';
                    spoil = false;
                }
                peerPort.incoming += out;
                peer.onCommReceive();
                out.clear();
                out.swap(peerPort.written);
                port.incoming += out;
                engine->onCommReceive();
            }
        };
        // Whatever the peer has put in place is one of the files, whole.
        auto nothingMixed = [&] {
            for (size_t i = 0; i < names.size(); ++i) {
                std::string placed = peerWork + "/viesti/" + names[i];
                if (fs::exists(placed)) {
                    EXPECT_EQ(test::ReadBytes(placed), patterned(450 + 150 * i)) << names[i];
                }
            }
        };
        engine->timerCycle();
        exchange(10);
        ASSERT_EQ(App().ModemAwake, 1);
        engine->timerCycle();
        ASSERT_EQ(engine->state(), LinkState::SendingFile);
        // Round one carries the request and its <OK> and leaves the first chunk written; round two
        // delivers that and leaves the second chunk on the line. This is where the cut strikes.
        exchange(2);
        if (c.cut) c.cut();
        exchange(1000);
        nothingMixed();
        // 61 is past the 60 after which a silent exchange is given up, so a tick can end a stuck
        // one and a later tick start the push anew. Delivered files are deleted by the sender,
        // which empties the directory and ends the loop.
        for (int tick = 0; tick < 20 && !fs::is_empty(at("viesti")); ++tick) {
            now += 61;
            engine->timerCycle();
            exchange(1000);
            nothingMixed();
        }
        EXPECT_TRUE(fs::is_empty(at("viesti")));
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(test::ReadBytes(peerWork + "/viesti/" + names[i]), patterned(450 + 150 * i)) << names[i];
        // No lock or temporary is left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(peerWork + "/viesti"), fs::directory_iterator()), 2);
        port.incoming.clear();
        port.written.clear();
    }
}

// The sender deletes only the file it has sent whole: not one it could not read to the
// end, nor one rewritten while its old content was on the way.
TEST_F(ModemEngineTest, TheSenderKeepsAFileItDidNotSendAsItIsNow) {
    const std::string oldContent = patterned(5000), newContent = "rewritten meanwhile";
    struct Case {
        const char* name;
        std::function<void()> change;  // after the first chunk
        std::string kept;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"cut short while read", [&] { fs::resize_file(at("viesti/out"), 1500); }, oldContent.substr(0, 1500),
         "could not read all"},
        {"replaced", [&] {
             // Written beside the old file and renamed over it, so the name now belongs to a new
             // file rather than to the old one with other bytes.
             spit(at("viesti/out.new"), newContent);
             fs::rename(at("viesti/out.new"), at("viesti/out"));
         },
         newContent, "changed while it was sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spit(at("viesti/out"), oldContent);
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        connect();
        App().ModemSending = 1;
        ASSERT_EQ(engine->sendFile(at("viesti/out")), 1);
        feed("<OK>");
        c.change();
        std::string last;
        // 5000 bytes make 25 chunks, so 40 rounds are enough, and a sender that did not finish
        // would still end the loop.
        for (int i = 0; i < 40 && engine->state() == LinkState::SendingFile; ++i) {
            feed("<OK>");
            Lines packets = sent();
            last = packets.empty() ? "" : packets.back();
            if (last == "<END OF FILE>") feed("<END OF FILE>");
        }
        // A copy that falls short is not put in place: the receiver is told to drop it.
        EXPECT_EQ(last, c.kept.size() == 1500 ? "<QUITQUITQUIT>" : "<END OF FILE>");
        EXPECT_EQ(engine->state(), LinkState::Connected);
        EXPECT_EQ(App().ModemSending, 0);
        EXPECT_EQ(test::ReadBytes(at("viesti/out")), c.kept);
        EXPECT_NE(log().find(c.logged), std::string::npos);
    }
}

TEST_F(ModemEngineTest, NoFileOrListingStartsInsideAnExchange) {
    spit(at("viesti/out"), patterned(450));
    spit(at("viesti/other"), "x");
    struct Case {
        const char* name;
        std::function<void()> reach;
        LinkState state;
    };
    const std::vector<Case> cases = {
        {"sending", [this] { engine->sendFile(at("viesti/out")); }, LinkState::SendingFile},
        {"receiving", [this] { feed("<PUTFILE>viesti\\in"); }, LinkState::ReceivingFile},
        {"awaiting a listing", [this] { engine->command(kModemListRemote); }, LinkState::AwaitingDirectory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        // The chooser offers a file that exists, so it is the running exchange and not a missing
        // file that stops the send commands.
        engine->setFileChooser([this](const char*) { return at("viesti/other"); });
        connect();
        c.reach();
        ASSERT_EQ(engine->state(), c.state);
        EXPECT_EQ(engine->inExchange(), 1);
        sent();
        EXPECT_EQ(engine->sendFile(at("viesti/other")), 0);
        EXPECT_EQ(engine->pushNextMessageFile(), 0);
        for (int id : {kModemSendFile, kModemSendMessage, kModemSendFile2, kModemListRemote}) engine->command(id);
        EXPECT_EQ(sent(), Lines{});
        EXPECT_EQ(engine->state(), c.state);
        // Leaving it for "Vastaanota tiedosto" tells the peer.
        engine->command(kModemPassive);
        EXPECT_EQ(sent(), Lines{"<QUITQUITQUIT>"});
        EXPECT_EQ(engine->inExchange(), 0);
    }
    EXPECT_EQ(test::ReadBytes(at("viesti/out")), patterned(450));
    EXPECT_FALSE(fs::exists(at("viesti/in")));
    EXPECT_FALSE(fs::exists(at("viesti/in.lck")));
}

TEST_F(ModemEngineTest, DirectoryListingsBothWays) {
    spit(at("temp/one"), "1");
    spit(at("temp/two"), "2");
    fs::create_directories(at("temp/sub"));
    connect();
    feed("<DIRECTORY>\\temp");
    EXPECT_EQ(engine->state(), LinkState::SendingDirectory);
    Lines first = sent();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(shown(), first);
    feed("<ERROR>");
    EXPECT_EQ(sent(), first);  // the name is sent again
    feed("<OK>");
    Lines second = sent();
    ASSERT_EQ(second.size(), 1u);
    // Directory order is not fixed, so the two names are compared as a set. The subdirectory sub
    // must not appear among them.
    EXPECT_EQ((std::set<std::string>{first[0], second[0]}), (std::set<std::string>{"\\temp\\one", "\\temp\\two"}));
    // Each reply is shown by itself and then again behind the name that goes out in answer to it.
    EXPECT_EQ(shown(), (Lines{"<ERROR>", first[0] + "<ERROR>", "<OK>", second[0] + "<OK>"}));
    feed("<OK>");
    EXPECT_EQ(sent(), Lines{"<END OF DIR>"});
    EXPECT_EQ(engine->state(), LinkState::Connected);

    // The last name is a file and the others lead outside; to the asking side a refusal looks like
    // the end of a listing without names.
    for (const char* refused : {"<DIRECTORY>..", "<DIRECTORY>\\..\\..", "<DIRECTORY>/etc", "<DIRECTORY>temp\\one"}) {
        SCOPED_TRACE(refused);
        feed(refused);
        EXPECT_EQ(sent(), Lines{"<END OF DIR>"});
        EXPECT_EQ(engine->state(), LinkState::Connected);
    }

    // The asking side.
    shown();
    engine->command(kModemListRemote);
    EXPECT_EQ(sent(), Lines{"<DIRECTORY>\\temp"});
    EXPECT_EQ(engine->state(), LinkState::AwaitingDirectory);
    feed("\\temp\\x");
    feed("\\temp\\y");
    feed("<END OF DIR>");
    // The end token is acknowledged like the names, which the listing side sends one at a time,
    // each after an <OK>.
    EXPECT_EQ(sent(), (Lines{"<OK>", "<OK>", "<OK>"}));
    EXPECT_EQ(shown(), (Lines{"file  \\temp\\x", "file  \\temp\\y", "<END OF DIR>"}));
    EXPECT_EQ(engine->state(), LinkState::Connected);
}

TEST_F(ModemEngineTest, TheTimerWakesThePeerAndPushesTheFirstUnlockedMessage) {
    spit(at("viesti/locked"), "wait");
    spit(at("viesti/locked.lck"), "lukko");
    spit(at("viesti/ready"), "go");
    // The engine goes to Connected on its own wake-up, but a file is pushed only at a cycle that
    // finds ModemAwake set.
    engine->timerCycle();  // not awake yet: wake it
    EXPECT_EQ(sent(), Lines{"<WAKE UP>"});
    EXPECT_EQ(shown(), Lines{"<WAKE UP>"});
    EXPECT_EQ(engine->state(), LinkState::Connected);
    feed("<I AM WAKE>");
    EXPECT_EQ(App().ModemAwake, 1);
    engine->timerCycle();
    EXPECT_EQ(sent(), Lines{"<PUTFILE>viesti\\ready"});
    EXPECT_EQ(App().ModemSending, 1);
    EXPECT_EQ(engine->state(), LinkState::SendingFile);
    engine->timerCycle();  // a push in progress is left alone
    EXPECT_EQ(sent(), Lines{});
    // The first <OK> brings the two bytes of the file and the second the end token; the
    // confirmation then deletes it.
    feed("<OK>");
    feed("<OK>");
    feed("<END OF FILE>");
    EXPECT_FALSE(fs::exists(at("viesti/ready")));
    EXPECT_EQ(App().ModemSending, 0);
    sent();
    engine->timerCycle();  // only the locked one is left: back to waking
    EXPECT_EQ(sent(), Lines{"<WAKE UP>"});
    // Cleared so that the peer has to answer again before the next push.
    EXPECT_EQ(App().ModemAwake, 0);
    EXPECT_TRUE(fs::exists(at("viesti/locked")));
}

TEST_F(ModemEngineTest, AMessageFileWhoseNameDoesNotFitIsSkippedAndLogged) {
    std::string longName(80, 'l');  // "viesti\" and 80 characters: far past the buffer
    spit(at("viesti/" + longName), "too long");
    connect();
    EXPECT_EQ(engine->pushNextMessageFile(), 0);
    EXPECT_EQ(sent(), Lines{});
    EXPECT_NE(log().find("skipped"), std::string::npos);
    EXPECT_NE(log().find(longName), std::string::npos);
    // Beside a file that fits, whichever the listing gives first, the one that fits is sent.
    spit(at("viesti/short."), "fits");  // sent without its trailing point
    EXPECT_EQ(engine->pushNextMessageFile(), 1);
    EXPECT_EQ(sent(), Lines{"<PUTFILE>viesti\\short"});
    // Escape drops the push without deleting the file, hence the removal by hand, and ends in
    // Listening, hence the second connect().
    engine->command(kModemEscape);
    fs::remove(at("viesti/short."));
    sent();
    connect();
    EXPECT_EQ(engine->sendFile(at("viesti/" + longName)), 0);
    EXPECT_EQ(engine->state(), LinkState::Connected);
    EXPECT_TRUE(fs::exists(at("viesti/" + longName)));
}

TEST_F(ModemEngineTest, AnExchangeWithoutReplyFallsBackToListening) {
    spit(at("viesti/out"), "data");
    struct Case {
        const char* name;
        std::function<void()> reach;
    };
    const std::vector<Case> cases = {
        {"receiving", [this] { feed("<PUTFILE>viesti\\in"); feed("half"); }},
        {"sending", [this] { App().ModemSending = 1; engine->sendFile(at("viesti/out")); }},
        {"awaiting directory", [this] { engine->command(kModemListRemote); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_unique<ModemEngine>(port, terminal, work);
        engine->setClock([this] { return now; });
        connect();
        c.reach();
        // At 59 a cycle changes nothing; at 60 the exchange is given up. The peer is told with
        // <QUITQUITQUIT>, so it can drop its side as well.
        now += 59;
        engine->timerCycle();
        EXPECT_EQ(engine->checkReplyTimeout(), 0);
        EXPECT_NE(engine->state(), LinkState::Listening);
        sent();
        now += 1;
        EXPECT_EQ(engine->checkReplyTimeout(), 1);
        EXPECT_EQ(sent(), Lines{"<QUITQUITQUIT>"});
        EXPECT_EQ(engine->state(), LinkState::Listening);
        EXPECT_EQ(App().ModemSending, 0);
        EXPECT_FALSE(fs::exists(at("viesti/in.lck")));
        EXPECT_FALSE(fs::exists(at("viesti/in.ERR")));
        EXPECT_FALSE(fs::exists(at("viesti/in")));
        EXPECT_EQ(test::ReadBytes(at("viesti/out")), "data");
    }
    EXPECT_NE(log().find("no reply"), std::string::npos);
}

TEST_F(ModemEngineTest, CommandsAndTyping) {
    spit(at("viesti/out"), "data");
    std::string asked;
    engine->setFileChooser([&](const char* pattern) {
        asked = pattern;
        return at("viesti/out");
    });
    // Typing goes out only while listening.
    EXPECT_EQ(engine->onChar('h'), 1);
    // The character goes out as it is, without a frame, so it is read from port.written and
    // cleared by hand.
    EXPECT_EQ(port.written, "h");
    EXPECT_EQ(shown(), Lines{"h"});
    port.written.clear();
    connect();
    EXPECT_EQ(engine->onChar('h'), 0);
    EXPECT_EQ(port.written, "");

    engine->command(kModemSendMessage);
    EXPECT_EQ(asked, "viesti\\*.");
    EXPECT_EQ(sent(), Lines{"<PUTFILE>viesti\\out"});
    engine->command(kModemEscape);
    EXPECT_EQ(sent(), Lines{"<QUITQUITQUIT>"});
    EXPECT_EQ(engine->state(), LinkState::Listening);
    // Sending does not need a connection first: the request goes out from Listening as well.
    engine->command(kModemSendFile);
    EXPECT_EQ(asked, "*.*");
    EXPECT_EQ(sent(), Lines{"<PUTFILE>viesti\\out"});
    // Given during a push, this abandons it without <QUITQUITQUIT>; the wake-up is the one packet
    // sent.
    engine->command(kModemHelloQuiet);
    EXPECT_EQ(sent(), Lines{"<WAKE UP>"});
    shown();
    engine->command(kModemHello);
    EXPECT_EQ(sent(), Lines{"<WAKE UP>"});
    EXPECT_EQ(shown(), Lines{"<WAKE UP>"});
    engine->command(kModemNothing);
    EXPECT_EQ(sent(), Lines{});

    // "Vastaanota tiedosto": nothing is read any more.
    engine->command(kModemPassive);
    EXPECT_EQ(engine->state(), LinkState::Passive);
    port.incoming = encodeBytes("<WAKE UP>");
    engine->onCommReceive();
    EXPECT_EQ(port.incoming, encodeBytes("<WAKE UP>"));
    EXPECT_EQ(sent(), Lines{});

    // Without a configured port the timer and the commands send nothing.
    App().ModemLinkUp = 0;
    engine->command(kModemEscape);
    engine->command(kModemHello);
    engine->command(kModemListRemote);
    engine->command(kModemSendFile);
    engine->timerCycle();
    EXPECT_EQ(engine->pushNextMessageFile(), 0);
    EXPECT_EQ(port.written, "");
    engine->onCommReceive();
    EXPECT_EQ(port.incoming, encodeBytes("<WAKE UP>"));
    EXPECT_EQ(test::ReadBytes(at("viesti/out")), "data");
}

TEST_F(ModemEngineTest, ReadsThePortInPiecesUntilItIsEmpty) {
    std::string frames;
    for (int i = 0; i < 60; ++i) frames += encodeBytes("line " + std::to_string(i));
    port.incoming = frames;  // several reads' worth
    // Makes sure the input takes at least three reads, so that frames running over the edge of a
    // piece have to be carried into the next.
    ASSERT_GT(frames.size(), size_t(kModemReadPiece) * 2);
    App().ModemSending = 1;
    engine->onCommReceive();
    EXPECT_EQ(App().ModemSending, 0);  // cleared by a receive while listening
    Lines lines = shown();
    ASSERT_EQ(lines.size(), 60u);
    EXPECT_EQ(lines.back(), "KESKUSTELU line 59");
}

}  // namespace
}  // namespace taskora
