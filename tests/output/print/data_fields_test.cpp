// The '#' fields of area texts: each takes the area's next "tietokenttä" block, which names
// a key of the record itself or of the record's last block of a name, or a sum over the
// blocks of the last one's day.
#include "output/print/data_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "output/print/page_blocks.h"
#include "tests/output/print/print_page_fixture.h"

namespace taskora {
namespace {

// Expands the '#' marks of an area's text from that area's field blocks and compares the result
// with what the patient record holds. A test loads the patient and the page definition as text;
// expand() then finds the first area of the first page, turns the text into Latin-1 and hands both
// to expandDataFields. The blocks are looked up at each call, so both texts must be loaded before
// it.
class DataFieldsTest : public test::PrintPageTest {
protected:
    std::string expand(const char* utf8Text) {
        char target[kExpandedTextSize];
        Node* area = FirstBlockNamed(FirstBlockNamed(top("tulostesivu"), "sivu"), "alue");
        return expandDataFields(L1(utf8Text).c_str(), area, top("potilas"), target, sizeof target);
    }
};

// The last two fillings share a day and the first does not. A sum over the last day is therefore
// 12 + 7.4 = 19.4, shown as 19; with the first filling it would be 29.
const char* kPatient =
    "potilas {\n nimi = \"Aino\"\n ikä = \"41\"\n"
    " oswestrykysely {\n  kyselypäivä = \"1.2.1995\"\n  pisteet = \"10\"\n }\n"
    " oswestrykysely {\n  kyselypäivä = \"3.4.1995\"\n  pisteet = \"12\"\n }\n"
    " oswestrykysely {\n  kyselypäivä = \"3.4.1995\"\n  pisteet = \"7.4\"\n }\n"
    "}\n";

std::string page(const std::string& fields) {
    return "tulostesivu {\n sivu {\n  nimi = \"p\"\n  alue {\n" + fields + "  }\n }\n}\n";
}

// The order of the two "taso" keys carries the meaning: the first stands for the record, the
// second for a block within it. Without block only the first is written, and the field reads the
// record's own key.
std::string field(const char* key, const char* block = nullptr, bool sum = false) {
    std::string f = "   tietokenttä {\n    taso = \"potilas\"\n    nimi = \"" + std::string(key) + "\"\n";
    if (sum) f += "    laskenta = \"summa\"\n";
    if (block) f += "    taso = \"" + std::string(block) + "\"\n";
    return f + "   }\n";
}

TEST_F(DataFieldsTest, EachHashTakesTheNextFieldInOrder) {
    const std::string lastBlock = field("pisteet", "oswestrykysely");
    const std::string daySum = field("pisteet", "oswestrykysely", true);
    const std::string own = field("nimi");
    const std::string missing = field("puuttuu");
    const std::string noBlock = field("pisteet", "niskamillion");
    const std::string noName = "   tietokenttä {\n    taso = \"potilas\"\n   }\n";
    struct Row {
        std::string fields;
        const char* text;
        const char* expected;
        const char* why;
    } rows[] = {
        {lastBlock, "Viimeksi # pistettä", "Viimeksi 7.4 pistettä", "the key in the last block of that name"},
        {daySum, "Yhteensä #", "Yhteensä 19", "the sum over the last block's day, %.0f"},
        {own, "Potilas #", "Potilas Aino", "only the first taso: the record's own key"},
        {own + field("ikä"), "# (#v)", "Aino (41v)", "two fields, in order"},
        {own, "# ja #", "Aino ja ", "a hash past the last field shows nothing"},
        {missing + own, "[#] #", "[] Aino", "a missing value shows nothing and uses up its field"},
        {noBlock, "<#>", "<>", "no block of the second taso's name"},
        {noName, "<#>", "<>", "no nimi"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Each row starts afresh, so that the patient and page found are its own and not those of
        // the row before.
        nextRun();
        loadText(kPatient);
        loadText(page(r.fields));
        EXPECT_EQ(ToUtf8(expand(r.text)), r.expected);
    }
}

TEST_F(DataFieldsTest, TheExpandedTextIsCutAtTwoThousandCharacters) {
    loadText(std::string("potilas {\n pitkä = \"") + std::string(1500, 'a') + "\"\n}\n");
    loadText(page(field("pitkä") + field("pitkä")));
    // The two values make 3000 characters, so the cut falls 500 into the second and "tail" is not
    // reached.
    const std::string text = expand("##tail");
    EXPECT_EQ(text.size(), 2000u);
    EXPECT_EQ(text, std::string(2000, 'a'));
    // The limit holds for plain text without a '#' too.
    EXPECT_EQ(expand(std::string(2500, 'b').c_str()), std::string(2000, 'b'));
}

}  // namespace
}  // namespace taskora
