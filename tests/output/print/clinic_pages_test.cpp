// The clinic edition's pages as the installation carries them: a patient's page with the
// questionnaire means as a table and bar charts beside the body figures, and a group's page
// with its means and the answers' item means with their counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/text_helpers.h"
#include "forms/forms_functions.h"
#include "forms/lists/lista_window.h"
#include "output/pictures/bitmap_picture.h"
#include "forms/scoring/scoring.h"
#include "output/print/page_render.h"
#include "output/print/print_page_hooks.h"
#include "output/print/tuloste_window.h"
#include "platform/mdi.h"
#include "platform/test_support.h"
#include "shell/dispatcher.h"
#include "shell/dispo_window.h"
#include "shell/entry_tree.h"
#include "shell/shell_hooks.h"
#include "tests/output/pictures/dib_file_fixture.h"
#include "tests/output/print/print_page_fixture.h"

namespace taskora {
namespace {

// Runs the clinic installation's own definitions through the code that summarises records and
// draws pages, and checks the texts, boxes and figures that come out. Records go in as text
// blocks, the summary functions work out the means, and a TulosteWindow paints the page into a
// recording. The first fixture loads the page definitions and its tests call the summaries
// themselves; the second adds the dispositions and lists and reaches the same pages through their
// entries. The installation folder is looked for under TASKORA_SOURCE_DIR, or under the working
// directory when that is not set.
std::string installationFile(const std::string& name) {
    const char* source = std::getenv("TASKORA_SOURCE_DIR");
    return test::ReadBytes(std::string(source ? source : ".") + "/installation/" + name);
}

// A filling of the Oswestry questionnaire whose ten items all score value.
std::string oswestry(int value, const char* day) {
    // The items and the indeksi carry the same number, so a mean over fillings can be foretold
    // from value alone, whether it is taken from an item or from the index. The block is indented
    // to stand inside an "asiakas" block, which the caller opens and closes.
    std::string text = " oswestrykysely {\n  kyselypäivä = \"" + std::string(day) + "\"\n";
    for (int i = 1; i <= 10; ++i) text += "  osio" + std::to_string(i) + " = \"" + std::to_string(value) + "\"\n";
    return text + "  indeksi = \"" + std::to_string(value) + "\"\n }\n";
}

// The day is fixed, so two of these in one patient share it and must still show as two cells and
// two bars.
std::string million(int value) {
    return " selkämillion {\n  kyselypäivä = \"1.1.1995\"\n  kipu = \"" + std::to_string(value) + "\"\n  uni = \"" +
           std::to_string(value) + "\"\n }\n";
}

class ClinicPagesTest : public test::PrintPageTest {
protected:
    void SetUp() override {
        // The base fixture comes first, then the hooks, because show() opens its window through
        // ShellHooks(). The page definitions are loaded last and stay in place while each test
        // loads its own records beside them.
        test::PrintPageTest::SetUp();
        RegisterPrintPageHooks();
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
        loadText(installationFile("clinic/talle/tulosteet"));
    }
    // Opens the named page on one or two records and returns the recording of one full paint. It
    // also leaves the window in m_page for tests that need its client size.
    const DrawRecording& show(const char* page, Node* first, Node* second = nullptr) {
        const WindowHandle h = ShellHooks().printPageWindow(m_frame->hwnd(), "Potilas", page, first, second);
        test::RunUntilIdle();
        m_page = dynamic_cast<TulosteWindow*>(WindowFromHandle(h));
        // A function that returns a value cannot use ASSERT, so a window of another kind is
        // reported here and the call goes on.
        EXPECT_NE(m_page, nullptr);
        // Recording starts once the opening has settled, and the whole client area is then
        // invalidated, so the counts in the tests come from a single paint.
        DrawRecording& r = test::StartRecording(h);
        InvalidateRect(h);
        UpdateWindow(h);
        return r;
    }
    MdiFrame* m_frame = nullptr;
    TulosteWindow* m_page = nullptr;
};

TEST_F(ClinicPagesTest, APatientsPageShowsTheMeansOfTheFirstSixFillings) {
    std::string patient = "asiakas {\n henkilötunnus = \"010160-123A\"\n sukunimi = \"Virtanen\"\n etunimi = \"Aino\"\n"
                          " ryhmä = \"Selkäkoulu\"\n";
    // Seven fillings, a month apart from 1.1.1995 to 1.7.1995, with the values 10 to 70: one more
    // than the summary takes.
    for (int i = 1; i <= 7; ++i) patient += oswestry(10 * i, ("1." + std::to_string(i) + ".1995").c_str());
    patient += million(30) + million(45) + "}\n";
    loadText(patient);
    Node* record = top("asiakas");
    // The page shows the means that this call works out, so it has to run before show().
    PatientSummary(record);
    const DrawRecording& drawn = show("potilassivu", record);

    EXPECT_NE(drawn.findText("Potilas: Virtanen Aino"), nullptr);
    EXPECT_NE(drawn.findText("010160-123A"), nullptr);
    EXPECT_NE(drawn.findText(L1("Viimeisin Oswestry-indeksi 70 % (1.7.1995)")), nullptr)
        << "the fields read the last filling itself";
    // The seventh filling is not summarised: six cells, each with its change from the first.
    for (const char* cell : {"10.0", "20.0 +100%", "30.0 +200%", "60.0 +500%", "30.0", "45.0 +50%"})
        EXPECT_NE(drawn.findText(cell), nullptr) << cell;
    // A seventh cell would read (70 - 10) / 10 = +600%, just as the sixth reads (60 - 10) / 10 =
    // +500%.
    EXPECT_EQ(drawn.findText("70.0 +600%"), nullptr);

    // Three charts side by side: Oswestry with six bars, the back's Million with two, the
    // neck's with none; the front and back figures below them.
    const auto boxes = drawn.ofKind(DrawRecord::Rectangle);
    // The boxes come chart by chart, each frame before its bars: 0 is the Oswestry frame and 1 to
    // 6 its bars, 7 the back's frame and 8 to 9 its bars, 10 the neck's empty frame. The indexes
    // below depend on this order.
    ASSERT_EQ(boxes.size(), 3u + 6 + 2);
    EXPECT_LT(boxes[0].rect.right, boxes[7].rect.left);
    EXPECT_LT(boxes[7].rect.right, boxes[10].rect.left);
    EXPECT_GT(boxes[6].rect.height(), boxes[1].rect.height()) << "60 stands higher than 10";
    for (const char* title : {"Oswestry", "Selän Million", "Niskan Million"})
        EXPECT_NE(drawn.findText(L1(title)), nullptr) << title;
}

TEST_F(ClinicPagesTest, AGroupsPageShowsItsMeansAndTheItemMeansWithTheirCounts) {
    // The first fillings of the chosen group are 20 and 40, mean 30 over two patients. Only one of
    // them has a second filling, so that mean is 40 with a count of 1, and the change is (40 - 30)
    // / 30 = +33%.
    loadText("asiakas {\n henkilötunnus = \"1\"\n ryhmä = \"Selkäkoulu\"\n tulopäivä = \"2.1.1995\"\n" +
             oswestry(20, "2.1.1995") + oswestry(40, "9.1.1995") + "}\n" +
             "asiakas {\n henkilötunnus = \"2\"\n ryhmä = \"Selkäkoulu\"\n tulopäivä = \"2.1.1995\"\n" +
             oswestry(40, "2.1.1995") + "}\n" +
             "asiakas {\n henkilötunnus = \"3\"\n ryhmä = \"Niskakoulu\"\n tulopäivä = \"2.1.1995\"\n" +
             oswestry(100, "2.1.1995") + "}\n");
    Node* groups = BuildGroupChoiceList();
    // The wanted group is found at 2 although its patients were loaded first, so the place in the
    // list does not follow the order of loading. The page's text below confirms which group it is.
    Node* chosen = GroupChoiceAt(groups, 2);
    ASSERT_NE(chosen, nullptr);
    // The order matters: GroupSummary makes the "ryhmäyhteenveto" block, which is then looked up
    // and handed to GroupMeans, and the page is drawn from it last.
    EXPECT_EQ(GroupSummary(chosen), 1);
    Node* summary = top("ryhmäyhteenveto");
    ASSERT_NE(summary, nullptr);
    GroupMeans(summary);
    const DrawRecording& drawn = show(L1("ryhmäsivu").c_str(), summary, chosen);
    // The drawn text is Latin-1 while the literals here are UTF-8, so a name with ä matches only
    // after L1.
    EXPECT_NE(drawn.findText(L1("Selkäkoulu")), nullptr);
    EXPECT_NE(drawn.findText("2.1.1995"), nullptr);
    // The first fillings of both patients, then the second of one.
    for (const char* cell : {"30.0", "40.0 +33%", "30.0 (2)", "40.0 (1)"}) EXPECT_NE(drawn.findText(cell), nullptr) << cell;
    EXPECT_EQ(drawn.findText("100.0"), nullptr) << "the other group stays out";
    // Released last, because chosen was taken from this list and the page reads it as its second
    // record.
    ReleaseGroupChoiceList(groups);
}

TEST_F(ClinicPagesTest, ThePainPicturesPageShowsTheMarksOnTheirFigures) {
    // The drawing stands at the top level here, not inside the patient, and is passed to the page
    // as its first record with no second one.
    loadText(
        "asiakas {\n sukunimi = \"Virtanen\"\n etunimi = \"Aino\"\n}\n"
        "kuva-alue {\n bitmap = \"takakuva\"\n mittauskerta = \"M2\"\n kyselypäivä = \"3.3.1995\"\n"
        " paikkatieto {\n  merkki = \"X\"\n  x = \"35\"\n  y = \"60\"\n }\n}\n");
    const DrawRecording& drawn = show("kipukuvat", top("kuva-alue"), nullptr);
    EXPECT_NE(drawn.findText("M2"), nullptr);
    EXPECT_NE(drawn.findText("3.3.1995"), nullptr);
    const DrawRecord* mark = drawn.findText("X");
    ASSERT_NE(mark, nullptr);
    const Rect client = GetClientRect(m_page->hwnd());
    // The page is 190 units wide and the back figure begins at 100, so the mark's centre belongs
    // at 135 / 190 of the client width. In a client area 570 pixels wide that would be pixel 405;
    // one pixel is allowed for rounding.
    EXPECT_NEAR((mark->rect.left + mark->rect.right) / 2.0, (100 + 35) * client.width() / 190.0, 1)
        << "on the back figure, 35 units in";
}

// The edition's own dispositions and lists with the pages, as its start-up reads them.
class ClinicEditionTest : public ClinicPagesTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: it opens the frame and loads the page definitions
        // that the entries and lists loaded below refer to.
        ClinicPagesTest::SetUp();
        RegisterFormsFunctions();
        loadText(installationFile("clinic/talle/klinikka"));
        loadText(installationFile("clinic/talle/listat"));
    }
    void TearDown() override {
        // The figures hang on App(), which outlives a test. Releasing them here and not at the end
        // of the test body means it also happens when an ASSERT ends the test early.
        App().FrontFigure = ReleasePicture(App().FrontFigure);
        App().BackFigure = ReleasePicture(App().BackFigure);
        ClinicPagesTest::TearDown();
    }
    // Runs the entry of the disposition window whose text is utf8Text; false when none has it.
    bool run(DispoWindow& w, const char* utf8Text) {
        // The loop ends at the first index for which EntryAt gives null. RunEntry takes the same
        // index, so the count must include the entries that are skipped.
        for (int64_t i = 0; Node* entry = EntryAt(w.disposition(), i); ++i) {
            if (TextEqual(ValueIn(entry, "teksti"), L1(utf8Text).c_str()) != 1) continue;
            RunEntry(w, i);
            // Lets the messages the entry has posted run out, so that a window it opens is there
            // when the caller looks for it.
            test::RunUntilIdle();
            return true;
        }
        return false;
    }
    // The print page window open among the frame's children, or null.
    TulosteWindow* pageWindow() {
        // The frame's children also include the disposition and list windows, for which the cast
        // gives null. With several pages open this would return the first one in the order of the
        // children.
        for (WindowHandle child : m_frame->children())
            if (auto* page = dynamic_cast<TulosteWindow*>(WindowFromHandle(child))) return page;
        return nullptr;
    }
    const DrawRecording& repaint(TulosteWindow* page) {
        // A new recording, so that what was drawn while the page opened does not add to the
        // counts.
        DrawRecording& r = test::StartRecording(page->hwnd());
        InvalidateRect(page->hwnd());
        UpdateWindow(page->hwnd());
        return r;
    }
};

