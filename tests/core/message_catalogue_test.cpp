/*
 * Checks the lookup of message texts by number in catalogues of number="text" entries, and the
 * filling of such texts with typed arguments. The installed Finnish and English catalogues are
 * compared with a separate regex reading and with a table of fixed texts, while small catalogues
 * written to a scratch directory cover the edge cases. Which catalogue is read is state shared by
 * the lookups: a test sets it with SetCataloguePath or SetCatalogueDirectory first, and TearDown
 * sets it back. A format that does not fit its arguments must give an empty text, and a catalogue
 * message of that kind must also leave a line in log.txt.
 */
#include "core/message_catalogue.h"

#include "core/error_log.h"
#include "core/latin1.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace taskora {
namespace {

// The source tree: from the environment ctest sets, else from where this file was compiled.
std::string sourceDir() {
    const char* dir = std::getenv("TASKORA_SOURCE_DIR");
    // A variable that is set but empty counts as not set.
    if (dir && *dir) return dir;
    std::string here = __FILE__;
    // Cuts the path at the last /tests/core/, so /src/tests/core/x.cpp gives /src. A path without
    // that part comes back whole.
    return here.substr(0, here.rfind("/tests/core/"));
}

class MessageCatalogueTest : public test::ScratchDirTest {
protected:
    // The path and directory outlive a test, so they are set back here, before the base class
    // finishes with the scratch directory they may point into.
    void TearDown() override {
        SetCataloguePath("");
        SetCatalogueDirectory("");
        ScratchDirTest::TearDown();
    }
};

// The entries of a catalogue as its lines say, independent of the lookup.
std::map<int, std::string> entriesOf(const std::string& catalogue, std::vector<int>& order) {
    std::map<int, std::string> entries;
    // A number counts only at the start of the catalogue or right after CR LF, and its text runs
    // to the next quote, across line ends if need be. Digits inside a text on the same line are
    // thus not taken for an entry.
    std::regex entry("(^|\r\n)([0-9]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(catalogue.begin(), catalogue.end(), entry); it != std::sregex_iterator(); ++it) {
        int number = std::stoi((*it)[2]);
        // order also records repeated numbers, which the map would hide by keeping the last text.
        order.push_back(number);
        entries[number] = (*it)[3];
    }
    return entries;
}

// The conversions of a format, in order ("%-16s %5ld" -> "s ld").
std::string conversionsOf(const std::string& text) {
    std::string out;
    // Flags, width and precision are matched but left out of the result, so a translation may
    // change the layout. The length modifier and the letter are kept because they decide which
    // argument type fits.
    std::regex conversion("%[-+ #0]*[0-9]*(\\.[0-9]+)?(hh|h|ll|l)?([a-zA-Z%])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator(); ++it)
        out += (*it)[2].str() + (*it)[3].str() + " ";
    return out;
}

TEST_F(MessageCatalogueTest, BothInstalledCataloguesResolveEveryNumberToItsOwnEntry) {
    std::vector<int> expected;
    for (int n = 0; n <= 3; ++n) expected.push_back(n);
    for (int n = 100; n <= 111; ++n) expected.push_back(n);
    for (int n = 1000; n <= 1059; ++n) expected.push_back(n);
    for (int n = 2000; n <= 2030; ++n) expected.push_back(n);
    for (int n = 32000; n <= 32080; ++n) expected.push_back(n);
    // 4 + 12 + 60 + 31 + 81 numbers from the five ranges; guards against a slip in the bounds
    // above.
    ASSERT_EQ(expected.size(), 188u);

    std::map<int, std::string> english, finnish;
    for (const char* name : {"error100.dat", "error100.fi"}) {
        SCOPED_TRACE(name);
        std::string path = sourceDir() + "/installation/" + name;
        std::string catalogue = test::ReadBytes(path);
        ASSERT_FALSE(catalogue.empty()) << path;
        // Looks at the first line feed only, which must be the second half of the first CR LF.
        // Without any line feed the left side is npos and the right side wraps to 0, so that fails
        // as well.
        EXPECT_EQ(catalogue.find('\n'), catalogue.find("\r\n") + 1) << "CR LF line ends";
        std::vector<int> order;
        std::map<int, std::string> entries = entriesOf(catalogue, order);
        // Equality covers missing, extra and repeated numbers as well as the order. Ascending
        // order matters to the lookup, which takes the first place where the digits occur: 100 has
        // to stand before 1000.
        EXPECT_EQ(order, expected);
        SetCataloguePath(path);
        for (int number : expected) {
            char text[512];
            ASSERT_EQ(MessageText(number, text, sizeof text), 1) << number;
            EXPECT_EQ(std::string(text), entries[number]) << number;
        }
        (std::string(name) == "error100.dat" ? english : finnish) = entries;
    }
    // A translation keeps every format's conversions, so one caller serves both languages.
    for (auto& [number, text] : finnish) EXPECT_EQ(conversionsOf(text), conversionsOf(english[number])) << number;
}

TEST_F(MessageCatalogueTest, InstalledCataloguesCarryTheProgramsTexts) {
    struct Case {
        int number;
        const char* finnish;  // UTF-8 here; Latin-1 in the file
        // Null where only the Finnish text is checked.
        const char* english;
    };
    // A doubled backslash here is one backslash in the file. The lookup returns it as written, so
    // \r\n at the end of a text is four plain characters.
    const Case cases[] = {
        {100, "Selvä", "OK"},
        {111, "Valikko", "MENU"},
        {1004, "%6ld address 0x%lx size %ld bytes", "%6ld address 0x%lx size %ld bytes"},
        {1021, "jatkomole size %ld VIRHE\\r\\n", "Contmole size %ld ERROR\\r\\n"},
        {1033, "tiedosto %s puuttuu", "file %s missing"},
        {1044, "Lähetetään kuva kirjoittimelle...", nullptr},
        {1045, "%2ld:%02ld:%02ld %ld.%ld.", "%2ld:%02ld:%02ld %ld.%ld."},
        {1059, "Try to find setup information ", "Try to find setup information "},
        {32074, "Minkähän ihmeen sovelluksen SINÄ olet käynnistänyt", nullptr},
        {32080, "Jos haluat todella lopettaa,\\n  niin valitse YES", nullptr},
        // Every other text the program fetches by number.
        {101, "Keskeytä", nullptr},
        {102, "Tulosta", nullptr},
        {103, "Apua", nullptr},
        {104, "Lopeta", nullptr},
        {105, "Muuta", nullptr},
        {106, "Uusi", nullptr},
        {107, "Tuhoa", nullptr},
        {108, "Hae", nullptr},
        {109, "Lajittele", nullptr},
        {110, "Selvä", nullptr},
        {1000, "%-16s %5ld ms prof %4ld ms\\r\\n", "%-16s %5ld ms prof %4ld ms\\r\\n"},
        {1001, "%-16s %5ld ms\\r\\n", "%-16s %5ld ms\\r\\n"},
        {1002, "%5ld Jat %16s f. %s t. %9ld\\r\\n", "%5ld Jat %16s f. %s t. %9ld\\r\\n"},
        {1003, "%5ld Mol %16s f. %s t. %9ld\\r\\n", "%5ld Mol %16s f. %s t. %9ld\\r\\n"},
        {1005, "%6ld freememory %ld bytes", "%6ld freememory %ld bytes"},
        {1007, "%s <%s\\r\\ndel %s\\r\\ndel %s.lck\\r\\n", "%s <%s\\r\\ndel %s\\r\\ndel %s.lck\\r\\n"},
        {1008, "%s portissa %s", nullptr},
        {1009, "ATOM %s = %s", nullptr},
        {1010, "Com virhe %s\\nCode %d", nullptr},
        {1011, "COM1 error %d", "COM1 error %d"},
        {1014, "COM4 error %d", "COM4 error %d"},
        {1018, "COM8 error %d", "COM8 error %d"},
        {1019, "delete %s.lck\\r\\n", "delete %s.lck\\r\\n"},
        {1020, "ERROR DEFAULT koodi = %d arvo = %f\\n", nullptr},
        {1022, "koko aineisto = %ld\\r\\n", nullptr},
        {1023, "koodi = %d arvo = %f", nullptr},
        {1024, "molekyyli size %ld VIRHE\\r\\n", "molecyle size %ld ERROR\\r\\n"},
        {1026, "Ohjelmalla ei ole tietoa,\\nmitä dataa %s tarkoittaa !", nullptr},
        {1027, "Pahus ATOMI\\r\\n", nullptr},
        {1028, "put %s %s\\r\\n", "put %s %s\\r\\n"},
        {1029, "put %s.lck %s.lck\\r\\n", "put %s.lck %s.lck\\r\\n"},
        {1030, "rivillä %d", nullptr},
        {1031, "taso %2d OUTO OUTO OUTO OUTO\\r\\n", "level %2d Weird Weird\\r\\n"},
        {1032, "Teksti-ikkuna %d", nullptr},
        {1034, "Tulostetaan '%s'", nullptr},
        {1035, "Tulostetaan kuvapalanen numero %d", nullptr},
        {1036, "type VIRHE 1.\\r\\n", nullptr},
        {1037, "Valemole %s %ld file %s time %ld\\r\\n", "Fakemole %s %ld file %s time %ld\\r\\n"},
        {1038, "Valemole jatko %ld\\r\\n", nullptr},
        {1041, "xxx Valemole %s %ld file %s time %ld\\r\\n", nullptr},
        {1042, "xxx Valemole jatko %ld\\r\\n", nullptr},
        {1043, "\\nCN_EVENT %x %x %d %d\\n", nullptr},
        {32052, "Unknown Application Environment", "Unknown Application Environment"},
        {32075, "Setup-tietoja ei ole löytynyt", nullptr},
        {32077, "Haluatko todella lopettaa ohjelman!", nullptr},
        {32078, "Ohjelman lopetus", nullptr},
        {32079, "Hetkinen", nullptr},
    };
    for (const Case& c : cases) {
        // The path changes twice per case, so the lookup must follow the path set last and not
        // keep answering from the other language.
        SetCataloguePath(sourceDir() + "/installation/error100.fi");
        EXPECT_EQ(MessageText(c.number), L1(c.finnish)) << c.number;
        SetCataloguePath(sourceDir() + "/installation/error100.dat");
        if (c.english) {
            EXPECT_EQ(MessageText(c.number), c.english) << c.number;
        }
    }
}

TEST_F(MessageCatalogueTest, LookupTakesTheFirstOccurrenceOfTheDigits) {
    struct Case {
        const char* what;
        std::string catalogue;
        int number;
        int found;
        std::string text;
    };
    // The digits are matched as plain characters, so looking for 100 stops inside 1000= and gives
    // "thousand". The padding places the critical byte: after 2046 characters the 4 and 7 of 4711
    // are the last two bytes of the first piece and 11 opens the next; after 2042 the opening
    // quote is byte 2047, the last one. In the final case a match begun with 47 at the piece end
    // must be dropped when a quote follows, and the real entry found later.
    const Case cases[] = {
        {"plain entry", "100=\"Selv\xe4\"\r\n101=\"Keskeyt\xe4\"\r\n", 101, 1, "Keskeyt\xe4"},
        {"stray characters after the quote", "1=\"a\") ;\r\n2=\"b\",\r\n", 2, 1, "b"},
        {"text spanning lines", "7=\"one\r\ntwo\r\nthree\"\r\n8=\"x\"", 7, 1, "one\r\ntwo\r\nthree"},
        {"no escape processing", "5=\"a\\nb\\r\\n\"", 5, 1, "a\\nb\\r\\n"},
        {"blank lines between entries", "1=\"a\"\r\n\r\n\r\n2=\"b\"", 2, 1, "b"},
        {"missing number", "100=\"x\"\r\n", 999, 0, ""},
        {"descending order finds the first holder of the digits", "1000=\"thousand\"\r\n100=\"hundred\"", 100, 1, "thousand"},
        {"no closing quote runs to the end", "3=\"open\r\nend", 3, 1, "open\r\nend"},
        {"digits without a quote after them", "3=", 3, 1, ""},
        {"empty catalogue", "", 0, 0, ""},
        // The file is read in pieces of 2,048 bytes: nothing may be lost where one ends.
        {"digits across a piece end", std::string(2046, 'x') + "4711=\"across\"", 4711, 1, "across"},
        {"quote at a piece end", std::string(2042, 'x') + "4711=\"" + std::string(300, 't') + "\"", 4711, 1,
         std::string(300, 't')},
        {"text over a piece end", std::string(1900, 'x') + "6=\"" + std::string(500, 't') + "\"", 6, 1,
         std::string(500, 't')},
        {"digits partly at one piece end only", std::string(2046, 'x') + "47\"no\"" + std::string(2100, 'y') +
         "4711=\"later\"", 4711, 1, "later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char text[512];
        EXPECT_EQ(MessageTextIn(c.catalogue.data(), c.catalogue.size(), c.number, text, sizeof text), c.found);
        // Holds for a missing number too: the target must then be an empty string, not left unset.
        EXPECT_EQ(std::string(text), c.text);
        // The same through the file.
        writeFile("error100.dat", c.catalogue);
        // The path is the same in each round while the file's content changes, so a lookup that
        // kept the previous content would fail here.
        SetCatalogueDirectory(m_dir);
        EXPECT_EQ(MessageText(c.number, text, sizeof text), c.found);
        EXPECT_EQ(std::string(text), c.text);
    }
}

TEST_F(MessageCatalogueTest, TextIsCutToTheTargetAndAMissingFileGivesNothing) {
    writeFile("error100.dat", "1=\"abcdefgh\"");
    // With a trailing slash the path must still come out with a single separator.
    SetCatalogueDirectory(m_dir + "/");
    EXPECT_EQ(CataloguePath(), m_dir + "/error100.dat");
    char small[5] = "zzzz";
    char guard = 'G';
    // A text cut to fit still counts as found: five bytes hold abcd and the terminating zero.
    EXPECT_EQ(MessageText(1, small, sizeof small), 1);
    EXPECT_STREQ(small, "abcd");
    EXPECT_EQ(guard, 'G');

    // The file disappears after a successful lookup. The next one must report 0 and clear the old
    // buffer rather than answer from what was read before.
    std::filesystem::rename(m_dir + "/error100.dat", m_dir + "/moved.dat");
    char text[512] = "old";
    EXPECT_EQ(MessageText(1, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(MessageText(1), "");
}

TEST_F(MessageCatalogueTest, FormatTextAcceptsOnlyArgumentsThatFitItsConversions) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        int fits;
        std::string expected;
    };
    // Accepted rows show the conversions applied: %hd keeps 16 bits, so 70000 becomes 70000 -
    // 65536 = 4464, an integer may feed %f, a null string prints as nothing, and surplus arguments
    // are ignored. Rejected rows have too few arguments, a wrong type, or a form that is refused
    // outright, such as %n, %p, a * width, positional arguments, a five-digit width or a lone % at
    // the end.
    const Case cases[] = {
        {"%-16s %5ld ms\\r\\n", {"WinMain", 12L}, 1, "WinMain             12 ms\\r\\n"},
        {"COM%d error %d", {3, -2}, 1, "COM3 error -2"},
        {"%6ld address 0x%lx", {5, 255}, 1, "     5 address 0xff"},
        {"%2ld:%02ld:%02ld", {9, 5, 0}, 1, " 9:05:00"},
        {"koodi = %d arvo = %f", {7, 1.5}, 1, "koodi = 7 arvo = 1.500000"},
        {"%5.1f", {2}, 1, "  2.0"},
        {"%x", {-1}, 1, "ffffffff"},
        {"%hd", {70000}, 1, "4464"},
        {"100%% %s", {"valmis", 1, 2}, 1, "100% valmis"},
        {"%s", {static_cast<const char*>(nullptr)}, 1, ""},
        {"no conversions", {}, 1, "no conversions"},
        {"%s", {5}, 0, ""},
        {"%d", {"text"}, 0, ""},
        {"%d", {2.5}, 0, ""},
        {"%d %d", {1}, 0, ""},
        {"%n", {1}, 0, ""},
        {"%p", {1}, 0, ""},
        {"%*d", {3, 1}, 0, ""},
        {"%1$d", {1}, 0, ""},
        {"%99999d", {1}, 0, ""},
        {"%ls", {"x"}, 0, ""},
        {"trailing %", {1}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Filled beforehand so that a refused format is seen to clear the output.
        std::string out = "stale";
        // Built through an initializer list as callers do: copy the case's arguments in.
        std::initializer_list<FormatArg> none{};
        bool fits = false;
        // An initializer list has its length fixed in the source, hence one branch per argument
        // count. The last branch reads three arguments, so a row with more needs a branch of its
        // own.
        switch (c.args.size()) {
        case 0: fits = FormatInto(c.format, none, out); break;
        case 1: fits = FormatInto(c.format, {c.args[0]}, out); break;
        case 2: fits = FormatInto(c.format, {c.args[0], c.args[1]}, out); break;
        default: fits = FormatInto(c.format, {c.args[0], c.args[1], c.args[2]}, out); break;
        }
        EXPECT_EQ(fits, c.fits == 1);
        EXPECT_EQ(out, c.expected);
    }
    char small[6];
    // The full result abcdef-1 has eight characters. It is cut to five plus the terminator, and
    // the call still reports success.
    EXPECT_EQ(FormatText("%s-%d", small, sizeof small, {"abcdef", 1}), 1);
    EXPECT_STREQ(small, "abcde");
}

TEST_F(MessageCatalogueTest, AMistranslatedFormatIsLoggedAndComesOutEmpty) {
    writeFile("error100.dat", "1010=\"Com virhe %s\\nCode %d\"\r\n1011=\"COM1 virhe %s\"\r\n");
    SetCatalogueDirectory(m_dir);
    char text[512];
    EXPECT_EQ(FormatMessageText(1010, text, sizeof text, {"COM2", -3}), 1);
    EXPECT_STREQ(text, "Com virhe COM2\nCode -3");
    // The catalogue text asks for a string where the caller passes a number. The call must refuse
    // it instead of reading -3 as a pointer.
    EXPECT_EQ(FormatMessageText(1011, text, sizeof text, {-3}), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(FormatMessageText(1011, {-3}), "");
    // Number 1012 is not in the catalogue, which gives the same 0 as a format that does not fit.
    EXPECT_EQ(FormatMessageText(1012, text, sizeof text, {-3}), 0);
    std::string log = readFile("log.txt");
    EXPECT_NE(log.find("Message 1011 does not fit its arguments: \"COM1 virhe %s\""), std::string::npos) << log;
    // A message that fitted must leave no trace in the log.
    EXPECT_EQ(log.find("1010"), std::string::npos);
}

TEST_F(MessageCatalogueTest, WrittenOutLineEndsOfAFormatBecomeRealOnesAndTheArgumentsStayAsGiven) {
    // The catalogue is read without escapes: its texts carry their line ends as a backslash
    // and a letter. A request path such as pyynnot\new must not break a line.
    writeFile("error100.dat",
              "1028=\"put %s %s\\r\\n\"\r\n1043=\"\\nCN_EVENT %x %x %d %d\\n\"\r\n2000=\"tab\\t and end\\\"\r\n");
    // Has to come before the table, whose formatted column already calls the lookup while the
    // array is being built.
    SetCatalogueDirectory(m_dir);
    struct Case {
        int number;
        std::string formatted;
        const char* expected;
    } cases[] = {
        {1028, FormatMessageText(1028, {"pyynnot\\new.lck", "new"}), "put pyynnot\\new.lck new\r\n"},
        {1043, FormatMessageText(1043, {1, 2, 3, 4}), "\nCN_EVENT 1 2 3 4\n"},
        // Only r and n are line ends; a lone backslash at the end stays.
        {2000, MessageFormat(2000), "tab\\t and end\\"},
    };
    // In the first row the \n inside pyynnot\new.lck must survive while the format's own \r\n
    // becomes a real line end, so converting the finished text would be wrong. In the last row the
    // text ends at the quote after the backslash, since a backslash does not escape it.
    for (const Case& c : cases) EXPECT_EQ(c.formatted, c.expected) << c.number;
    EXPECT_EQ(MessageText(1028), "put %s %s\\r\\n") << "the lookup itself keeps the text as written";
    // MessageFormat, unlike MessageText, has already turned the written-out line ends into real
    // ones, and those are what this test looks for.
    EXPECT_EQ(EndsInLineEnd(MessageFormat(1028)), 1);
    EXPECT_EQ(EndsInLineEnd(MessageFormat(2000)), 0);
}

}  // namespace
}  // namespace taskora
