// The pen-computer edition as the build lays it out, driven by taps on its questionnaire
// window: a patient's answers leave as a message in "viesti", and the clinic's server,
// "yhdistele" and the scoring turn them into the patient's means; a blocked way keeps them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/native_path.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/questionnaire/questionnaire_window.h"
#include "forms/questionnaire/screen_areas.h"
#include "forms/records/customer_records.h"
#include "forms/scoring/scoring.h"
#include "messaging/merge_duplicates.h"
#include "messaging/server.h"
#include "platform/mdi.h"
#include "platform/profile.h"
#include "platform/messages.h"
#include "platform/test_support.h"
#include "shell/environ_names.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"
#include "tests/app/edition_fixture.h"
#include "tests/support/shell/shell_support.h"
#include "tests/support/tree_text.h"

namespace taskora {
namespace {

namespace fs = std::filesystem;

// Section scores (0 to 5) of the Oswestry answers; -1: "EN HALUA VASTATA".
const int kScores[10] = {1, 2, 3, 0, 4, 5, 2, -1, 1, 3};

// Taps are aimed by what an area says, not by fixed coordinates: the helpers take the screen at
// the head of the window's queue, find the area on it, scale its rectangle to the window and tap
// inside. Each tap then runs the message loop until idle, so the next line of a test already sees
// the new head.
class PenEditionTest : public EditionTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // An ASSERT inside loadEdition returns from loadEdition alone; the wrapper makes its
        // failure stop SetUp too, before a window is opened on a half-loaded edition.
        ASSERT_NO_FATAL_FAILURE(loadEdition("pen"));
        ASSERT_EQ(LoadDefinitionFileNative(m_install + "/pen/talle/kysely", 0, 0), 1);
        for (const char* dir : {"viesti", "asiakas"}) fs::create_directories(path(dir));
        // The two figures go into App(), which the fixture does not own, so TearDown has to
        // release them by hand.
        App().FrontFigure = ShellHooks().loadPicture(ToLatin1(m_install + "/pen/etuukko.bmp").c_str());
        App().BackFigure = ShellHooks().loadPicture(ToLatin1(m_install + "/pen/takaukko.bmp").c_str());
        m_frame = openMdiFrame("Kipukysely");
        ASSERT_NE(m_frame, nullptr);
        m_window = OpenQuestionnaire(m_frame->hwnd());
        ASSERT_NE(m_window, kNoWindow);
        test::RunUntilIdle();
    }
    // The base fixture is torn down first, and then what App() still holds is released. Each
    // release's result goes back into its field, so that App() does not keep the old value for the
    // next test.
    void TearDown() override {
        ShellTest::TearDown();
        App().FrontFigure = ShellHooks().releasePicture(App().FrontFigure);
        App().BackFigure = ShellHooks().releasePicture(App().BackFigure);
        App().AnswerTree = ReleaseChain(App().AnswerTree);
    }
    // The cast is unchecked: m_window has to be the handle that OpenQuestionnaire returned in
    // SetUp.
    QuestionnaireWindow* window() const { return static_cast<QuestionnaireWindow*>(WindowFromHandle(m_window)); }
    // Gives the screen's name, or screen/top while a confirmation lies over it: the identity
    // code's confirmation reads as "tunnus/tunnus oikein".
    std::string head() const {
        const QueueEntry& h = window()->logic().queue().head();
        return ToUtf8(h.confirmation() ? h.screen + "/" + h.top : h.screen);
    }
    // UpdateWindow paints at once but does nothing for a window with no invalid part, hence the
    // InvalidateRect first. Tests need this where the paint itself has an effect, as on the flush
    // screen.
    void paint() {
        InvalidateRect(m_window);
        UpdateWindow(m_window);
    }
    // The area of the screen on display (its sub-screen or confirmation too) whose text is
    // utf8Text, tapped at the fractions fx, fy of its rectangle.
    void tap(AreaKind kind, const std::string& utf8Text, double fx = 0.5, double fy = 0.5) {
        const QueueEntry h = window()->logic().queue().head();
        // The top entry is searched before the screen below it, so with a confirmation open its
        // own "JATKA" is tapped and not one of the same text underneath.
        for (const std::string& id : {h.top, h.screen}) {
            for (Atom* area : AreasOf(FindScreen(id), kind)) {
                if (ToUtf8(AreaText(area)) != utf8Text) continue;
                const Rect r = AreaRect(area, window()->scales());
                // The fractions are cut to whole pixels: fx 0.5 on a rectangle 201 wide taps 100
                // to the right of its left edge.
                test::Tap(m_window, {r.left + static_cast<int>(fx * r.width()), r.top + static_cast<int>(fy * r.height())});
                test::RunUntilIdle();
                return;
            }
        }
        // ADD_FAILURE does not stop the test, so the later head() checks show where the walk
        // through the screens went astray.
        ADD_FAILURE() << "no area \"" << utf8Text << "\" on " << head();
    }
    void key(const std::string& text) { tap(AreaKind::kCodeKey, text); }
    void picture(const char* bitmap, double fx, double fy) {
        for (Atom* area : AreasOf(FindScreen(window()->logic().queue().head().screen), AreaKind::kPicture)) {
            // Both body figures are areas of the same kind, so the bitmap value tells them apart.
            if (!TextEqual(ValueIn(area, "bitmap"), bitmap)) continue;
            const Rect r = AreaRect(area, window()->scales());
            test::Tap(m_window, {r.left + static_cast<int>(fx * r.width()), r.top + static_cast<int>(fy * r.height())});
            test::RunUntilIdle();
            return;
        }
        ADD_FAILURE() << "no picture " << bitmap;
    }
    void scale(double fraction) {
        // With no scale on the screen, at(0) throws, which the test framework reports as a
        // failure.
        Atom* line = AreasOf(FindScreen(window()->logic().queue().head().screen), AreaKind::kScale).at(0);
        const Rect r = AreaRect(line, window()->scales());
        // The scale's line is taken to run from 10% to 90% of its area, and fraction counts along
        // that line. On an area 1000 wide, 0.25 taps at left + 100 + 0.25 * 800 = left + 300.
        const double x0 = r.left + 0.1 * r.width(), x1 = r.left + 0.9 * r.width();
        test::Tap(m_window, {static_cast<int>(x0 + fraction * (x1 - x0)), (r.top + r.bottom) / 2});
        test::RunUntilIdle();
    }
    // Up to the screen before the flush: identity code, the Oswestry sections, two scales
    // and the pain drawing.
    void answer(const std::string& code) {
        paint();
        EXPECT_EQ(head(), "startup");
        key("JATKA");
        // No key follows the last digit: the ninth one opens the confirmation by itself. The check
        // character is not typed either; the program adds it, so 131052308, whose remainder by 31
        // is 25, is sent as 131052-308T.
        for (char digit : code) key(std::string(1, digit));
        EXPECT_EQ(head(), "tunnus/tunnus oikein");
        key("JATKA");
        for (int n = 0; n < 10; ++n) {
            EXPECT_EQ(head(), "oswestry" + std::to_string(n + 1));
            // "EN HALUA VASTATA" moves to the next section by itself, so this branch skips the
            // "JATKA" that a chosen answer needs.
            if (kScores[n] < 0) {
                key("EN HALUA VASTATA");
                continue;
            }
            // The score serves as the index into the section's choices, which therefore have to
            // stand in score order from 0. A score of 3 takes the fourth choice.
            Atom* choice = AreasOf(FindScreen(window()->logic().queue().head().screen), AreaKind::kChoice).at(kScores[n]);
            tap(AreaKind::kChoice, ToUtf8(AreaText(choice)));
            key("JATKA");
        }
        // Three screens for the back and three for the neck follow, and one of each three gets a
        // tap. The untapped and the refused ones must not pull the means down: the clinic test
        // expects 25 and 50, the tapped fractions themselves.
        EXPECT_EQ(head(), "selkä1");
        scale(0.25);
        key("JATKA");
        key("JATKA");  // no tap: nothing recorded
        key("EN HALUA VASTATA");
        EXPECT_EQ(head(), "niska1");
        scale(0.5);
        key("JATKA");
        key("EN HALUA VASTATA");
        key("EN HALUA VASTATA");
        EXPECT_EQ(head(), "kipupiirros");
        // The kind of pain is chosen before the figures are tapped, and each figure then gets one
        // tap, which the clinic test looks for in the patient's tree.
        tap(AreaKind::kChoice, "Särky X");
        picture("etukuva", 0.5, 0.3);
        picture("takakuva", 0.4, 0.6);
        key("JATKA");
        EXPECT_EQ(head(), "valmis");
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> found;
        // A blocked "viesti" is a plain file in one test, and a directory_iterator on it would
        // throw. The iterator's order is unspecified, so a test with several messages must not
        // rely on their positions.
        if (!fs::is_directory(path("viesti"))) return found;
        for (const auto& entry : fs::directory_iterator(path("viesti"))) found.push_back(ToUtf8(test::ReadBytes(entry.path())));
        return found;
    }
    static double meanOf(Node* summary, const char* questionnaire) {
        // The tree's names are Latin-1, so a name such as "selkämillion" is converted before the
        // lookup. A missing value gives -1, which no mean can be.
        const char* value = ValueIn(summary, L1(questionnaire).c_str());
        return value ? std::atof(value) : -1;
    }

