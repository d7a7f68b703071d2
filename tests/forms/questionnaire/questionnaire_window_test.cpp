/*
 * Drives a questionnaire window inside an MDI frame with scripted taps, clicks, keys and menu
 * commands, then checks what it drew and what it recorded. Screens are written as definition text,
 * loaded into the application's tree and opened through OpenQuestionnaire. Positions are mostly
 * given in millimetres of the design page and turned into pixels with the window's current scales.
 * Queued work is run before results that depend on it are read, and a message box gets its
 * scripted answer before the action that raises it.
 */
#include "forms/questionnaire/questionnaire_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/tree_queries.h"
#include "forms/questionnaire/screen_areas.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/test_support.h"
#include "shell/shell_hooks.h"
#include "tests/forms/questionnaire/questionnaire_fixture.h"

namespace taskora {
namespace {

using test::Area;
using test::Key;
using test::Next;
using test::Screen;

// Moves seen by the hook, as "source>target". They sit at namespace scope because the hook's
// lambda captures nothing, and SetUp empties them so that one test's moves do not reach the next.
std::vector<std::string> g_moves;

class QuestionnaireWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_moves.clear();
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
    }
    void TearDown() override {
        // The answer tree hangs on the shared App() state, not on the window. It is released
        // before the base class takes the shell down, and the result is stored back so that App()
        // does not keep the old pointer.
        App().AnswerTree = ReleaseChain(App().AnswerTree);
        ShellTest::TearDown();
    }
    // The screens must be loaded first, since the window shows its start screen as it opens. The
    // handle is checked with EXPECT because a gtest ASSERT can leave only a function that returns
    // void; callers that need to stop check the pointer themselves.
    QuestionnaireWindow* open(const std::string& screens) {
        loadText(screens);
        const WindowHandle w = OpenQuestionnaire(m_frame->hwnd());
        EXPECT_NE(w, kNoWindow);
        test::RunUntilIdle();
        return static_cast<QuestionnaireWindow*>(WindowFromHandle(w));
    }
    // Recording starts before the invalidation so that it catches the whole paint. UpdateWindow
    // paints without waiting for the message loop, so callers can search the result as soon as
    // this returns.
    const DrawRecording& repaint(QuestionnaireWindow* w) {
        DrawRecording& r = test::StartRecording(w->hwnd());
        InvalidateRect(w->hwnd());
        UpdateWindow(w->hwnd());
        return r;
    }
    // A point of the design page in the window's pixels.
    Point at(QuestionnaireWindow* w, double xMm, double yMm) const {
        // The two scales are independent and the result is cut to whole pixels: at 5 pixels a
        // millimetre across, 50 mm becomes 250.
        return {static_cast<int>(xMm * w->scales().x), static_cast<int>(yMm * w->scales().y)};
    }
    MdiFrame* m_frame = nullptr;
};

// Three linked screens: "startup" leads to "tunnus" through Next, and "tunnus" names "oikein" as
// its confirmation. The six digit keys are just those the test code 131052-308 needs. The cleared
// area of "oikein" starts at 100 mm, below the input field at 10 to 30 mm. Tests aim at these
// positions, so moving an area means moving their taps too.
const std::string kScreens =
    Screen("startup",
           Area("tekstialue", 0, 0, 160, 20, "  teksti = \"Tervetuloa\"\n") +
               Area("jana-alue", 20, 50, 100, 40, "  janan alkupiste = \"0\"\n  janan loppupiste = \"100\"\n  nimi = \"kipu\"\n") +
               Area("valinta-alue", 10, 100, 100, 20, "  teksti = \"Valitse\"\n  merkki = \"X\"\n  arvo = \"1\"\n  nimi = \"v\"\n") +
               Area("kuva-alue", 120, 100, 30, 60, "  bitmap = \"etukuva\"\n") + Key("JATKA", 10, 220),
           Next("tunnus")) +
    Screen("tunnus",
           Area("inputalue", 10, 10, 100, 20, "  muoto = \"sosiaaliturvatunnus\"\n  nimi = \"henkilötunnus\"\n") +
               Key("1", 10, 40, false) + Key("3", 40, 40, false) + Key("0", 70, 40, false) + Key("5", 100, 40, false) +
               Key("2", 10, 70, false) + Key("8", 40, 70, false),
           " varmistus = \"oikein\"\n") +
    Screen("oikein", Area("puhdista-alue", 0, 100, 160, 160) + Area("tekstialue", 0, 120, 160, 20, "  teksti = \"Oikein?\"\n") +
                         Key("JATKA", 10, 200) + Key("KORJAA", 50, 200));

