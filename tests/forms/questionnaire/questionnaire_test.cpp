/*
 * Drives whole questionnaires by taps and checks what is recorded, which screen comes next and
 * what must be drawn again. A test writes its screens as definition text, opens them through the
 * fixture, shows the head of the queue and taps at places in millimetres, or in pixels on a scale.
 * Box states are kept in the loaded definition nodes, while answers gather in the application's
 * answer tree, from which a flush screen sends them. Table tests call nextRun() before each later
 * case and load their screens again.
 */
#include "forms/questionnaire/questionnaire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/node.h"
#include "core/tree_queries.h"
#include "forms/questionnaire/screen_areas.h"
#include "platform/message_box.h"
#include "platform/test_support.h"
#include "tests/forms/questionnaire/questionnaire_fixture.h"

namespace taskora {
namespace {

using test::Area;
using test::Key;
using test::Next;
using test::Screen;

// A scale from (20, 50) 100 by 40 mm: 100 to 600 pixels across, its line from 150 to 550,
// at 140 pixels down.
std::string scaleScreen(const std::string& id, const char* start, const char* end, const std::string& next = "") {
    // The two taso keys nest in this order, so a value is recorded as
    // asiakas{selkämillion{kipu=...}}. JATKA covers 10 to 30 mm across and 200 to 220 down, which
    // is why the tests press it at (20, 210). An empty next leaves out the seuraava key
    // altogether.
    return Screen(id,
                  Area("jana-alue", 20, 50, 100, 40,
                       std::string("  janan alkupiste = \"") + start + "\"\n  janan loppupiste = \"" + end +
                           "\"\n  nimi = \"kipu\"\n  taso = \"asiakas\"\n  taso = \"selkämillion\"\n") +
                      Key("JATKA", 10, 200),
                  next.empty() ? "" : Next(next));
}

class QuestionnaireLogicTest : public test::QuestionnaireTest {};

TEST_F(QuestionnaireLogicTest, AScaleTapGivesTheValueOfWhereItFalls) {
    // The value follows the share of the line's 400 pixels to the left of the tap: 250 gives (250
    // - 150) / 400 = 0.25, so 25 between 0 and 100, and 75 when the ends are 100 and 0. Taps at
    // 120 and 580 are inside the area but off the line, and take the value of the nearer end.
    struct Case {
        const char* start;
        const char* end;
        int px;
        double value;
        const char* recorded;
    } cases[] = {
        {"0", "100", 250, 25.0, "25.0"},   // a quarter of the way along the line
        {"0", "100", 120, 0.0, "0.0"},     // left of the line
        {"0", "100", 580, 100.0, "100.0"}, // right of it
        {"10", "20", 350, 15.0, "15.0"},   // the middle
        {"5", "5", 300, 5.0, "5.0"},       // equal ends: every tap gives that value
        {"100", "0", 250, 75.0, "75.0"},   // a line that runs downwards
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        Questionnaire& q = open(scaleScreen("startup", c.start, c.end));
        ASSERT_EQ(shown(), "startup");
        // This tap is in pixels and goes straight to the questionnaire; the fixture's tap() would
        // multiply it by the scales.
        const TapEffects fx = q.tap({c.px, 140}, m_scales);
        ASSERT_EQ(fx.redraw.size(), 1u) << c.px;
        EXPECT_EQ(fx.redraw[0].kind, AreaKind::kScale);
        // The mark is there as soon as the scale is tapped, but the answer is written only when
        // JATKA is pressed below.
        ASSERT_TRUE(q.scaleMark(fx.redraw[0].area).has_value());
        EXPECT_DOUBLE_EQ(*q.scaleMark(fx.redraw[0].area), c.value) << c.start << "-" << c.end << " at " << c.px;
        EXPECT_TRUE(fx.repaint);  // a scale tap is taken: the screen's following screens are queued
        tap(20, 210);             // JATKA
        EXPECT_EQ(answers(), std::string("asiakas{selkämillion{kipu=") + c.recorded + "}}");
    }
}

TEST_F(QuestionnaireLogicTest, AScaleValueIsTheAnswerOnlyOfTheScreenItWasTappedOn) {
    // Both scales have the same name and path, so a value carried over from the first would show
    // up as a second kipu.
    Questionnaire& q = open(scaleScreen("startup", "0", "100", "toinen") + scaleScreen("toinen", "0", "100"));
    shown();
    q.tap({250, 140}, m_scales);
    tap(20, 210);
    ASSERT_EQ(shown(), "toinen");
    // JATKA on the next scale without a tap there records nothing for it.
    tap(20, 210);
    EXPECT_EQ(answers(), "asiakas{selkämillion{kipu=25.0}}");
}

// The boxes are rows 20 mm high starting at 10, 40, 70 and 100, so taps at 20, 50, 80 and 110 hit
// their middles and 35 falls in a gap. The first two exclude each other, the third starts with a
// state that is neither 0 nor 1, and the fourth passes its state on to the others. The second has
// no arvo and no valinta, for the cases where a key is absent.
const std::string kChoices =
    Screen("startup",
           Area("valinta-alue", 10, 10, 100, 20, "  teksti = \"Yksi\"\n  arvo = \"1\"\n  nimi = \"v\"\n  exclude = \"r\"\n") +
               Area("valinta-alue", 10, 40, 100, 20, "  teksti = \"Kaksi\"\n  nimi = \"v\"\n  exclude = \"r\"\n") +
               Area("valinta-alue", 10, 70, 100, 20, "  teksti = \"Kolme\"\n  arvo = \"3\"\n  nimi = \"w\"\n  valinta = \"x\"\n") +
               Area("valinta-alue", 10, 100, 100, 20, "  teksti = \"Kaikki\"\n  execute = \"valinta\"\n") +
               Key("JATKA", 10, 200) + Key("EN HALUA VASTATA", 50, 200),
           Next("loppu")) +
    Screen("loppu", "");

std::string states(Atom* screen) {
    std::string text;
    // One digit per choice box in the order AreasOf gives them. The "x" of the third box counts as
    // not chosen, so an untouched kChoices screen reads 0000.
    for (Atom* area : AreasOf(screen, AreaKind::kChoice)) text += IsChosen(area) ? '1' : '0';
    return text;
}

TEST_F(QuestionnaireLogicTest, ChoiceBoxesFlipExcludeOneAnotherAndFollowAnExecuteBox) {
    struct Case {
        const char* why;
        std::vector<double> taps;  // y of each tap in millimetres (x 50)
        const char* states;
    } cases[] = {
        {"a tap chooses", {20}, "1000"},
        {"a double tap leaves it as it was", {20, 20}, "0000"},
        {"a box of the same exclude clears the other", {20, 50}, "0100"},
        {"a box without exclude is independent", {20, 80, 80}, "1010"},
        {"a state that is neither 0 nor 1 flips to 0, then to 1", {80, 80}, "0010"},
        {"execute gives every other box its new state", {110}, "1111"},
        {"execute again takes them all away", {110, 110}, "0000"},
        {"a tap outside every box changes nothing", {35}, "0000"},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        Questionnaire& q = open(kChoices);
        shown();
        for (double y : c.taps) {
            const TapEffects fx = tap(50, y);
            EXPECT_FALSE(fx.repaint) << c.why;  // boxes without varmistus take no tap
        }
        // The execute cases show that exclude is not applied when one box sets the others: the
        // first two share "r", yet both read 1 after the tap at 110.
        EXPECT_EQ(states(FindScreen("startup")), c.states) << c.why;
        (void)q;
    }
    // A box without "valinta" gets the key when it is first set.
    nextRun();
    open(kChoices);
    shown();
    // Index 1 is Kaksi, the box defined without the key. The choice is written into the definition
    // node itself, so it outlasts a change of screen.
    Atom* second = AreasOf(FindScreen("startup"), AreaKind::kChoice)[1];
    EXPECT_EQ(ValueIn(second, "valinta"), nullptr);
    tap(50, 50);
    EXPECT_STREQ(ValueIn(second, "valinta"), "1");
}

TEST_F(QuestionnaireLogicTest, JatkaRecordsTheFirstChosenBoxAndSkipCommandsRecordNothing) {
    // With Yksi and Kolme both chosen only v=1 is recorded, since JATKA stops at the first chosen
    // box. These boxes have no taso, so their answers stand at the root of the tree.
    struct Case {
        const char* why;
        std::vector<double> taps;  // y of each box tap
        double keyX;               // 20: JATKA, 60: EN HALUA VASTATA
        const char* answers;
    } cases[] = {
        {"the first chosen box's arvo", {20, 80}, 20, "v=1"},
        {"a box without arvo records its text", {50}, 20, "v=Kaksi"},
        {"nothing chosen records nothing", {}, 20, ""},
        {"EN HALUA VASTATA moves on without recording", {20}, 60, ""},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        open(kChoices);
        shown();
        for (double y : c.taps) tap(50, y);
        const TapEffects fx = tap(c.keyX, 210);
        EXPECT_TRUE(fx.repaint) << c.why;
        EXPECT_EQ(answers(), c.answers) << c.why;
        // The next screen comes even when nothing was chosen; an answer is no condition for moving
        // on.
        EXPECT_EQ(shown(), "loppu") << c.why;
    }
}

TEST_F(QuestionnaireLogicTest, EverySkipCommandMovesOnAndAnyOtherCommandStays) {
    // ALKUUN counts among the commands that move on: it leads to the screen named by seuraava,
    // here loppu, and not back to the first one.
    struct Case {
        const char* command;
        const char* after;
    } cases[] = {
        {"EN OLE TYÖSSÄ", "loppu"},
        {"EN KÄYTÄ KIPULÄÄKKEITÄ", "loppu"},
        {"EN HALUA VASTATA", "loppu"},
        {"ALKUUN", "loppu"},
        {"KORJAA", "startup"},
        {"JOTAIN MUUTA", "startup"},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        Questionnaire& q = open(Screen("startup", Key(c.command, 10, 10), Next("loppu")) + Screen("loppu", ""));
        shown();
        tap(20, 20);
        EXPECT_EQ(shown(), c.after) << c.command;
        EXPECT_EQ(answers(), "") << c.command;
        // A command that stays has queued the following screen once, however often it comes.
        if (std::string(c.after) == "startup") {
            tap(20, 20);
            EXPECT_EQ(q.queue().size(), 2u) << c.command;  // startup, loppu
        }
    }
}

TEST_F(QuestionnaireLogicTest, AConfirmationRecordsEveryChosenBoxWithArvoAndResetsTheScreen) {
    // B has a text but no arvo, and C carries varmistus, so tapping C is itself the command that
    // brings up the confirmation named by the screen.
    const std::string screens =
        Screen("startup",
               Area("valinta-alue", 10, 10, 100, 20, "  teksti = \"A\"\n  arvo = \"1\"\n  nimi = \"a\"\n  taso = \"t\"\n") +
                   Area("valinta-alue", 10, 40, 100, 20, "  teksti = \"B\"\n  nimi = \"b\"\n  taso = \"t\"\n") +
                   Area("valinta-alue", 10, 70, 100, 20, "  teksti = \"C\"\n  arvo = \"3\"\n  nimi = \"c\"\n  taso = \"t\"\n  varmistus = \"k\"\n"),
               " varmistus = \"vahvista\"\n" + Next("loppu")) +
        Screen("vahvista", Key("JATKA", 10, 200) + Key("KORJAA", 50, 200)) + Screen("loppu", "");
    struct Case {
        double keyX;
        const char* answers;
        const char* after;
    } cases[] = {{20, "t{a=1,c=3}", "loppu"}, {60, "", "startup"}};
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        open(screens);
        shown();
        tap(50, 20);
        tap(50, 50);
        const TapEffects confirm = tap(50, 80);  // a box with varmistus makes the command "valinta"
        // The confirmation is drawn over the screen instead of replacing it: startup stays at the
        // head of the queue with vahvista as its top, and no repaint is asked for.
        ASSERT_NE(confirm.drawOver, nullptr);
        EXPECT_EQ(confirm.drawOver, FindScreen("vahvista"));
        EXPECT_FALSE(confirm.repaint);
        EXPECT_EQ(shown(), "startup/vahvista");
        tap(c.keyX, 210);
        // B was chosen too but is left out, as it has no arvo; JATKA on a screen without a
        // confirmation would have recorded its text. KORJAA records nothing and returns to
        // startup.
        EXPECT_EQ(answers(), c.answers) << c.keyX;
        EXPECT_EQ(shown(), c.after) << c.keyX;
        EXPECT_EQ(states(FindScreen("startup")), "000") << c.keyX;  // the confirmation reset the screen
    }
}

TEST_F(QuestionnaireLogicTest, FollowingScreensComeInReverseAndFallBackToTheNextScreens) {
    // The box names two screens: "seuraava heti" is put before the screen's own following screens,
    // and its plain seuraava after them. c names b as well, which is queued already and does not
    // come twice.
    const std::string screens =
        Screen("startup",
               Area("valinta-alue", 10, 10, 100, 20, "  teksti = \"haara\"\n  seuraava heti = \"heti\"\n  seuraava = \"lopuksi\"\n") +
                   Key("JATKA", 10, 200),
               Next("b") + Next("c")) +
        Screen("heti", Key("JATKA", 10, 200)) + Screen("b", Key("JATKA", 10, 200)) + Screen("c", Key("JATKA", 10, 200), Next("b")) +
        Screen("lopuksi", Key("JATKA", 10, 200));
    Questionnaire& q = open(screens);
    shown();
    tap(50, 20);  // the box that branches
    tap(20, 210);
    std::vector<std::string> order;
    // Six rounds for four screens: the last two show that the end stays at the head however often
    // it is tapped.
    for (int i = 0; i < 6; ++i) {
        order.push_back(shown());
        tap(20, 210);
    }
    // "heti" comes at once; "c" before "b" (reverse); "heti" has no seuraava of its own and
    // takes those of the screens after it ("b"), which is queued already; "lopuksi" waits
    // at the tail, before the end.
    EXPECT_EQ(order, (std::vector<std::string>{"heti", "c", "b", "lopuksi", "the end", "the end"}));
    (void)q;
}

// The keypad holds just the keys these cases need, made without varmistus so that they type
// instead of giving a command. There is no JATKA on startup, because the finished code brings up
// the confirmation by itself.
const std::string kIdentity =
    Screen("startup",
           Area("inputalue", 10, 10, 100, 20, "  muoto = \"sosiaaliturvatunnus\"\n  nimi = \"henkilötunnus\"\n  taso = \"asiakas\"\n") +
               Key("1", 10, 40, false) + Key("3", 40, 40, false) + Key("0", 70, 40, false) + Key("5", 100, 40, false) +
               Key("2", 10, 70, false) + Key("8", 40, 70, false) + Key("# Pyyhi", 70, 70, false),
           " varmistus = \"oikein\"\n" + Next("loppu")) +
    Screen("oikein", Key("JATKA", 10, 200) + Key("KORJAA", 50, 200)) + Screen("loppu", "");

// The keypad keys' centres in millimetres.
Point keyMm(char key) {
    switch (key) {
    case '1': return {20, 50};
    case '3': return {50, 50};
    case '0': return {80, 50};
    case '5': return {110, 50};
    case '2': return {20, 80};
    case '8': return {50, 80};
    // Any other character lands on the erase key at (70, 70), 20 mm square, so its middle is (80,
    // 80).
    default: return {80, 80};  // #
    }
}

TEST_F(QuestionnaireLogicTest, TheKeypadTypesTheIdentityCodeAndItsConfirmationRecordsIt) {
    // In 13105230#8 eight digits give 131052-30__, # takes the 0 away and 8 follows the 3, leaving
    // 131052-38__. That is still eight digits, so no confirmation comes and the typed text stays
    // in the field.
    struct Case {
        const char* keys;
        double confirmX;  // 0: no confirmation expected
        const char* answers;
        const char* after;
        const char* buffer;
    } cases[] = {
        {"131052308", 20, "asiakas{henkilötunnus=131052-308T}", "loppu", "______-____"},
        {"131052308", 60, "", "startup", "______-____"},
        {"1310523", 0, "", "startup", "131052-3___"},
        {"13105230#8", 0, "", "startup", "131052-38__"},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        open(kIdentity);
        shown();
        TapEffects last;
        for (const char* k = c.keys; *k; ++k) last = tap(keyMm(*k).x, keyMm(*k).y);
        Atom* input = AreasOf(FindScreen("startup"), AreaKind::kInput)[0];
        // The ninth digit completes the code, so that same tap already returns the confirmation to
        // draw. Until it is answered the field holds the whole code, and nothing is recorded.
        if (c.confirmX > 0) {
            EXPECT_EQ(last.drawOver, FindScreen("oikein")) << c.keys;
            EXPECT_EQ(ToUtf8(AreaText(input)), "131052-308T");
            tap(c.confirmX, 210);
        } else {
            EXPECT_FALSE(last.repaint) << c.keys;
            ASSERT_FALSE(last.redraw.empty());
            // An unfinished code only has its field drawn again, and the field is the last entry
            // of the redraw list.
            EXPECT_EQ(last.redraw.back().kind, AreaKind::kInput);
        }
        EXPECT_EQ(answers(), c.answers) << c.keys;
        EXPECT_EQ(shown(), c.after) << c.keys;
        // Both answers to the confirmation blank the field, KORJAA included, so a corrected code
        // is typed from the start.
        EXPECT_EQ(AreaText(input), c.buffer) << c.keys;
    }
}

// Two pictures stand side by side from 10 and 80 mm across, both 10 mm down. The boxes below them
// choose the kind of mark and share an exclude, so one kind at most is active.
const std::string kPain =
    Screen("startup",
           Area("kuva-alue", 10, 10, 60, 100, "  bitmap = \"etukuva\"\n  taso = \"asiakas\"\n") +
               Area("kuva-alue", 80, 10, 60, 100, "  bitmap = \"takakuva\"\n  taso = \"asiakas\"\n") +
               Area("valinta-alue", 10, 120, 40, 20, "  teksti = \"Särky\"\n  merkki = \"X\"\n  exclude = \"m\"\n") +
               Area("valinta-alue", 60, 120, 40, 20, "  teksti = \"Pisto\"\n  merkki = \"O\"\n  exclude = \"m\"\n") +
               Key("JATKA", 10, 200) + Key("KORJAA", 50, 200),
           Next("toinen")) +
    scaleScreen("toinen", "0", "100");

TEST_F(QuestionnaireLogicTest, PainMarksGoWithTheChosenKindIntoOneBlockPerPicture) {
    open(kPain);
    shown();
    EXPECT_TRUE(tap(30, 30).marks.empty());  // no kind chosen: nothing to mark
    tap(20, 130);                            // Särky
    const TapEffects first = tap(30, 30);
    ASSERT_EQ(first.marks.size(), 1u);
    EXPECT_EQ(first.marks[0].text, "X");
    // The effect gives the mark in window pixels, here (150, 60), while the tree stores
    // millimetres from the picture's corner.
    EXPECT_EQ(first.marks[0].at, at(30, 30));
    EXPECT_EQ(first.marks[0].textHeight, 8);
    EXPECT_FALSE(first.repaint);  // a picture takes no tap
    tap(70, 130);                 // Pisto instead
    tap(40, 60);
    tap(100, 20);
    // Positions are relative to the picture: (30, 30) on the front one is (20, 20), and (100, 20)
    // on the back one, which begins at (80, 10), is also (20, 10). The marks are in the tree at
    // once, without JATKA.
    EXPECT_EQ(answers(),
              "asiakas{kuva-alue{bitmap=etukuva,mittauskerta=M1,kyselypäivä=24.12.2026,paikkatieto{merkki=X,x=20,y=20},"
              "paikkatieto{merkki=O,x=30,y=50}},kuva-alue{bitmap=takakuva,mittauskerta=M1,kyselypäivä=24.12.2026,"
              "paikkatieto{merkki=O,x=20,y=10}}}");
    // KORJAA clears this drawing's marks and stays.
    tap(60, 210);
    // The blocks of both pictures go, but the asiakas node they hung from stays, empty.
    EXPECT_EQ(answers(), "asiakas");
    EXPECT_EQ(shown(), "startup");
}

TEST_F(QuestionnaireLogicTest, AScaleTapOnAnotherScreenLeavesThePainDrawingAlone) {
    Questionnaire& q = open(kPain);
    shown();
    tap(20, 130);
    tap(30, 30);
    tap(20, 210);  // JATKA
    ASSERT_EQ(shown(), "toinen");
    // Pixel (250, 140) is 50 mm across and 70 down, a place the front picture of startup also
    // covers, so the tap must be judged by the areas of toinen alone.
    q.tap({250, 140}, m_scales);
    EXPECT_NE(answers().find("paikkatieto{merkki=X,x=20,y=20}"), std::string::npos);
}

std::string flushScreens() {
    // The two screens lead to each other, and ALKUUN lies where JATKA does, so the same tap at
    // (20, 210) goes round the loop.
    return Screen("startup",
                  Area("valinta-alue", 10, 10, 100, 20, "  teksti = \"A\"\n  arvo = \"1\"\n  nimi = \"a\"\n  taso = \"asiakas\"\n") +
                      Key("JATKA", 10, 200),
                  Next("lähetys")) +
           Screen("lähetys", Key("ALKUUN", 10, 200), " flush = \"kyllä\"\n" + Next("startup"));
}

TEST_F(QuestionnaireLogicTest, AFlushScreenSendsTheAnswersOnceAndResetsTheBoxes) {
    Questionnaire& q = open(flushScreens());
    shown();
    tap(50, 20);
    tap(20, 210);
    // Sending happens when the flush screen is shown, not in the tap that leads to it, so shown()
    // has to come before m_sent is checked.
    EXPECT_EQ(shown(), "lähetys");
    EXPECT_EQ(m_sent, (std::vector<std::string>{"asiakas{a=1}"}));
    EXPECT_FALSE(q.hasAnswers());
    EXPECT_EQ(states(FindScreen("startup")), "0");
    shown();  // shown again: nothing more to send
    EXPECT_EQ(m_sent.size(), 1u);
    // A flush screen reached with no answers sends nothing.
    tap(20, 210);
    EXPECT_EQ(shown(), "startup");
    // The flush took the choice away, so this JATKA records nothing and the second visit has
    // nothing to send.
    tap(20, 210);
    EXPECT_EQ(shown(), "lähetys");
    EXPECT_EQ(m_sent.size(), 1u);
}

TEST_F(QuestionnaireLogicTest, AnswersThatCouldNotBeSentWaitAndGoOnceInTheirOrder) {
    Questionnaire& q = open(flushScreens());
    // The recorded send returns 0, which counts as a failure; the answers are then kept by the
    // questionnaire and counted by unsentCount().
    m_sendResult = 0;
    shown();
    tap(50, 20);
    tap(20, 210);
    shown();
    EXPECT_EQ(q.unsentCount(), 1u);
    EXPECT_FALSE(q.hasAnswers());  // the next patient starts with none
    EXPECT_NE(log().find("kysely"), std::string::npos);
    // The next patient answers too; the way is open again at their flush.
    tap(20, 210);  // ALKUUN
    shown();
    tap(50, 20);
    tap(20, 210);
    m_sendResult = 1;
    // The fixture notes a send whatever it returns, so the failed attempt must be cleared before
    // the two expected ones are compared.
    m_sent.clear();
    shown();
    // One showing sends both sets: the one that waited and the one just given.
    EXPECT_EQ(m_sent, (std::vector<std::string>{"asiakas{a=1}", "asiakas{a=1}"}));
    EXPECT_EQ(q.unsentCount(), 0u);
    shown();
    EXPECT_EQ(m_sent.size(), 2u);
}

TEST_F(QuestionnaireLogicTest, ExtraAnswersAndTheMeasurementOccasion) {
    // The word in alkuarvo picks the value: "date" gives the day from the today seam and
    // "mittauskerta" the current occasion. "jotain" is neither, so muu never appears among the
    // answers.
    const std::string extras =
        " lisätieto {\n  nimi = \"päivä\"\n  alkuarvo = \"date\"\n  taso = \"asiakas\"\n }\n"
        " lisätieto {\n  nimi = \"kerta\"\n  alkuarvo = \"mittauskerta\"\n  taso = \"asiakas\"\n }\n"
        " lisätieto {\n  nimi = \"muu\"\n  alkuarvo = \"jotain\"\n }\n";
    const std::string screens =
        Screen("startup",
               Area("mittausvalinta-alue", 10, 10, 100, 20, "  teksti = \"M2\"\n  nimi = \"toinen\"\n") + Key("JATKA", 10, 200),
               extras + Next("vahvistettava")) +
        Screen("vahvistettava",
               Area("mittausvalinta-alue", 10, 10, 100, 20, "  teksti = \"Kolmas kerta\"\n  nimi = \"M3\"\n  varmistus = \"k\"\n"),
               " varmistus = \"ok\"\n" + extras + Next("loppu")) +
        Screen("ok", Key("JATKA", 10, 200)) + Screen("loppu", "");
    Questionnaire& q = open(screens);
    shown();
    tap(20, 210);  // nothing chosen: the occasion is M1
    EXPECT_EQ(answers(), "asiakas{päivä=24.12.2026,kerta=M1}");
    EXPECT_EQ(shown(), "vahvistettava");
    nextRun();
    // open() replaces the fixture's questionnaire and destroys the one before it, so from here on
    // r is the one to ask.
    Questionnaire& r = open(screens);
    shown();
    tap(50, 20);
    tap(20, 210);  // the box's text
    EXPECT_EQ(r.occasion(), "M2");
    EXPECT_EQ(answers(), "asiakas{päivä=24.12.2026,kerta=M2}");
    // This box has varmistus, so the tap opens the confirmation ok, and the JATKA after it is
    // pressed there. The occasion is M3, from nimi, and not the text "Kolmas kerta".
    tap(50, 20);   // on a confirmation the box's nimi
    tap(20, 210);
    EXPECT_EQ(r.occasion(), "M3");
    // The second screen's extras are added beside the first ones, which keep the M2 they were
    // recorded with.
    EXPECT_EQ(answers(), "asiakas{päivä=24.12.2026,kerta=M2,päivä=24.12.2026,kerta=M3}");
    (void)q;
}

TEST_F(QuestionnaireLogicTest, UndefinedScreensArePassedOverAndATapWithoutAScreenCloses) {
    // puuttuva2 is a different id and does not stand in for the screen that startup names.
    Questionnaire& q = open(Screen("startup", Key("JATKA", 10, 200), Next("puuttuva")) + Screen("puuttuva2", ""));
    shown();
    tap(20, 210);
    // "puuttuva" is not defined: showing passes over it to the end, which is not defined
    // either, so nothing is drawn and a tap closes the window.
    const Questionnaire::Shown s = q.show();
    EXPECT_EQ(s.screen, nullptr);
    EXPECT_EQ(q.queue().head().screen, kEndScreen);
    EXPECT_TRUE(tap(20, 210).close);
    nextRun();
    // These definitions have no startup screen, so the first tap closes, even without show()
    // before it.
    Questionnaire& none = open("muuta {\n x = \"1\"\n}\n");
    EXPECT_TRUE(none.tap({10, 10}, m_scales).close);
}

TEST_F(QuestionnaireLogicTest, ARestartKeepsTheAnswersUnlessTheyAreDiscarded) {
    // The tunnus screen is never reached; its field holds "12" from the definition, to see whether
    // discarding also clears screens outside the queue.
    Questionnaire& q = open(kChoices + Screen("tunnus", Area("inputalue", 10, 10, 100, 20, "  muoto = \"lukuarvo\"\n  teksti = \"12        \"\n")));
    shown();
    tap(50, 20);
    tap(20, 210);
    ASSERT_TRUE(q.hasAnswers());
    tap(50, 20);  // "loppu" shows: the box belongs to startup, tap nothing
    q.restart();
    EXPECT_EQ(shown(), "startup");
    EXPECT_EQ(answers(), "v=1");
    // A restart goes back to the first screen but keeps the chosen box as well as the recorded
    // answer; discardAnswers() clears both.
    EXPECT_EQ(states(FindScreen("startup")), "1000");
    q.discardAnswers();
    EXPECT_FALSE(q.hasAnswers());
    EXPECT_EQ(states(FindScreen("startup")), "0000");
    EXPECT_EQ(AreaText(AreasOf(FindScreen("tunnus"), AreaKind::kInput)[0]), " ");  // ten blanks, shown as one
}

TEST_F(QuestionnaireLogicTest, AChosenBoxWithLisainfoShowsItsText) {
    // The box's lisäinfo leads to the text in two steps: ohje gives @@@pitkä, and that name gives
    // the sentence under vakioteksti. Its two blanks reach the message box as one.
    open("lisäinfo {\n ohje = \"@@@pitkä\"\n}\nvakioteksti {\n @@@pitkä = \"Lue  tämä\"\n}\n" +
         Screen("startup", Area("valinta-alue", 10, 10, 100, 20, "  teksti = \"A\"\n  lisäinfo = \"ohje\"\n")));
    shown();
    // The reply is set before the tap, because the message box comes up while the tap is being
    // handled.
    test::ScriptMessageBox(IDOK);
    tap(50, 20);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ToUtf8(test::ShownMessageBoxes()[0].text), "Lue tämä");
    EXPECT_EQ(test::ShownMessageBoxes()[0].caption, "INFO");
    EXPECT_EQ(test::ShownMessageBoxes()[0].style & MB_ICONMASK, MB_ICONINFORMATION);
    tap(50, 20);  // taken away: no box
    EXPECT_EQ(test::ShownMessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace taskora