    MdiFrame* m_frame = nullptr;
    WindowHandle m_window = kNoWindow;
};

TEST_F(PenEditionTest, TheEditionStartsInPenModeAndSendsToTheClinicStation) {
    EXPECT_STREQ(GetSettingByNumber(kSettingStartMode), "pen");
    EXPECT_EQ(GetSettingByNumber(kSettingStartDisposition), nullptr);
    const char* recipient = GetSetting("korppuosoite");
    ASSERT_NE(recipient, nullptr);
    EXPECT_STRNE(recipient, "");
    EXPECT_STRNE(GetSettingByNumber(kSettingExitQuestion), "quick");  // a stray Escape asks first
    EXPECT_TRUE(fs::exists(m_install + "/pen/etuukko.bmp") && fs::exists(m_install + "/pen/takaukko.bmp"));
    // Every screen that a "seuraava" or "varmistus" names is there.
    Mole* screens = TopGroup(L1("näyttö").c_str());
    ASSERT_NE(screens, nullptr);
    int count = 0;
    for (Node* block = AtomsOf(screens); block; block = block->next, ++count) {
        Atom* screen = NodeAs<Atom>(block);
        for (const char* key : {"seuraava", "varmistus"}) {
            const char* id = ValueIn(screen, key);
            // A screen may lack either key; a name that is given has to lead to a screen.
            if (id) {
                EXPECT_NE(FindScreen(id), nullptr) << ValueIn(screen, "tunniste") << " names " << id;
            }
        }
    }
    // The loop above would pass on an empty group as well, so the count shows that it had screens
    // to check.
    EXPECT_GT(count, 20);
    EXPECT_EQ(log(), "");
}