TEST_F(QuestionnaireWindowTest, OpensMaximisedOnStartupAndJoinsItsMenuToTheFrames) {
    QuestionnaireWindow* w = open(kScreens);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetClassName(w->hwnd()), "OWLWindow31");
    EXPECT_TRUE(IsZoomed(w->hwnd()));
    const Rect client = GetClientRect(w->hwnd());
    // The page is 160 by 260 mm and is stretched to fill the client area, each axis by itself.
    EXPECT_DOUBLE_EQ(w->scales().x, client.width() / 160.0);
    EXPECT_DOUBLE_EQ(w->scales().y, client.height() / 260.0);
    const DrawRecording& drawn = repaint(w);
    const DrawRecord* title = drawn.findText("Tervetuloa");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.weight, FW_NORMAL);
    EXPECT_EQ(title->font.face, "Arial");
    // The width is cut, not rounded: a height of 50 gives 19.1, hence 19.
    EXPECT_EQ(title->font.width, static_cast<int>(0.382 * title->font.height));
    EXPECT_EQ(title->font.quality, PROOF_QUALITY);
    EXPECT_NE(drawn.findText("JATKA"), nullptr);
    // The start screen has a single key, JATKA, and so a single rounded shape.
    EXPECT_EQ(drawn.ofKind(DrawRecord::RoundRect).size(), 1u);
    const std::vector<uint32_t> commands = GetMenu(m_frame->hwnd()).commands();
    for (uint32_t command : {101u, 102u, 104u, 105u})
        EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << command;
    DestroyWindow(w->hwnd());
    test::RunUntilIdle();
    // The frame had no items of its own, so an empty menu shows that all the joined ones went with
    // the window.
    EXPECT_TRUE(GetMenu(m_frame->hwnd()).items().empty());
}

TEST_F(QuestionnaireWindowTest, TapsAndClicksMarkTheScaleAndADoubleTapLeavesABoxAsItWas) {
    QuestionnaireWindow* w = open(kScreens);
    repaint(w);
    struct Case {
        const char* why;
        bool touch;
        bool twice;
        // The rows share one box and run in order, each starting from the state the row before
        // left. The box begins unchosen, and the last row leaves it chosen for the right presses
        // below.
        bool chosen;
    } cases[] = {
        {"a finger's tap chooses", true, false, true},
        {"a tap again takes it away", true, false, false},
        {"a double tap leaves it as it was", true, true, false},
        {"a double click too", false, true, false},
        {"a click chooses", false, false, true},
    };
    Atom* box = AreasOf(FindScreen("startup"), AreaKind::kChoice)[0];
    const Point onBox = at(w, 50, 110);
    for (const Case& c : cases) {
        if (c.touch) {
            test::Tap(w->hwnd(), onBox);
            // The second tap follows before the message loop runs, so the two arrive as a pair.
            if (c.twice) test::Tap(w->hwnd(), onBox);
        } else if (c.twice) {
            test::DoubleClick(w->hwnd(), onBox);
        } else {
            test::Click(w->hwnd(), onBox);
        }
        test::RunUntilIdle();
        EXPECT_EQ(IsChosen(box), c.chosen) << c.why;
    }
    // The box redrawn with its cross; a right press is a tap as well.
    DrawRecording& drawn = test::StartRecording(w->hwnd());
    test::Click(w->hwnd(), onBox, test::Button::Right);
    EXPECT_FALSE(IsChosen(box));
    test::Click(w->hwnd(), onBox, test::Button::Right);
    EXPECT_TRUE(IsChosen(box));
    // One recording spans both right presses. The first leaves the box empty and the second
    // crosses it, so one cross of two 6-pixel strokes is expected.
    int crossLines = 0;
    for (const DrawRecord& r : drawn.ofKind(DrawRecord::Line))
        if (r.pen.width == 6) ++crossLines;
    EXPECT_EQ(crossLines, 2);

    // A tap a quarter along the scale line draws its X there, at once and in the repaint
    // that follows (the tap is taken: the screen's following screens are queued).
    drawn.clear();
    const Rect scale = AreaRect(AreasOf(FindScreen("startup"), AreaKind::kScale)[0], w->scales());
    // The scale line runs from 10 % to 90 % of the area's width, so the tap must be measured along
    // the line and not along the area.
    const double x0 = scale.left + 0.1 * scale.width(), x1 = scale.left + 0.9 * scale.width();
    const int px = static_cast<int>(x0 + (x1 - x0) / 4);
    test::Tap(w->hwnd(), {px, (scale.top + scale.bottom) / 2});
    test::RunUntilIdle();
    const double value = *w->logic().scaleMark(AreasOf(FindScreen("startup"), AreaKind::kScale)[0]);
    EXPECT_NEAR(value, 25.0, 100.0 / (x1 - x0));
    std::vector<DrawRecord> marks;
    for (const DrawRecord& r : drawn.ofKind(DrawRecord::Line))
        if (r.pen.width == 4) marks.push_back(r);
    // Two strokes make an X, and it is drawn twice: at the tap and in the repaint.
    ASSERT_EQ(marks.size(), 4u);
    for (const DrawRecord& r : marks) EXPECT_NEAR((r.from.x + r.to.x) / 2.0, px, 1.0);

    // With the box chosen, a tap on the picture draws its mark centred there.
    drawn.clear();
    const Point onPicture = at(w, 135, 130);
    test::Tap(w->hwnd(), onPicture);
    test::RunUntilIdle();
    const DrawRecord* mark = drawn.findText("X");
    ASSERT_NE(mark, nullptr);
    EXPECT_NEAR((mark->rect.left + mark->rect.right) / 2.0, onPicture.x, 1.0);
    EXPECT_NEAR((mark->rect.top + mark->rect.bottom) / 2.0, onPicture.y, 2.0);
    // The mark must reach the answers as well as the screen. The dump is converted to UTF-8 before
    // the search.
    EXPECT_NE(ToUtf8(test::DescribeTree(App().AnswerTree)).find("paikkatieto{merkki=X"), std::string::npos);
}