TEST_F(ClinicEditionTest, ThePatientsDispositionSummarisesAndShowsThePatientsPage) {
    // The second value is half the first, so its cell must show (25 - 50) / 50 = -50%.
    loadText("asiakas {\n henkilötunnus = \"010160-123A\"\n sukunimi = \"Virtanen\"\n etunimi = \"Aino\"\n" +
             oswestry(50, "1.2.1995") + oswestry(25, "1.3.1995") + "}\n");
    DispoWindow* w = OpenDisposition(m_frame, "Potilas", App().DefinitionRoot, top("asiakas"), "potilas", true);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(run(*w, "Potilastuloste"));
    TulosteWindow* page = pageWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetWindowText(page->hwnd()), "Potilas");
    EXPECT_EQ(page->pageName(), "potilassivu");
    const DrawRecording& drawn = repaint(page);
    EXPECT_NE(drawn.findText("50.0"), nullptr) << "the summary was made before the page opened";
    EXPECT_NE(drawn.findText("25.0 -50%"), nullptr);
    // Three chart frames and the two Oswestry bars; the patient has no Million fillings, so the
    // other two charts have no bars.
    EXPECT_EQ(drawn.ofKind(DrawRecord::Rectangle).size(), 3u + 2);

    // A click on the line of the Oswestry fillings opens their list.
    std::vector<std::string> opened;
    static std::vector<std::string>* s_opened = &opened;
    // Takes the place of the real list window: it notes the title and opens nothing, so what the
    // click asked for can be read from opened.
    ShellHooks().listWindow = [](WindowHandle, WindowHandle, const char* title, Node*, Node*, bool) -> WindowHandle {
        s_opened->push_back(title);
        return kNoWindow;
    };
    const DrawRecord* line = drawn.findText("Oswestry-kyselyt");
    ASSERT_NE(line, nullptr);
    // The click lands three pixels from the right edge, far from the text, so it is the whole
    // width of the line that must answer and not just its words.
    test::Click(page->hwnd(), {GetClientRect(page->hwnd()).width() - 3, line->rect.top + 1});
    EXPECT_EQ(opened, std::vector<std::string>{"Oswestry-kyselyt"});
}