TEST_F(PenEditionTest, APatientsTapsBecomeTheOswestryPercentageAtTheClinic) {
    answer("131052308");
    EXPECT_TRUE(messages().empty());
    key("JATKA");  // to the flush screen, which sends as it shows
    paint();
    EXPECT_EQ(head(), "lähetys");
    std::vector<std::string> sent = messages();
    ASSERT_EQ(sent.size(), 1u);
    // Position 0 ties the header to the start of the file, with its line ends and the order of its
    // lines.
    EXPECT_EQ(sent[0].find("viesti {\r\n   lähettäjä = kynämikro\r\n   vastaanottaja = klinikka\r\n"), 0u) << sent[0];
    EXPECT_NE(sent[0].find("henkilötunnus=\"131052-308T\""), std::string::npos);
    EXPECT_FALSE(window()->logic().hasAnswers());
    key("JATKA");
    EXPECT_EQ(head(), "kiitos");

    // At the clinic: the patient is known; the server takes the message, "yhdistele" folds
    // the answers into the patient and the summary gives the means.
    loadText("asiakas {\n henkilötunnus = \"131052-308T\"\n etunimi = \"Maija\"\n}\n");
    // The name given here is the one in the message's "vastaanottaja" line, and the directory is
    // the one the pen window sent to.
    ServerStep("klinikka", "viesti");
    EXPECT_TRUE(messages().empty());
    MergeDuplicateRecords();
    Node* patient = FindCustomer("131052-308T");
    ASSERT_NE(patient, nullptr);
    // The message did not come with a first name in this test's data; "Maija" stands in the
    // clinic's own record, so finding it here shows that the answers were folded into that record.
    EXPECT_STREQ(ValueIn(patient, "etunimi"), "Maija");
    int records = 0;
    ForEachCustomer([&](Node*) { ++records; });
    EXPECT_EQ(records, 1);
    LoadDetail(patient);
    PatientSummary(patient);
    Mole* summary = LastChildMole(patient, "yhteenvetokysely");
    ASSERT_NE(summary, nullptr);
    Node* first = AtomsOf(summary);
    // The published formula: the section scores' sum over five times the sections answered.
    int sum = 0, answered = 0;
    for (int s : kScores)
        if (s >= 0) sum += s, ++answered;
    // The scores add up to 21 over 9 answered sections, the refused one counting in neither: 21 /
    // 45 is 46.67% after rounding to two decimals.
    EXPECT_NEAR(meanOf(first, "oswestrykysely"), std::round(10000.0 * sum / (5.0 * answered)) / 100, 0.005);
    // The tap fell on a whole pixel, so the scale's mean can be a little off the exact fraction.
    EXPECT_NEAR(meanOf(first, "selkämillion"), 25, 1);
    EXPECT_NEAR(meanOf(first, "niskamillion"), 50, 1);
    // The pain drawing came along: a mark on each figure.
    const std::string text = ToUtf8(test::DescribeTree(static_cast<Atom*>(patient)->children));
    EXPECT_NE(text.find("bitmap=etukuva"), std::string::npos) << text;
    EXPECT_NE(text.find("bitmap=takakuva"), std::string::npos) << text;
}

