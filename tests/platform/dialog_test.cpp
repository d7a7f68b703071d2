// Dialogs from the resources: built, filled and answering their buttons, without waiting
// and modally.
#include <gtest/gtest.h>

#include <functional>

#include "core/latin1.h"
#include "platform/dialog.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using DialogTest = PlatformTest;

// Keeps its flag outside: the dialog object is gone once it closed.
class PrintingDialog : public DialogWindow {
public:
    // The result of the lookup is dereferenced at once, so the named template must exist. The flag
    // must outlive the dialog.
    explicit PrintingDialog(bool* aborted) : DialogWindow(*FindDialogTemplate("PRINTING")), m_aborted(aborted) {}
    bool onCommand(int id) override {
        *m_aborted = true;
        // Any command sets the flag, not just the abort button's. It is set first because the base
        // class may close the dialog in answer to the command.
        return DialogWindow::onCommand(id);
    }

private:
    bool* m_aborted;
};

TEST_F(DialogTest, ThePrintingDialogShowsItsTextsAndItsButtonAborts) {
    // The class above asks for "PRINTING" and this line for "printing"; both must find a template,
    // so the case of the name does not matter.
    ASSERT_NE(FindDialogTemplate("printing"), nullptr);
    ASSERT_NE(FindDialogTemplate("AbortDialog"), nullptr);
    ASSERT_NE(FindDialogTemplate("PrinterSetup"), nullptr);
    EXPECT_EQ(FindDialogTemplate("NoSuchDialog"), nullptr);
    bool aborted = false;
    auto* d = new PrintingDialog(&aborted);
    ASSERT_EQ(d->open(kNoWindow), 1);
    EXPECT_EQ(GetWindowText(d->hwnd()), L1("Tulostetaan kuvaruutu"));
    EXPECT_EQ(d->itemText(403), L1("käynnissä..."));
    d->setItemText(401, L1("Tulostetaan 'Näyttö'"));
    EXPECT_EQ(d->itemText(401), L1("Tulostetaan 'Näyttö'"));
    d->setItemText(403, "Tulostetaan kuvapalanen numero 2");
    EXPECT_EQ(d->itemText(403), "Tulostetaan kuvapalanen numero 2");
    // An id that no item has gives an empty text, not a failure.
    EXPECT_EQ(d->itemText(999), "");
    // The handle is copied while the dialog still exists; after the click d must not be used, and
    // only the handle can be asked whether the window is gone.
    WindowHandle h = d->hwnd();
    // The cast gives null for an item of another kind as well as for a null item, so the assertion
    // below covers both.
    auto* button = dynamic_cast<PushButton*>(d->item(2));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(GetWindowText(button->hwnd()), L1("Keskeytä"));
    button->click();
    RunUntilIdle();
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(DialogTest, ThePrinterSetupListsPrintersInItsComboBox) {
    auto* d = new DialogWindow(*FindDialogTemplate("PrinterSetup"));
    ASSERT_EQ(d->open(kNoWindow), 1);
    auto* combo = dynamic_cast<ComboBox*>(d->item(100));
    ASSERT_NE(combo, nullptr);
    combo->setItems({"HP LaserJet III on LPT1:", "PDF on raportti.pdf"});
    combo->setSelection(1);
    EXPECT_EQ(combo->selection(), 1);
    EXPECT_EQ(combo->items().size(), 2u);
    Rect client = GetClientRect(d->hwnd());
    // The template's size is in dialog units, which have to be converted before they can be
    // compared with the client area's pixels. Only the width is checked.
    Point size = DialogUnitsToPixels(220, 100);
    EXPECT_EQ(client.width(), size.x);
    WindowHandle h = d->hwnd();
    SendKey(h, VK_ESCAPE);
    // No RunUntilIdle comes between the key and this check, so Escape has to close the dialog
    // before SendKey returns.
    EXPECT_FALSE(IsWindow(h));
}

// The printer set-up as a window would run it: OK takes the chosen line, "&Setup" ends
// the dialog with its own id.
class PrinterSetupDialog : public DialogWindow {
public:
    explicit PrinterSetupDialog(int* chosen) : DialogWindow(*FindDialogTemplate("PrinterSetup")), m_chosen(chosen) {}
    // The first printer is selected from the start, so pressing OK without touching the list
    // reports 0, as the last case of the modal test expects.
    void setupWindow() override {
        DialogWindow::setupWindow();
        if (auto* combo = dynamic_cast<ComboBox*>(item(100))) {
            combo->setItems({"HP LaserJet III on LPT1:", "PDF on raportti.pdf"});
            combo->setSelection(0);
        }
    }
    bool onCommand(int id) override {
        // The selection is read before the base class handles OK, while the combo box still
        // exists. Other ids leave the caller's variable alone, which is how -1 comes to mean that
        // OK was not pressed.
        if (id == 1)
            if (auto* combo = dynamic_cast<ComboBox*>(item(100))) *m_chosen = combo->selection();
        // The argument becomes the result of runModal. The id still goes on to the base class
        // afterwards.
        if (id == 101) endDialog(101);
        return DialogWindow::onCommand(id);
    }

private:
    int* m_chosen;
};

// Counts the clicks and keys that reach it.
class Owner : public Window {
public:
    Owner() : Window(ClassNamed("Tuloste")) {}
    // The comma operator counts the event first and then returns true.
    bool onMouseDown(MouseButton, Point, MouseKeys) override { return ++input, true; }
    bool onKeyDown(uint32_t) override { return ++input, true; }
    int input = 0;
};

// A failed ASSERT returns from this helper only, not from the test that called it, so the caller
// carries on after a failure here.
void clickItem(WindowHandle dialog, int id) {
    auto* d = dynamic_cast<DialogWindow*>(WindowFromHandle(dialog));
    ASSERT_NE(d, nullptr);
    auto* button = dynamic_cast<PushButton*>(d->item(id));
    ASSERT_NE(button, nullptr);
    button->click();
    RunUntilIdle();
}

TEST_F(DialogTest, AModalDialogReturnsHowItEnded) {
    struct Case {
        const char* what;
        // Plays the user's part: it runs from the script while runModal is still waiting, and gets
        // the dialog's handle.
        std::function<void(WindowHandle)> user;
        int result;
        int chosen;  // what OK took, -1: OK was not pressed
    };
    const Case cases[] = {
        {"OK with the second printer", [](WindowHandle d) {
             // Moves the choice from 0, set by setupWindow, to 1 before OK is clicked, so the
             // value taken must be the user's and not the initial one.
             dynamic_cast<ComboBox*>(dynamic_cast<DialogWindow*>(WindowFromHandle(d))->item(100))->setSelection(1);
             clickItem(d, 1);
         }, 1, 1},
        {"Cancel", [](WindowHandle d) { clickItem(d, 2); }, 2, -1},
        {"its own button", [](WindowHandle d) { clickItem(d, 101); }, 101, -1},
        {"Escape", [](WindowHandle d) { SendKey(d, VK_ESCAPE); }, 2, -1},
        {"closed from its title bar", [](WindowHandle d) { CloseWindow(d); }, 2, -1},
        {"destroyed by the program", [](WindowHandle d) { DestroyWindow(d); }, 2, -1},
        {"nobody acts: the default button, OK", [](WindowHandle) {}, 1, 0},
    };
    auto* owner = new Owner;
    ASSERT_EQ(owner->create(nullptr, "Potilas", 0, 0, 500, 400), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        int chosen = -1;
        WindowHandle seen = kNoWindow;
        // The script must be set before runModal, which does not return until the dialog has
        // ended. It captures by reference, which works because these locals live until the end of
        // the same round.
        ScriptDialog([&](WindowHandle d) {
            seen = d;
            EXPECT_TRUE(IsWindowVisible(d));
            // The owner takes no input while the dialog is up.
            Click(owner->hwnd(), {20, 20});
            SendKey(owner->hwnd(), VK_PRIOR);
            // Covers both the click and the key above, as either would have raised the counter.
            EXPECT_EQ(owner->input, 0);
            c.user(d);
        });
        EXPECT_EQ((new PrinterSetupDialog(&chosen))->runModal(owner->hwnd()), c.result);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_FALSE(IsWindow(seen));
        ASSERT_EQ(ShownDialogs().size(), 1u);
        EXPECT_EQ(ShownDialogs()[0].caption, "Select Printer");
        RunUntilIdle();
        Click(owner->hwnd(), {20, 20});  // and takes it again afterwards
        EXPECT_EQ(owner->input, 1);
        // The owner serves all the cases, so its counter goes back to 0 for the check inside the
        // next script.
        owner->input = 0;
    }
    // The last case's script does nothing, which makes the dialog fall back on its default button
    // and log that it did.
    EXPECT_NE(logText().find("Dialog \"Select Printer\": answered by its default button"), std::string::npos);
    // Headless and with no script at all, the default button answers too.
    int chosen = -1;
    EXPECT_EQ((new PrinterSetupDialog(&chosen))->runModal(owner->hwnd()), 1);
    EXPECT_EQ(chosen, 0);
    // A dialog whose default button is Cancel ends with Cancel.
    EXPECT_EQ((new DialogWindow(*FindDialogTemplate("AbortDialog")))->runModal(kNoWindow), 2);
}

// Goes as soon as it is made.
class StillbornDialog : public DialogWindow {
public:
    StillbornDialog() : DialogWindow(*FindDialogTemplate("PrinterSetup")) {}
    // Creation reports success although the window is already destroyed, so runModal can notice
    // only by finding the window gone.
    bool onCreate() override {
        DestroyWindow(hwnd());
        return true;
    }
};

TEST_F(DialogTest, AModalDialogThatCannotBeShownReturnsAtOnce) {
    bool ran = false;
    ScriptDialog([&](WindowHandle) { ran = true; });
    // The result is -1 here, unlike the 2 returned when a dialog already on show is destroyed.
    EXPECT_EQ((new StillbornDialog)->runModal(kNoWindow), -1);
    RunUntilIdle();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(ShownDialogs().empty());
}

}  // namespace
}  // namespace taskora::test