// The pain drawing as the pen questionnaire leaves it in a patient: one block per figure, a
// block per mark, the mark's place in millimetres of the pen's 68 x 170 picture area.
std::string drawing(const char* figure, const char* day, int x, int y) {
    // The mittauskerta is the same in all the drawings, so only the figure and the day tell them
    // apart.
    return " kuva-alue {\n  bitmap = \"" + std::string(figure) + "\"\n  mittauskerta = \"M1\"\n  kyselypäivä = \"" +
           day + "\"\n  paikkatieto {\n   merkki = \"X\"\n   x = \"" + std::to_string(x) + "\"\n   y = \"" +
           std::to_string(y) + "\"\n  }\n }\n";
}

TEST_F(ClinicEditionTest, ThePatientsPainDrawingsOpenFromTheirListWithTheMarksOnBothFigures) {
    const std::string figure = path("kuva.bmp");
    // One picture serves for both figures. Its 20 by 50 has the proportions of the 68 by 170 area,
    // as both ratios are 0.4.
    test::WriteBytes(figure, test::DibBytes(test::DibFile{20, 50, 8, 40, 0, {kBlack}, {}}));
    App().FrontFigure = LoadPicture(figure.c_str());
    App().BackFigure = LoadPicture(figure.c_str());
    // Two drawings share the day 2.3.1995, one for each figure, while the front one of 9.3.1995
    // has no partner. The page must pair by day, or the third mark would show up on it.
    loadText("asiakas {\n henkilötunnus = \"131052-308T\"\n sukunimi = \"Virtanen\"\n" +
             drawing("etukuva", "2.3.1995", 34, 51) + drawing("takakuva", "2.3.1995", 34, 102) +
             drawing("etukuva", "9.3.1995", 10, 20) + "}\n");
    DispoWindow* w = OpenDisposition(m_frame, "Potilas", App().DefinitionRoot, top("asiakas"), "potilas", true);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(run(*w, "Kipupiirrokset"));
    ListaWindow* list = nullptr;
    for (WindowHandle child : m_frame->children())
        if (auto* found = dynamic_cast<ListaWindow*>(WindowFromHandle(child))) list = found;
    ASSERT_NE(list, nullptr) << "the entry opens the list of the patient's drawings";
    EXPECT_EQ(GetWindowText(list->hwnd()), L1("Kipupiirrokset"));
    // Return opens the row the list starts on, which the marks checked below show to be the front
    // drawing of 2.3.1995.
    test::SendKey(list->hwnd(), VK_RETURN);
    test::RunUntilIdle();

    TulosteWindow* page = pageWindow();
    ASSERT_NE(page, nullptr) << "the drawing opens its page";
    EXPECT_EQ(GetWindowText(page->hwnd()), "Kipukuvat");
    EXPECT_EQ(page->pageName(), "kipukuvat");
    EXPECT_STREQ(ValueIn(page->firstRecord(), "bitmap"), "etukuva");
    EXPECT_STREQ(ValueIn(page->secondRecord(), "bitmap"), "takakuva") << "the back figure of the same day";
    const DrawRecording& drawn = repaint(page);
    std::vector<DrawRecord> marks;
    for (const DrawRecord& text : drawn.ofKind(DrawRecord::Text))
        if (text.text == "X") marks.push_back(text);
    ASSERT_EQ(marks.size(), 2u) << "one mark on each figure; the later day's stays out";
    // Each figure is as large on the page as on the pen, so a mark keeps its place on the body.
    const auto figures = drawn.ofKind(DrawRecord::BitmapBlt);
    ASSERT_EQ(figures.size(), 2u);
    const Rect client = GetClientRect(page->hwnd());
    const struct { double x, y; } tapped[] = {{34, 51}, {34, 102}};
    // Figures, marks and tapped places are paired by index, which relies on the front being drawn
    // before the back in both kinds of record.
    for (size_t i = 0; i < 2; ++i) {
        const Rect& figure = figures[i].rect;
        EXPECT_NEAR(figure.width(), 68 * client.width() / 190.0, 1);
        EXPECT_NEAR(figure.height(), 170 * client.height() / 280.0, 1);
        const Rect& mark = marks[i].rect;
        // The share of the figure is compared, not the pixels: 34 / 68 is halfway across, while 51
        // / 170 and 102 / 170 are 0.3 and 0.6 of the way down.
        EXPECT_NEAR((mark.left + mark.right) / 2.0, figure.left + tapped[i].x / 68 * figure.width(), 1.5) << i;
        EXPECT_NEAR((mark.top + mark.bottom) / 2.0, figure.top + tapped[i].y / 170 * figure.height(), 1.5) << i;
    }
}

