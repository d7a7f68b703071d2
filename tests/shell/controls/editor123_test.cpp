// The long-text editor: its buttons and edit control, the field's label drawn word-wrapped
// at the field's text size, OK copying back and CANCEL not, and the 1,023-character limit
// that never cuts a longer stored text.
#include "shell/controls/editor123.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/mdi.h"
#include "platform/test_support.h"
#include "shell/controls/edit_field.h"
#include "shell/controls/my_edit_window.h"
#include "tests/shell/controls/control_fixture.h"

namespace taskora {
namespace {

// Opens the long-text editor on a field and follows the text both ways. The field sits on the
// fixture's board while the editor is a child of an MDI frame, and the two are tied only by the
// field's window handle. Text goes from field to editor on opening and returns only through OK.
// Closing and layout are checked after RunUntilIdle, once queued messages have been handled.
class Editor123Test : public ControlTest {
protected:
    // The base goes first, because it creates the board that field() places its fields on.
    void SetUp() override {
        ControlTest::SetUp();
        m_frame = openMdiFrame("kehys", 1000, 700);
        ASSERT_NE(m_frame, nullptr);
    }
    MyEditWindow* field(const std::string& text) {
        auto* f = new MyEditWindow(7, text);
        EXPECT_EQ(f->place(m_board, 10, 10, 200, 24), 1);
        return f;
    }
    // Opens the editor and gives it a fixed size, so the tests do not depend on where the frame
    // puts a new child. The result is null if the window is not an Editor123.
    Editor123* editor(MyEditWindow* f) {
        const WindowHandle h = OpenLongTextEditor(m_frame, "Tekstinsyöttö", f->hwnd());
        EXPECT_NE(h, kNoWindow);
        MoveWindow(h, 0, 0, 500, 300);
        test::RunUntilIdle();
        return dynamic_cast<Editor123*>(WindowFromHandle(h));
    }
    PushButton* findButton(Editor123* e, int id) {
        return dynamic_cast<PushButton*>(WindowFromHandle(e->button(id)));
    }
    // The screen's pixels per millimetre down, as the editor reads them.
    double verticalPixelsPerMm(WindowHandle w) {
        // The cast comes before the division, so the fraction of a pixel per millimetre is kept.
        auto dc = GetDC(w);
        return double(dc->GetDeviceCaps(VERTRES)) / dc->GetDeviceCaps(VERTSIZE);
    }