TEST_F(QuestionnaireWindowTest, TheKeypadTypesIntoTheFieldAndTheCompletedCodeBringsItsConfirmation) {
    QuestionnaireWindow* w = open(kScreens);
    repaint(w);
    test::Tap(w->hwnd(), at(w, 20, 230));  // JATKA
    test::RunUntilIdle();
    ASSERT_NE(repaint(w).findText("______-____"), nullptr);
    // Each point lies 10 mm in and 10 mm down from its key's corner in kScreens.
    const std::pair<char, Point> keys[] = {{'1', {20, 50}}, {'3', {50, 50}}, {'0', {80, 50}}, {'5', {110, 50}}, {'2', {20, 80}}, {'8', {50, 80}}};
    DrawRecording& drawn = test::StartRecording(w->hwnd());
    for (char k : std::string("13105230")) {
        for (const auto& key : keys)
            if (key.first == k) test::Click(w->hwnd(), at(w, key.second.x, key.second.y));
    }
    test::RunUntilIdle();
    // Eight digits are in; the dash comes from the field's form and is not typed.
    EXPECT_NE(drawn.findText("131052-30__"), nullptr);
    EXPECT_EQ(drawn.findText("Oikein?"), nullptr);
    drawn.clear();
    test::Click(w->hwnd(), at(w, 50, 80));  // the ninth digit: 8
    test::RunUntilIdle();
    // The last character is worked out, not typed: 131052308 divided by 31 leaves 25, which stands
    // for T in the personal identity code.
    EXPECT_NE(drawn.findText("131052-308T"), nullptr);
    EXPECT_NE(drawn.findText("Oikein?"), nullptr);  // drawn over at once
    EXPECT_EQ(w->logic().queue().head().top, "oikein");
}