TEST_F(ClinicEditionTest, TheGroupChosenInTheMenuIsTheGroupPagesGroup) {
    // The values 20 and 60 have the mean 40, which neither patient holds, so a page that showed
    // one patient's own figures would fail.
    loadText("asiakas {\n henkilötunnus = \"1\"\n ryhmä = \"Selkäkoulu\"\n tulopäivä = \"2.1.1995\"\n" +
             oswestry(20, "2.1.1995") + "}\n" + "asiakas {\n henkilötunnus = \"2\"\n ryhmä = \"Selkäkoulu\"\n"
             " tulopäivä = \"2.1.1995\"\n" + oswestry(60, "2.1.1995") + "}\n");
    DispoWindow* w = OpenDisposition(m_frame, "Dispositio", App().DefinitionRoot, nullptr, "klinikka", true);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(run(*w, "Valitse ryhmä ja tulopäivä"));
    ASSERT_NE(w->groupList(), nullptr);
    // Stands for picking the first group in the menu. The message is sent and not posted, so it
    // has been handled before chosenGroup() is read.
    SendMessage(w->hwnd(), kChosenGroup, 1);
    ASSERT_NE(w->chosenGroup(), nullptr);
    ASSERT_TRUE(run(*w, "Ryhmän tuloste"));
    TulosteWindow* page = pageWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pageName(), L1("ryhmäsivu"));
    // The same node and not an equal copy: the page reads the very group that the disposition
    // window holds as chosen.
    EXPECT_EQ(page->secondRecord(), w->chosenGroup());
    const DrawRecording& drawn = repaint(page);
    EXPECT_NE(drawn.findText(L1("Selkäkoulu")), nullptr);
    EXPECT_NE(drawn.findText("40.0"), nullptr) << "the group's mean of its first fillings";
    EXPECT_NE(drawn.findText("40.0 (2)"), nullptr) << "an item's mean over two patients";
}

}  // namespace
}  // namespace taskora