TEST_F(PenEditionTest, ABlockedViestiKeepsTheAnswersAndTheNextFlushSendsThemOnce) {
    fs::remove_all(path("viesti"));
    // A plain file under the directory's name makes sending fail without touching the window or
    // its settings.
    test::WriteBytes(path("viesti"), "not a directory");
    answer("131052308");
    key("JATKA");
    paint();
    EXPECT_EQ(head(), "lähetys");
    EXPECT_EQ(window()->logic().unsentCount(), 1u);
    EXPECT_NE(ToUtf8(log()).find("kysely: vastauksia ei voitu lähettää"), std::string::npos) << log();
    EXPECT_TRUE(test::ShownMessageBoxes().empty());  // the patient is told nothing

    // The way opens again; the next patient's flush sends both, each on its own.
    fs::remove(path("viesti"));
    fs::create_directories(path("viesti"));
    // From "lähetys" this leads to "kiitos", and "ALKUUN" then to "startup", where answer()
    // expects to begin.
    key("JATKA");
    key("ALKUUN");
    answer("010101123");
    key("JATKA");
    paint();
    const std::vector<std::string> sent = messages();
    ASSERT_EQ(sent.size(), 2u);
    int first = 0, second = 0;
    for (const std::string& m : sent) {
        // Each comparison adds 0 or 1, so the two sums count the messages that hold each patient's
        // code, whatever order the files were listed in.
        first += m.find("131052-308T") != std::string::npos;
        second += m.find("010101-123N") != std::string::npos;
        EXPECT_FALSE(m.find("131052-308T") != std::string::npos && m.find("010101-123N") != std::string::npos);
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Showing the flush screen once more must not send what has already gone.
    paint();
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(PenEditionTest, WithoutARecipientNothingIsSentAndItIsLoggedOnce) {
    Atom* running = RunningApplication(false);
    ASSERT_NE(running, nullptr);
    Atom* recipient = ItemIn(running, "korppuosoite");
    ASSERT_NE(recipient, nullptr);
    // The setting is unlinked before it is released, so the application's list does not keep a
    // pointer to a freed node.
    UnlinkFromList(&running->children, recipient);
    ReleaseChain(recipient);
    answer("131052308");
    key("JATKA");
    paint();
    // The second paint gives the flush screen another chance to log; the search at the end starts
    // just past the first hit and must find no second line.
    paint();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(window()->logic().unsentCount(), 1u);
    const std::string text = ToUtf8(log());
    const std::string line = "korppuosoite puuttuu";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;
}

TEST_F(PenEditionTest, TheFloppyKeysMoveTheMessagesToDriveAAndBack) {
    fs::create_directories(path("korppu"));
    // A scratch directory takes the place of drive A, so the test needs no real drive.
    SetFloppyDirectory(path("korppu"));
    for (const char* name : {"aaaaaaaa", "bbbbbbbb"}) test::WriteBytes(path(std::string("viesti/") + name), "viesti {\r\n}\r\n");
    auto count = [&](const char* dir) {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(path(dir))) n += entry.is_regular_file();
        return n;
    };
    // Key and command take turns so that each direction is tried both ways: F12 and kCmdToFloppy
    // move the files out, kCmdFromFloppy and F11 bring them back. Each step relies on the one
    // before having left both files on the other side.
    test::SendKey(m_window, VK_F12);
    EXPECT_EQ(count("viesti"), 0);
    EXPECT_EQ(count("korppu"), 2);
    test::SendCommand(m_window, kCmdFromFloppy);
    EXPECT_EQ(count("viesti"), 2);
    EXPECT_EQ(count("korppu"), 0);
    test::SendCommand(m_window, kCmdToFloppy);
    EXPECT_EQ(count("korppu"), 2);
    test::SendKey(m_window, VK_F11);
    EXPECT_EQ(count("viesti"), 2);
}

TEST_F(PenEditionTest, TheBodyFiguresAreDrawnOnThePainDrawing) {
    // The queue is set directly to the drawing screen, which saves answering everything that comes
    // before it.
    window()->logic().queue().clear();
    window()->logic().queue().push("kipupiirros", "kipupiirros");
    DrawRecording& drawn = test::StartRecording(m_window);
    paint();
    EXPECT_EQ(drawn.ofKind(DrawRecord::BitmapBlt).size(), 2u);
}

// The pages of a PDF file Qt wrote; 0 when it is none.
int pdfPages(const std::string& pdf) {
    std::smatch m;
    // The first /Count entry is taken as the number of pages, so it must stand in the file as
    // plain text. Anything without the PDF signature, an empty string included, gives 0.
    if (pdf.compare(0, 5, "%PDF-") != 0 || !std::regex_search(pdf, m, std::regex("/Count ([0-9]+)"))) return 0;
    return std::stoi(m[1]);
}

TEST_F(PenEditionTest, F7PrintsTheScreenAndF5ThePaperSetAndStartsAgain) {
    const char* before = std::getenv("TASKORA_PROFILE");
    // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
    // before serves just to tell whether the variable was set.
    const std::string kept = before ? before : "";
    ::setenv("TASKORA_PROFILE", path("win.ini").c_str(), 1);
    ReloadUserProfile();
    // The third part of the device entry is the output, here a file, so each print can be read
    // back from a path of its own.
    UserProfile().set("windows", "device", "PDF,PDF," + path("ruutu.pdf"));
    paint();
    key("JATKA");
    test::SendKey(m_window, VK_F7);
    EXPECT_EQ(pdfPages(test::ReadBytes(path("ruutu.pdf"))), 1);
    EXPECT_EQ(head(), "tunnus");  // printing moves nothing
    UserProfile().set("windows", "device", "PDF,PDF," + path("paperit.pdf"));
    test::SendKey(m_window, VK_F5);
    Node* set = AtomsOf(TopGroup("paperituloste"));
    int screens = 0;
    for (Node* item = NodeAs<Atom>(set)->children; item; item = item->next) ++screens;
    EXPECT_EQ(pdfPages(test::ReadBytes(path("paperit.pdf"))), screens);
    // The page count is compared with the tree, and the fixed number keeps an empty or shortened
    // set from passing.
    EXPECT_EQ(screens, 17);
    EXPECT_EQ(head(), "startup");
    // A variable that was not set is removed rather than set to an empty string. The checks above
    // are all of the kind that lets the test go on, so a failed one still reaches this restore.
    if (before) ::setenv("TASKORA_PROFILE", kept.c_str(), 1);
    else ::unsetenv("TASKORA_PROFILE");
    ReloadUserProfile();
}

}  // namespace
}  // namespace taskora