TEST_F(QuestionnaireWindowTest, KeysRestartAskAboutAnswersLeftMoveFilesAndCloseTheFrame) {
    ShellHooks().moveMessageFiles = [](const char* source, const char* target) {
        g_moves.push_back(std::string(source) + ">" + target);
        return 0;
    };
    QuestionnaireWindow* w = open(kScreens);
    repaint(w);
    test::SendKey(w->hwnd(), VK_F11);
    test::SendKey(w->hwnd(), VK_F12);
    test::SendCommand(w->hwnd(), kCmdToFloppy);
    test::SendCommand(w->hwnd(), kCmdFromFloppy);
    // The two keys come first, then the two commands: F11 moves from a: and F12 to a:, while the
    // commands run to and then from.
    EXPECT_EQ(g_moves, (std::vector<std::string>{"a:>viesti", "viesti>a:", "viesti>a:", "a:>viesti"}));

    // Answers collected: a restart asks; No keeps them for the same patient, Yes discards.
    test::Tap(w->hwnd(), at(w, 70, 70));   // the scale
    test::Tap(w->hwnd(), at(w, 20, 230));  // JATKA records its value
    test::RunUntilIdle();
    ASSERT_TRUE(w->logic().hasAnswers());
    struct Case {
        int answer;
        // No must come before Yes: it keeps the answers, so the second restart still has something
        // to ask about. Yes then leaves none, which the check after the loop needs.
        bool kept;
    } cases[] = {{IDNO, true}, {IDYES, false}};
    for (const Case& c : cases) {
        const size_t before = test::ShownMessageBoxes().size();
        test::ScriptMessageBox(c.answer);
        // Return and Space both restart, so each answer is tried with a different key.
        test::SendKey(w->hwnd(), c.answer == IDNO ? VK_RETURN : VK_SPACE);
        test::RunUntilIdle();
        ASSERT_EQ(test::ShownMessageBoxes().size(), before + 1);
        EXPECT_EQ(test::ShownMessageBoxes().back().style & MB_DEFMASK, MB_DEFBUTTON2);  // keeping is the default
        EXPECT_EQ(w->logic().hasAnswers(), c.kept);
        EXPECT_EQ(w->logic().queue().head().screen, kStartScreen);
    }
    // Without answers a restart asks nothing.
    const size_t before = test::ShownMessageBoxes().size();
    test::SendKey(w->hwnd(), VK_RETURN);
    EXPECT_EQ(test::ShownMessageBoxes().size(), before);

    // The keypad's minus shows the memory report, box by box.
    test::SendKey(w->hwnd(), VK_SUBTRACT);
    // The restart above added no box, so the earlier count still holds here.
    ASSERT_GT(test::ShownMessageBoxes().size(), before);
    EXPECT_EQ(test::ShownMessageBoxes().back().caption, "mem");
    EXPECT_NE(test::ShownMessageBoxes().back().text.find("freememory"), std::string::npos);

    // Escape asks the frame to close, and it goes with the questionnaire.
    const WindowHandle frame = m_frame->hwnd();
    test::SendKey(w->hwnd(), VK_ESCAPE);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(QuestionnaireWindowTest, AnswersNotSentKeepTheWindowUnlessTheUserLetsThemGo) {
    // The application settings are loaded ahead of the window, since open() loads the screens and
    // starts the questionnaire in one go.
    loadText("sovellus {\n running = \"YES\"\n korppuosoite = \"klinikka\"\n}\n");
    QuestionnaireWindow* w = open(Screen("startup", Area("valinta-alue", 10, 10, 100, 20, "  arvo = \"1\"\n  nimi = \"v\"\n") + Key("JATKA", 10, 220),
                                         Next("lähetys")) +
                                  Screen("lähetys", "", " flush = \"kyllä\"\n"));
    repaint(w);
    test::Tap(w->hwnd(), at(w, 50, 20));
    test::Tap(w->hwnd(), at(w, 20, 230));
    test::RunUntilIdle();
    repaint(w);  // the flush screen: no writer here, so the message is not in place
    EXPECT_EQ(w->logic().unsentCount(), 1u);
    // No is tried first, as it must leave the window open for the second attempt.
    test::ScriptMessageBox(IDNO);
    CloseWindow(w->hwnd());
    test::RunUntilIdle();
    // An ASSERT, because the rest of the test goes on using the window.
    ASSERT_TRUE(IsWindow(w->hwnd()));
    EXPECT_EQ(test::ShownMessageBoxes().back().style & MB_DEFMASK, MB_DEFBUTTON2);
    test::ScriptMessageBox(IDYES);
    // Yes destroys the window, so the check afterwards uses a copied handle and not w.
    const WindowHandle handle = w->hwnd();
    CloseWindow(handle);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(handle));
}

}  // namespace
}  // namespace taskora
