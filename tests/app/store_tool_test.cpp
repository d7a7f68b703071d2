// taskora-tool store on an installation made here.
#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <fstream>
#include <string>
#include <vector>

namespace taskora {
namespace {

using test::ReadBytes;
using test::RunTool;
using test::ToolRun;

// Each test in a scratch directory of its own, with an installation (a base environ, an
// edition's scrambled environ and its "talle") to run the tool of this build on.
class StoreToolTest : public test::ToolTest {
protected:
    // Builds the installation from plain text: a base environ at the top, the edition's own under
    // "ed", and one file in "ed/talle". The plain sources stay beside them, so that a test can
    // parse them and compare the result with what the store gives back.
    void SetUp() override {
        ToolTest::SetUp();
        write("plain/base", "sovellus {\r\n nimi = \"perus\"\r\n}\r\nfontsize = \"8\"\r\n"
                            "dispositio {\r\n nimi = \"pohja\"\r\n}\r\n");
        write("plain/edition", "sovellus {\r\n nimi = \"Testi\"\r\n running = \"YES\"\r\n}\r\n"
                               "remotedatabase {\r\n server = \"s\"\r\n}\r\n");
        std::string customers;
        // The 800 records come to about 72 KB of text, enough for the store to spread them over
        // continuation files, which the damage test needs at least two of. The filler letter
        // changes with the index, so record 27 is full of b's.
        for (int i = 0; i < 800; ++i)
            customers += "asiakas {\r\n nimi = \"Asiakas " + std::to_string(i) + "\"\r\n tieto = \"" +
                         std::string(40, char('a' + i % 26)) + "\"\r\n}\r\n";
        // The "kappale" nested in "dispositio" matters: the damage test redirects the reference to
        // it.
        write("ed/talle/geodimet", "dispositio {\r\n nimi = \"geodimet\"\r\n kappale {\r\n teksti = \"A\"\r\n"
                                   " }\r\n}\r\n" + customers);
        ASSERT_EQ(RunTool({"scramble", "--name", "environ", path("plain/base"), path("environ")}).status, 0);
        ASSERT_EQ(RunTool({"scramble", "--name", "environ", path("plain/edition"), path("ed/environ")}).status, 0);
    }
    void write(const std::string& relative, const std::string& bytes) const {
        // The parent directories are made first, so a test may name a path in a directory that
        // does not exist yet.
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        writeFile(relative, bytes);
    }
};

TEST_F(StoreToolTest, SavedInstallationLoadsBackAsItsText) {
    ToolRun saved = RunTool({"store", "save", "--log", path("save.log"), path("ed")});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_TRUE(std::filesystem::exists(path("ed/database")));
    std::string log = ReadBytes(path("save.log"));
    EXPECT_NE(log.find(" Mol          asiakas f. data\\"), std::string::npos) << log;
    EXPECT_NE(log.find(" Jat "), std::string::npos) << log;

    ToolRun origin0 = RunTool({"store", "load", path("ed")});
    ToolRun origin1 = RunTool({"store", "load", "--origin", "1", path("ed")});
    // The expected output is the tool's own parse of the plain sources: the base with the "talle"
    // file for origin 0, the edition's environ for origin 1. The sources have to be given in this
    // order to match.
    ToolRun text0 = RunTool({"parse", path("plain/base"), path("ed/talle/geodimet")});
    ToolRun text1 = RunTool({"parse", path("plain/edition")});
    EXPECT_EQ(origin0.status, 0) << origin0.err;
    EXPECT_EQ(origin1.status, 0) << origin1.err;
    EXPECT_EQ(origin0.out, text0.out);
    EXPECT_EQ(origin1.out, text1.out);
    // The last customer must be there, which also keeps two equally empty outputs from passing as
    // equal.
    EXPECT_NE(origin0.out.find("Asiakas 799"), std::string::npos);

    ToolRun checked = RunTool({"store", "check", path("ed")});
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out.rfind("database", 0), 0u) << checked.out;
    EXPECT_NE(checked.out.find("asiakas"), std::string::npos) << checked.out;
}

TEST_F(StoreToolTest, CheckNamesAFileThatDoesNotLoad) {
    ASSERT_EQ(RunTool({"store", "save", path("ed")}).status, 0);
    std::string damaged;
    // Whichever data file is listed first will do, since damage to any of them has to be reported.
    for (const auto& entry : std::filesystem::directory_iterator(path("ed/data"))) {
        damaged = entry.path().string();
        break;
    }
    ASSERT_FALSE(damaged.empty());
    std::string bytes = ReadBytes(damaged);
    // The temporary stream is closed at the end of this statement, so the file is cut to half its
    // size before the tool reads it.
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    ToolRun checked = RunTool({"store", "check", path("ed")});
    EXPECT_EQ(checked.status, 1);
    std::string name = std::filesystem::path(damaged).filename().string();
    size_t line = checked.out.find(name);
    ASSERT_NE(line, std::string::npos) << checked.out;
    // The search starts at the file's name, so the verdict has to come after it in the output.
    EXPECT_NE(checked.out.find("DOES NOT LOAD", line), std::string::npos) << checked.out;

    // Printing the tree says so too, rather than pass an empty Mole off as the stored one.
    ToolRun loaded = RunTool({"store", "load", path("ed")});
    EXPECT_EQ(loaded.status, 1);
    EXPECT_NE(loaded.err.find(name), std::string::npos) << loaded.err;
}

TEST_F(StoreToolTest, ClearErrors) {
    // Status 2 stands for a command line the tool does not accept, status 1 for a command that was
    // understood but failed. An empty says matches any output, so those cases check the status
    // alone.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    } cases[] = {
        {{"store"}, 2, ""},
        {{"store", "save"}, 2, ""},
        {{"store", "frobnicate", "x"}, 2, ""},
        {{"store", "load", "--log", "x", path("ed")}, 2, ""},
        {{"store", "load", path("ed")}, 1, "no database"},
        {{"store", "check", path("missing")}, 1, "cannot enter"},
        {{"store", "save", path("bare/station")}, 1, "no environ"},
    };
    // Writing a file creates the directory around it; the station thus exists but has no environ,
    // which sets its case apart from the missing directory.
    write("bare/station/x", "");
    for (const Case& c : cases) {
        ToolRun result = RunTool(c.arguments);
        std::string shown = c.arguments[0];
        for (size_t i = 1; i < c.arguments.size(); ++i) shown += " " + c.arguments[i];
        EXPECT_EQ(result.status, c.status) << shown;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << shown << ": " << result.err;
    }
    // This comes after the loop because one case there needs "ed" to have no database yet.
    write("ed/database", "too short");
    ToolRun damaged = RunTool({"store", "load", path("ed")});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("does not load"), std::string::npos) << damaged.err;
}

