// The program's resources by name: menus with their commands, the accelerator table and
// the pictures.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/latin1.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/resources.h"

namespace taskora {
namespace {

TEST(ResourcesTest, MenusLoadByNameWithoutRegardToCase) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, const char*>> items;  // a few commands and their texts
    };
    // The same menu is asked for in capitals and in small letters, with different commands, so
    // both spellings must reach the full menu.
    const Case cases[] = {
        {"DATEMENU", {{101, "Päivä"}, {104, "Vuosi"}, {110, "Tänään"}, {112, "Seuraava"}, {131, "Työviikko"}}},
        {"datemenu", {{111, "Edellinen"}}},
        {"IDIAMIN", {{101, "Print"}, {102, "Printer setup..."}, {103, "Exit"}, {104, "Korpulle"}, {105, "Korpulta"}}},
        {"ListaMenu", {{101, "Lisää solu"}, {180, "Poistu"}}},
        {"MODEMMENU", {{101, "Puhdista näyttö"}, {103, "Lähetä tiedosto"}, {104, "Escape"}, {107, "Lähetä viesti"}, {110, "Hello5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = LoadMenu(c.name);
        // The menu is used right below, so a missing one has to end the test here; the remaining
        // cases are then not run.
        ASSERT_NE(menu, nullptr);
        for (const auto& [command, text] : c.items) EXPECT_EQ(menu->textOf(command), L1(text)) << command;
    }
    // An unknown name gives null, not an empty menu, so callers can tell the two apart.
    EXPECT_EQ(LoadMenu("NOSUCHMENU"), nullptr);
}

TEST(ResourcesTest, MenuCommandsAreTheOnesTheWindowsAnswer) {
    struct Case {
        const char* name;
        uint32_t first, last;
        size_t count;  // 0: any
    };
    // Where the count equals the span, nothing may be left out: IDIAMIN has 5 commands from 101 to
    // 105, so with no duplicates every number is used. DATEMENU has 12 between 101 and 131 and
    // therefore gaps.
    const Case cases[] = {{"DATEMENU", 101, 131, 12}, {"IDIAMIN", 101, 105, 5}, {"LISTAMENU", 101, 180, 0}, {"MODEMMENU", 101, 110, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = LoadMenu(c.name);
        ASSERT_NE(menu, nullptr);
        std::vector<uint32_t> commands = menu->commands();
        if (c.count) {
            EXPECT_EQ(commands.size(), c.count);
        }
        EXPECT_EQ(*std::min_element(commands.begin(), commands.end()), c.first);
        EXPECT_EQ(*std::max_element(commands.begin(), commands.end()), c.last);
        // adjacent_find compares neighbours only, so the copy is sorted first: 101, 103, 101
        // becomes 101, 101, 103 and the pair is found.
        std::vector<uint32_t> sorted = commands;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a command twice";
    }
}

TEST(ResourcesTest, FileCommandsTableHasTheEditKeys) {
    auto table = LoadAccelerators("FileCommands");
    ASSERT_NE(table, nullptr);
    struct Case {
        uint32_t key;
        bool shift, control, alt;
        uint32_t command;
    };
    // The modifiers must match exactly, and 0 means no command. Delete cuts with Shift and clears
    // with Control, but alone it is not in the table and stays free for ordinary editing; F3
    // likewise loses its command once Shift is held.
    const Case cases[] = {
        {VK_DELETE, true, false, false, CM_EDITCUT},  {VK_INSERT, false, true, false, CM_EDITCOPY},
        {VK_INSERT, true, false, false, CM_EDITPASTE}, {VK_DELETE, false, true, false, CM_EDITCLEAR},
        {VK_BACK, false, false, true, CM_EDITUNDO},    {VK_F3, false, false, false, CM_EDITFINDNEXT},
        {VK_DELETE, false, false, false, 0},           {VK_F3, true, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->commandFor(c.key, c.shift, c.control, c.alt), c.command) << c.key;
    // Tables are found without regard to case, as menus are, and an unknown name gives null.
    EXPECT_NE(LoadAccelerators("FILECOMMANDS"), nullptr);
    EXPECT_EQ(LoadAccelerators("EditCommands"), nullptr);
}

TEST(ResourcesTest, PicturesHaveTheirSizes) {
    // The icons are numbered 1 to 9 without a gap; ICON_10 below checks that the row ends there.
    for (int n = 1; n <= 9; ++n) {
        std::string name = "ICON_" + std::to_string(n);
        Bitmap icon = LoadIcon(name);
        EXPECT_EQ(icon.width(), 32) << name;
        EXPECT_EQ(icon.height(), 32) << name;
        EXPECT_FALSE(LoadIcon("icon_" + std::to_string(n)).isEmpty());
    }
    for (const char* name : {"BITMAP_2", "bitmap_3"}) {
        Bitmap b = LoadBitmap(name);
        EXPECT_EQ(b.width(), 16) << name;
        EXPECT_EQ(b.height(), 16) << name;
    }
    // Both start at -1, outside any picture, so the pixel check below depends on the call having
    // filled them in.
    int hx = -1, hy = -1;
    Bitmap pen = LoadCursorPicture("Cursor_1", &hx, &hy);
    EXPECT_EQ(pen.width(), 32);
    EXPECT_EQ(pen.pixel(hx, hy), kBlack);  // the hot spot is the pen's tip
    // A missing picture comes back as an empty bitmap, where menus and accelerator tables give
    // null.
    EXPECT_TRUE(LoadBitmap("BITMAP_9").isEmpty());
    EXPECT_TRUE(LoadIcon("ICON_10").isEmpty());
}

TEST(ResourcesTest, PrintingStringsByNumber) {
    EXPECT_EQ(LoadString(32512), " on ");
    // The text is a format with two %s, so whoever prints it must supply two strings, in this
    // order.
    EXPECT_EQ(LoadString(32513), "'%s' not printed. %s.");
    EXPECT_EQ(LoadString(32516), "Printing canceled.");
    EXPECT_EQ(LoadString(32519), "Print Error");
    // A number without a string gives an empty text rather than an error.
    EXPECT_EQ(LoadString(32520), "");
}

TEST(ResourcesTest, XpmReaderRefusesBrokenTexts) {
    // The header reads width 2, height 1, 2 colours, 1 character per pixel. That calls for 1
    // header line, 2 colour lines and 1 row, the 4 lines passed below.
    const char* const good[] = {"2 1 2 1", "a c #FF0000", "b c None", "ab"};
    Bitmap b = ParseXpm(good, 4);
    ASSERT_EQ(b.width(), 2);
    EXPECT_EQ(b.pixel(0, 0), RGB(255, 0, 0));
    // The transparent colour None becomes white.
    EXPECT_EQ(b.pixel(1, 0), kWhite);
    struct Case {
        std::vector<const char*> lines;
    };
    // Each text breaks one rule of the good one above. The line count needed is 1 + colours +
    // height: with 3 colours and 1 row that is 5, but only 3 lines are given. With 2147483647
    // colours the sum does not fit an int, so the count has to be checked before it is added.
    const Case broken[] = {
        {{"2 1 2 1", "a c #FF0000", "b c None"}},          // a row missing
        {{"2 1 2 1", "a c #FF0000", "b c None", "a"}},     // a short row
        {{"2 1 2 1", "a c #FF0000", "b c None", "ax"}},    // an unknown colour key
        {{"2 x 2 1", "a c #FF0000", "b c None", "ab"}},    // no size
        {{"99999 1 1 1", "a c #FF0000", "a"}},             // far too wide
        {{"2 1 1 1", "a c #GG0000", "aa"}},                // not a colour
        {{"1 1 2147483647 1", "a c #FF0000", "a"}},        // a colour count that overflows the line sum
        {{"1 1 3 1", "a c #FF0000", "a"}},                 // more colours than lines
        {{}},
    };
    // The reader learns the number of lines only from the second argument and must not look beyond
    // it; the last case passes 0.
    for (const Case& c : broken) EXPECT_TRUE(ParseXpm(c.lines.data(), static_cast<int>(c.lines.size())).isEmpty());
    // The count claims 3 lines, so the null pointer itself has to be checked before the header is
    // read.
    EXPECT_TRUE(ParseXpm(nullptr, 3).isEmpty());
}

}  // namespace
}  // namespace taskora