    MdiFrame* m_frame = nullptr;
};

TEST_F(Editor123Test, ButtonsAndTheEditControlAndTheFieldsTextInIt) {
    MyEditWindow* f = field("Selkä kipeytyi\r\nmaaliskuussa");
    Editor123* e = editor(f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(GetClassName(e->hwnd()), "Editor123");
    struct Want {
        int id;
        const char* text;
        Rect place;
    } buttons[] = {{kEditorOk, "OK", {10, 10, 70, 50}}, {kEditorCancel, "CANCEL", {80, 10, 140, 50}}};
    for (const Want& b : buttons) {
        PushButton* p = findButton(e, b.id);
        ASSERT_NE(p, nullptr) << b.text;
        EXPECT_EQ(GetWindowText(p->hwnd()), b.text);
        EXPECT_EQ(GetWindowRect(p->hwnd()), b.place) << b.text;
    }
    ASSERT_NE(e->editControl(), nullptr);
    EXPECT_EQ(e->editControl()->text(), f->text());
    // The edit control has the focus from the start, so the user can type without clicking first.
    EXPECT_EQ(GetFocus(), e->editControl()->hwnd());
    const Rect client = GetClientRect(e->hwnd());
    // The top at 60 is the buttons' bottom edge at 50 plus a gap of 10; the other sides keep a
    // margin of 10.
    EXPECT_EQ(GetWindowRect(e->editControl()->hwnd()), (Rect{10, 60, client.right - 10, client.bottom - 10}));
    // A second size shows that the edit control is laid out again on resizing, with its top still
    // at 60.
    MoveWindow(e->hwnd(), 0, 0, 640, 480);
    test::RunUntilIdle();
    const Rect bigger = GetClientRect(e->hwnd());
    EXPECT_EQ(GetWindowRect(e->editControl()->hwnd()), (Rect{10, 60, bigger.right - 10, bigger.bottom - 10}));
}

TEST_F(Editor123Test, TheLabelIsDrawnWordWrappedAtTheFieldsTextSize) {
    MyEditWindow* f = field("");
    f->setLabels("Kuvaile kivun alkaminen ja kulku omin sanoin", "toinen");
    f->setTextSize(8);
    Editor123* e = editor(f);
    // Recording starts before the window is invalidated, so it holds the complete paint that
    // UpdateWindow forces.
    DrawRecording& drawn = test::StartRecording(e->hwnd());
    InvalidateRect(e->hwnd());
    UpdateWindow(e->hwnd());
    const auto texts = drawn.ofKind(DrawRecord::Text);
    ASSERT_GE(texts.size(), 2u) << "wrapped";
    std::string all;
    const Rect client = GetClientRect(e->hwnd());
    const int expectedHeight = EditorLabelHeight(8, verticalPixelsPerMm(e->hwnd()));
    for (const DrawRecord& t : texts) {
        // Each wrapped line is a text record of its own. Joined with single blanks they must give
        // the label back, which shows that no word was lost, split or drawn out of order.
        all += (all.empty() ? "" : " ") + t.text;
        // The label's area begins 10 pixels right of CANCEL, whose right edge is at 140.
        EXPECT_GE(t.rect.left, 150);
        EXPECT_LE(t.rect.right, client.right);
        // A centred line has the same left and right sum as its area. Halving an odd remainder can
        // shift it, so a difference of 1 is allowed.
        EXPECT_LE(std::abs((t.rect.left + t.rect.right) - (150 + client.right)), 1) << "centred: " << t.text;
        EXPECT_EQ(t.font.face, "Arial");
        EXPECT_EQ(t.font.weight, 400);
        EXPECT_EQ(t.font.height, expectedHeight);
        // The width follows from the height: a height of 20 gives 7.64, rounded to 8.
        EXPECT_EQ(t.font.width, static_cast<int>(std::lround(0.382 * expectedHeight)));
    }
    EXPECT_EQ(texts[0].rect.top, 0);
    EXPECT_EQ(all, "Kuvaile kivun alkaminen ja kulku omin sanoin");

    // Too small a window shows no label.
    MoveWindow(e->hwnd(), 0, 0, 140, 300);
    test::RunUntilIdle();
    DrawRecording& small = test::StartRecording(e->hwnd());
    InvalidateRect(e->hwnd());
    UpdateWindow(e->hwnd());
    EXPECT_TRUE(small.ofKind(DrawRecord::Text).empty());

    EXPECT_EQ(EditorLabel("eka", "toka"), "eka");
    EXPECT_EQ(EditorLabel("", "toka"), "toka");
    EXPECT_EQ(EditorLabel("", ""), "Tuntematon teksti");
    // Millimetres times pixels per millimetre: 5 × 4 = 20. A negative size is replaced by 5 mm,
    // and the result is capped at 4000.
    EXPECT_EQ(EditorLabelHeight(5, 4), 20);
    EXPECT_EQ(EditorLabelHeight(-1, 4), 20) << "no size is 5 mm";
    EXPECT_EQ(EditorLabelHeight(1e9, 4), 4000) << "as high as fonts go";
}

TEST_F(Editor123Test, OkCopiesTheTextBackAndCancelDoesNot) {
    struct Case {
        const char* what;
        int button;
        bool copied;
    } cases[] = {{"OK", kEditorOk, true}, {"CANCEL", kEditorCancel, false}};
    for (const Case& c : cases) {
        MyEditWindow* f = field("alku");
        Editor123* e = editor(f);
        // The handle is taken before the click, because the click closes the editor and e must not
        // be used after that.
        const WindowHandle h = e->hwnd();
        e->editControl()->setText("uusi teksti");
        findButton(e, c.button)->click();
        test::RunUntilIdle();
        EXPECT_FALSE(IsWindow(h)) << c.what;
        EXPECT_EQ(f->text(), c.copied ? "uusi teksti" : "alku") << c.what;
        DestroyWindow(f->hwnd());
    }
    // The field went first: OK copies nothing and the editor still closes.
    MyEditWindow* f = field("alku");
    Editor123* e = editor(f);
    const WindowHandle h = e->hwnd();
    const WindowHandle gone = f->hwnd();
    // The editor is still open on this field, so OK has to cope with a handle whose window no
    // longer exists.
    DestroyWindow(gone);
    findButton(e, kEditorOk)->click();
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(OpenLongTextEditor(m_frame, "x", gone), kNoWindow) << "no editor on a field that is gone";
}

TEST_F(Editor123Test, TheEditorHoldsWhatAFieldTakesAndNeverCutsALongerStoredText) {
    MyEditWindow* f = field("");
    Editor123* e = editor(f);
    const WindowHandle edit = e->editControl()->hwnd();
    test::SendKey(edit, 'A');
    ASSERT_EQ(e->editControl()->text(), "a") << "keys type into the editor";
    // With the "a" already there, 1,022 of the 2,000 characters fit.
    SetClipboardText(std::string(2000, 'k'));
    test::SendKey(edit, 'V', test::kControl);
    EXPECT_EQ(e->editControl()->text().size(), kFieldTextLimit) << "a paste brings in what fits";
    test::SendKey(edit, 'Z');
    // Return would add a line break to the text, so the limit has to hold for it as well as for
    // letters.
    test::SendKey(edit, VK_RETURN);
    EXPECT_EQ(e->editControl()->text().size(), kFieldTextLimit) << "typing stops at the limit";
    // An insert at the selection obeys the limit even when code makes it, unlike the loading of a
    // stored text below.
    e->editControl()->replaceSelection("program");
    EXPECT_EQ(e->editControl()->text().size(), kFieldTextLimit) << "and so does the program's insert";
    findButton(e, kEditorOk)->click();
    test::RunUntilIdle();
    EXPECT_EQ(f->textLength(), kFieldTextLimit);

    // 1,500 is over the limit. Opening the editor and pressing OK without a change must leave all
    // of it, or merely looking at a long text would shorten it.
    const std::string stored(1500, 's');
    f->setText(stored);
    Editor123* again = editor(f);
    EXPECT_EQ(again->editControl()->text(), stored);
    findButton(again, kEditorOk)->click();
    test::RunUntilIdle();
    EXPECT_EQ(f->text(), stored);
}

}  // namespace
}  // namespace taskora