// The store files a save log names: each line's file after " f. ", by kind ("Mol" or "Jat")
// and, for a Mole, its name.
std::vector<std::pair<std::string, std::string>> loggedFiles(const std::string& log, const std::string& kind) {
    std::vector<std::pair<std::string, std::string>> files;
    // The name may be empty, as \S* allows. A line with "Mol", then "asiakas f. data\x t." gives
    // the pair asiakas and data/x; the log's backslashes are turned so that the path can be opened
    // here.
    std::regex line(" " + kind + " +(\\S*) +f\\. (\\S+) t\\.");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        std::string file = (*it)[2];
        std::replace(file.begin(), file.end(), '\\', '/');
        files.push_back({(*it)[1], file});
    }
    return files;
}

// Writes value over width bytes at position at, lowest byte first: 9999 in four bytes becomes 0F
// 27 00 00. The string must reach at least to at + width, which is not checked. It is passed by
// value, so the caller's sound copy stays as it was.
std::string withWord(std::string bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
    return bytes;
}

// Every kind of damage is reported, and check and load report it alike, never exit 0 over a
// store that lost a node on the way.
TEST_F(StoreToolTest, CheckAndLoadReportEveryDamageAlike) {
    ToolRun saved = RunTool({"store", "save", "--log", path("save.log"), path("ed")});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string log = ReadBytes(path("save.log"));
    std::map<std::string, std::string> moleFile;
    // Should the log name several files for one Mole name, the last one stays in the map.
    for (const auto& [name, file] : loggedFiles(log, "Mol")) moleFile[name] = "ed/" + file;
    std::vector<std::string> continuations;
    for (const auto& entry : loggedFiles(log, "Jat")) continuations.push_back("ed/" + entry.second);
    // The names are checked before use because operator[] would quietly add an empty path for a
    // missing one.
    ASSERT_TRUE(moleFile.count("asiakas") && moleFile.count("dispositio") && moleFile.count("kappale")) << log;
    ASSERT_GE(continuations.size(), 2u) << log;
    const std::string database = readFile("ed/database");
    // Holds the bytes of each file that a case below overwrites. A new case that damages some
    // other file has to add it here, or its damage would carry over into the cases after it.
    std::map<std::string, std::string> sound;
    for (const std::string& file : {std::string("ed/database"), moleFile["asiakas"], moleFile["dispositio"]})
        sound[file] = readFile(file);
    for (const std::string& file : continuations) sound[file] = readFile(file);

    // The cases count from this offset: the record's two-byte code is at first + 2 and its
    // four-byte name number at first + 22, so at 26 and 46 in the file.
    const size_t first = 24;  // the first record of a store file
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* says;  // in what check and load print
    } cases[] = {
        {"a record code of another image in database", [&] { writeFile("ed/database", withWord(database, first + 2, 0, 2)); },
         "does not load"},
        {"a continuation at the top of database", [&] { writeFile("ed/database", withWord(database, first + 2, 23, 2)); },
         "does not load"},
        {"a record code of another image in a store file",
         [&] { writeFile(moleFile["asiakas"], withWord(sound[moleFile["asiakas"]], first + 2, 22, 2)); }, "do not load"},
        {"a name number no file gives",
         [&] { writeFile(moleFile["asiakas"], withWord(sound[moleFile["asiakas"]], first + 22, 9999, 4)); }, "9999"},
        {"continuations in a ring",
         [&] {
             // Each continuation gets the bytes of the Mole's first file, so the reference that
             // should lead onward leads back into the chain. A reader that does not notice would
             // go round without end.
             for (const std::string& file : continuations) writeFile(file, sound[moleFile["asiakas"]]);
         },
         "do not load"},
        {"a nested Mole naming the file it is in",
         [&] {
             std::string bytes = sound[moleFile["dispositio"]];
             // Dropping the three characters of "ed/" and turning the slashes gives the path as
             // the store file itself spells it, which the search below depends on.
             std::string own = moleFile["dispositio"].substr(3), nested = moleFile["kappale"].substr(3);
             std::replace(own.begin(), own.end(), '/', '\\');
             std::replace(nested.begin(), nested.end(), '/', '\\');
             size_t at = bytes.find(nested);
             // This ASSERT leaves the lambda and not the test; the file then stays sound, and the
             // status checks in the loop fail as well.
             ASSERT_NE(at, std::string::npos);
             writeFile(moleFile["dispositio"], bytes.replace(at, nested.size(), own));
         },
         "do not load"},
        {"a store file shorter than its banner", [&] { writeFile(moleFile["asiakas"], "TASKORA"); }, "do not load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All files are made sound again before each case, so a report can come from that case's
        // damage alone.
        for (const auto& [file, bytes] : sound) writeFile(file, bytes);
        c.damage();
        ToolRun checked = RunTool({"store", "check", path("ed")});
        ToolRun loaded = RunTool({"store", "load", path("ed")});
        EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
        EXPECT_EQ(loaded.status, 1) << loaded.err;
        EXPECT_NE(checked.err.find(c.says), std::string::npos) << checked.err;
        EXPECT_NE(loaded.err.find(c.says), std::string::npos) << loaded.err;
    }
    // With the sound bytes back, both commands must succeed, which shows that the failures above
    // came from the damage and not from the store itself.
    for (const auto& [file, bytes] : sound) writeFile(file, bytes);
    EXPECT_EQ(RunTool({"store", "check", path("ed")}).status, 0);
    EXPECT_EQ(RunTool({"store", "load", path("ed")}).status, 0);
}

