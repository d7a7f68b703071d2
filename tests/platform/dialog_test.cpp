// Dialogs from the resources: built, filled and answering their buttons.
#include <gtest/gtest.h>

#include "core/latin1.h"
#include "platform/dialog.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using DialogTest = PlatformTest;

// Keeps its flag outside: the dialog object is gone once it closed.
class PrintingDialog : public DialogWindow {
public:
    explicit PrintingDialog(bool* aborted) : DialogWindow(*FindDialogTemplate("PRINTING")), m_aborted(aborted) {}
    bool onCommand(int id) override {
        *m_aborted = true;
        return DialogWindow::onCommand(id);
    }

private:
    bool* m_aborted;
};

TEST_F(DialogTest, ThePrintingDialogShowsItsTextsAndItsButtonAborts) {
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
    EXPECT_EQ(d->itemText(999), "");
    WindowHandle h = d->hwnd();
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
    Point size = DialogUnitsToPixels(220, 100);
    EXPECT_EQ(client.width(), size.x);
    WindowHandle h = d->hwnd();
    SendKey(h, VK_ESCAPE);
    EXPECT_FALSE(IsWindow(h));
}

}  // namespace
}  // namespace taskora::test