TEST_F(StoreToolTest, AnEmptyTreeIsNotSavedOverAStore) {
    ASSERT_EQ(RunTool({"store", "save", path("ed")}).status, 0);
    const std::string database = readFile("ed/database");
    write("plain/empty", "");
    ASSERT_EQ(RunTool({"scramble", "--name", "environ", path("plain/empty"), path("empty.environ")}).status, 0);
    // With "talle" gone and both environs empty, nothing is left for the save to put in a store.
    std::filesystem::remove_all(path("ed/talle"));
    std::filesystem::copy_file(path("empty.environ"), path("ed/environ"), std::filesystem::copy_options::overwrite_existing);
    ToolRun saved = RunTool({"store", "save", "--base", path("empty.environ"), path("ed")});
    EXPECT_EQ(saved.status, 1);
    EXPECT_NE(saved.err.find("database left as it was"), std::string::npos) << saved.err;
    // The old database must be the same byte for byte, not merely still there.
    EXPECT_EQ(readFile("ed/database"), database);
}

TEST_F(StoreToolTest, SavingAgainLeavesOnlyTheNewStoresFiles) {
    auto dataFiles = [this] {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path("ed/data"))) ++count;
        return count;
    };
    ASSERT_EQ(RunTool({"store", "save", path("ed")}).status, 0);
    const size_t once = dataFiles();
    for (int round = 0; round < 3; ++round) {
        ToolRun saved = RunTool({"store", "save", path("ed")});
        ASSERT_EQ(saved.status, 0) << saved.err;
        // Files left over from the save before would raise the count in each round. The check
        // after the loop shows that the clearing did not take files the new store needs.
        EXPECT_EQ(dataFiles(), once) << round;
    }
    ToolRun checked = RunTool({"store", "check", path("ed")});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}

}  // namespace
}  // namespace taskora
