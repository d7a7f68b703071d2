#include "core/binary_store.h"

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/file_layer_fault.h"
#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/native_path.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/tree_queries.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace taskora {
namespace {

namespace fs = std::filesystem;

class BinaryStoreTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        fs::create_directory("data");
        if (const char* source = std::getenv("TASKORA_SOURCE_DIR"))
            SetCataloguePath(std::string(source) + "/installation/error100.dat");
    }
    void TearDown() override {
        ClearFileFault();
        AppContext& app = App();
        app.DefinitionRoot = ReleaseChain(app.DefinitionRoot);
        app.StoreImage = ReleaseImageBuffer(static_cast<ImageBuffer*>(app.StoreImage));
        SetCataloguePath("");
        ScratchDirTest::TearDown();
    }

    static void read(const std::string& text, int16_t origin = 0) {
        EXPECT_EQ(ReadDefinitionText(text.data(), text.size(), origin), 1) << text;
    }
    static std::string fileText(const std::string& path) { return test::ReadBytes(path); }
    static void writeText(const std::string& path, const std::string& bytes) { test::WriteBytes(path, bytes); }
    static std::vector<std::string> dataFiles() {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator("data")) found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string log() const { return logText(); }
};

// Every node with its type, name, origin, value and (for a Mole) its time and the Atoms
// AtomsOf gives, so that two trees compare node by node.
void describe(Node* list, std::string& out, int depth = 0) {
    for (Node* node = list; node; node = node->next) {
        out.append(size_t(depth), ' ');
        if (Atom* atom = NodeAs<Atom>(node)) {
            out += "A " + std::to_string(atom->name) + " o" + std::to_string(atom->origin);
            if (atom->value) out += " =" + std::string(atom->value);
            out += "\n";
            describe(atom->children, out, depth + 1);
        } else if (Mole* mole = NodeAs<Mole>(node)) {
            out += "M " + std::to_string(mole->name) + " t" + std::to_string(mole->madeTime) + "\n";
            describe(AtomsOf(mole), out, depth + 1);
        } else {
            out += "T " + std::to_string(node->type) + "\n";
        }
    }
}

std::string describeTree() {
    std::string out;
    describe(App().DefinitionRoot, out);
    return out;
}

std::string customers(int count, int valueLength) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "asiakas {\r\n nimi = \"Asiakas " + std::to_string(i) + "\"\r\n tieto = \"" +
                std::string(size_t(valueLength), char('a' + i % 26)) + "\"\r\n}\r\n";
    return text;
}

int countNodes(Node* list) {
    int n = 0;
    for (Node* node = list; node; node = node->next) ++n;
    return n;
}

TEST_F(BinaryStoreTest, SavedTreeLoadsBackNodeByNode) {
    read(L1("sovellus {\r\n nimi = \"A\"\r\n running = \"YES\"\r\n kappale {\r\n teksti = \"Hyvä\"\r\n }\r\n"
            " kappale {\r\n teksti = \"Toinen\"\r\n }\r\n}\r\nirrallinen = \"arvo\"\r\n"
            "sovellus {\r\n nimi = \"B\"\r\n}\r\n"));
    read("dispositio {\r\n nimi = \"geo\"\r\n}\r\noma = \"1\"\r\n", 1);
    read(customers(30, 20));
    std::string before = describeTree();

    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();

    EXPECT_EQ(fileText("database").substr(0, kStoreBannerSize), std::string(kStoreBanner, kStoreBannerSize));
    for (Node* node = App().DefinitionRoot; node; node = node->next)
        if (Mole* mole = NodeAs<Mole>(node)) {
            EXPECT_EQ(mole->atoms, nullptr) << "saved Atoms stay in memory";
            ASSERT_NE(mole->fileName, nullptr);
            EXPECT_EQ(std::string(mole->fileName).rfind("data\\", 0), 0u) << mole->fileName;
        }
    EXPECT_EQ(describeTree(), before);

    // A fresh start from the files alone gives the same tree.
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    ASSERT_EQ(LoadDatabase(), 1);
    EXPECT_EQ(describeTree(), before);
}

// An installation copied from Windows may spell the store's names in other letter case.
TEST_F(BinaryStoreTest, StoreFilesAreFoundWhateverTheirLetterCase) {
    read(customers(700, 60));
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
    std::string before = describeTree();
    for (const std::string& file : dataFiles()) {
        std::string upper = fs::path(file).filename().string();
        for (char& c : upper) c = char(std::toupper((unsigned char)c));
        fs::rename(file, fs::path("data") / upper);
    }
    fs::rename("data", "DATA");
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    ASSERT_EQ(LoadDatabase(), 1);
    EXPECT_EQ(describeTree(), before);
}

TEST_F(BinaryStoreTest, DatabaseThatIsMissingEmptyOrNoFile) {
    struct Case {
        const char* what;
        void (*make)();
        int result;
        bool treeKept;
    } cases[] = {
        {"missing", [] {}, 0, true},
        {"a directory", [] { fs::create_directory("database"); }, 0, true},
        {"a FIFO", [] { ::mkfifo("database", 0600); }, 0, true},
        {"banner only", [] { writeText("database", std::string(kStoreBanner, kStoreBannerSize)); }, 0, false},
        {"empty file", [] { writeText("database", ""); }, 0, false},
        {"banner and a zero", [] { writeText("database", std::string(kStoreBanner, kStoreBannerSize) + '\0'); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        fs::remove_all("database");
        read("sovellus {\r\n nimi = \"A\"\r\n}\r\n");
        c.make();
        EXPECT_EQ(LoadDatabase(), c.result);
        EXPECT_EQ(App().DefinitionRoot != nullptr, c.treeKept);
    }
}

// Every way of cutting or spoiling an image is rejected whole, as no tree at all for
// "database" and as an empty Mole for a store file; nothing is read out of bounds.
TEST_F(BinaryStoreTest, DamagedFilesLoadAsNothing) {
    read(L1("sovellus {\r\n nimi = \"A\"\r\n kappale {\r\n teksti = \"Hyvä\"\r\n }\r\n}\r\nirrallinen = \"x\"\r\n"));
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
    std::string database = fileText("database");
    Mole* mole = NodeAs<Mole>(App().DefinitionRoot);
    ASSERT_NE(mole, nullptr);
    std::string storeName = fs::path(ResolvePath(mole->fileName)).string();
    std::string store = fileText(storeName);
    ASSERT_GT(store.size(), 100u);

    auto withByte = [](std::string bytes, size_t at, char value) {
        if (at < bytes.size()) bytes[at] = value;
        return bytes;
    };
    auto withWord = [](std::string bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = char(value >> (8 * i));
        return bytes;
    };
    struct Damage {
        const char* what;
        std::string (*apply)(const std::string&);
    };
    std::vector<std::pair<std::string, std::string>> variants;
    for (const std::string* original : {&database, &store}) {
        const std::string& b = *original;
        variants.push_back({"cut after the banner", b.substr(0, 30)});
        variants.push_back({"cut in the middle", b.substr(0, b.size() / 2)});
        variants.push_back({"last text cut", b.substr(0, b.size() - 4)});
        variants.push_back({"unknown type code", withByte(b, 26, 99)});
        variants.push_back({"next offset past the end", withWord(b, 32, 1000000)});
        variants.push_back({"next offset to itself", withWord(b, 32, 24)});
        variants.push_back({"next offset into the banner", withWord(b, 32, 4)});
    }
    // The first record of the store file is an Atom: its value pair at 26/30, children 34/38.
    variants.push_back({"value offset past the end", withWord(store, 24 + 30, 900000)});
    variants.push_back({"children offset to the record itself", withWord(store, 24 + 38, 24)});
    std::string unterminated = store;
    for (size_t i = 24 + 42; i < unterminated.size(); ++i) unterminated[i] = 'x';
    variants.push_back({"texts never terminated", unterminated});

    for (size_t i = 0; i < variants.size(); ++i) {
        bool isDatabase = i < 7;
        SCOPED_TRACE(variants[i].first + (isDatabase ? " (database)" : " (store file)"));
        writeText("database", database);
        writeText(storeName, store);
        writeText(isDatabase ? "database" : storeName, variants[i].second);
        int loaded = LoadDatabase();
        if (isDatabase) {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(App().DefinitionRoot, nullptr);
            continue;
        }
        ASSERT_EQ(loaded, 1);
        Mole* reloaded = NodeAs<Mole>(App().DefinitionRoot);
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(AtomsOf(reloaded), nullptr);
        EXPECT_EQ(LoadMoleAtoms(reloaded), 0);
    }
}

TEST_F(BinaryStoreTest, LargeMoleIsSplitIntoContinuationFilesAndJoinedBack) {
    read(customers(700, 60));  // about 70,000 measured bytes
    Mole* mole = NodeAs<Mole>(App().DefinitionRoot);
    ASSERT_NE(mole, nullptr);
    EXPECT_GT(MeasureSize(mole->atoms), 70000u);
    std::string before = describeTree();

    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();

    std::vector<std::string> files = dataFiles();
    EXPECT_GE(files.size(), 3u);  // the Mole's file and at least two continuations
    for (const std::string& file : files) {
        uintmax_t size = fs::file_size(file);
        EXPECT_LE(size, 32000u + 24 + 200) << file;
        EXPECT_GT(size, 24u) << file;
    }
    mole = NodeAs<Mole>(App().DefinitionRoot);
    EXPECT_EQ(describeTree(), before);
    EXPECT_GE(countNodes(mole->spentContmoles), 2);
    EXPECT_EQ(countNodes(mole->atoms), 700);
    for (Node* node = mole->atoms; node; node = node->next) EXPECT_EQ(node->type, kTypeAtom);
}

// The usual life of a store: loaded, changed, saved again. The change is kept, and the
// continuation files of the earlier save do not pile up.
TEST_F(BinaryStoreTest, ChangedMoleIsSavedAgain) {
    read(customers(700, 60));
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
    size_t filesAfterFirstSave = dataFiles().size();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Mole* mole = NodeAs<Mole>(App().DefinitionRoot);
        ASSERT_NE(AtomsOf(mole), nullptr);
        read("asiakas {\r\n nimi = \"Uusi " + std::to_string(round) + "\"\r\n}\r\n");
        std::string before = describeTree();
        ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
        EXPECT_EQ(describeTree(), before);
        EXPECT_EQ(dataFiles().size(), filesAfterFirstSave);
    }
    EXPECT_EQ(countNodes(AtomsOf(App().DefinitionRoot)), 703);
}

// A stored Mole whose records were all deleted in memory - one by one, as a list deletes
// them, or all at once - stays empty: its store file is not read back at the next look, and
// the next save writes it empty, its continuation files gone with the records.
TEST_F(BinaryStoreTest, EmptiedMoleStaysEmptyAndIsSavedEmpty) {
    struct Case {
        const char* how;
        int records;
        bool oneByOne;
    };
    const Case cases[] = {
        {"one file, record by record", 3, true},
        {"one file, the whole list", 3, false},
        {"continuation files, record by record", 700, true},
        {"continuation files, the whole list", 700, false},
    };
    const Case* current = nullptr;
    auto empty = [&current](Mole* mole) {
        if (!current->oneByOne) return ReleaseChainUnlessKept(&mole->atoms);
        while (mole->atoms)
            if (ReleaseFromList(&mole->atoms, mole->atoms) != 1) return 0;
        return 1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        current = &c;
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        for (const auto& entry : fs::directory_iterator("data")) fs::remove(entry.path());
        read("sovellus {\r\n nimi = \"A\"\r\n}\r\n" + customers(c.records, 60));
        ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
        Mole* mole = FindMole(Intern("asiakas"), App().DefinitionRoot);
        ASSERT_NE(mole, nullptr);
        ASSERT_EQ(countNodes(AtomsOf(mole)), c.records);
        ASSERT_EQ(empty(mole), 1);

        EXPECT_EQ(AtomsOf(mole), nullptr) << "the deleted records were read back from the store";
        ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
        mole = FindMole(Intern("asiakas"), App().DefinitionRoot);
        ASSERT_NE(mole, nullptr);
        EXPECT_EQ(AtomsOf(mole), nullptr);
        EXPECT_EQ(fileText(ResolvePath(mole->fileName)), std::string(kStoreBanner, kStoreBannerSize));
        EXPECT_EQ(dataFiles().size(), 2u) << "the emptied Mole's file and sovellus's";

        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        ASSERT_EQ(LoadDatabase(), 1);
        EXPECT_EQ(AtomsOf(FindMole(Intern("asiakas"), App().DefinitionRoot)), nullptr);
        EXPECT_NE(AtomsOf(FindMole(Intern("sovellus"), App().DefinitionRoot)), nullptr);
    }
}

TEST_F(BinaryStoreTest, ContinuationsNamingEachOtherInARingStop) {
    read(customers(700, 60));
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
    Mole* mole = NodeAs<Mole>(App().DefinitionRoot);
    std::string moleFile = ResolvePath(mole->fileName);
    // Every continuation file becomes a copy of the Mole's own file, whose last node names
    // the first continuation again.
    for (const std::string& file : dataFiles())
        if (fs::path(file) != fs::path(moleFile).lexically_relative(fs::current_path()) && file != moleFile)
            fs::copy_file(moleFile, file, fs::copy_options::overwrite_existing);
    Node* atoms = AtomsOf(mole);
    EXPECT_NE(atoms, nullptr);
    EXPECT_LT(countNodes(atoms), 2000);
}

TEST_F(BinaryStoreTest, KeptMoleIsNotRewritten) {
    read("sovellus {\r\n nimi = \"A\"\r\n}\r\n");
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1);
    Mole* mole = NodeAs<Mole>(App().DefinitionRoot);
    std::string file = ResolvePath(mole->fileName);
    std::string saved = fileText(file);
    ASSERT_NE(AtomsOf(mole), nullptr);  // in memory again, so a save would rewrite it
    mole->keep = 1;
    Atom* item = NodeAs<Atom>(NodeAs<Atom>(mole->atoms)->children);
    ASSERT_NE(item, nullptr);
    item->value[0] = 'Z';
    EXPECT_EQ(SaveTree(nullptr, App().DefinitionRoot), 1);
    EXPECT_EQ(fileText(file), saved);
    EXPECT_NE(mole->atoms, nullptr);
}

// A kept Mole that was never stored holds its Atoms only in memory: rather than drop them
// with the reload, the save leaves "database" as it was.
TEST_F(BinaryStoreTest, KeptMoleWithoutAFileKeepsItsAtomsAndTheDatabase) {
    read("sovellus {\r\n nimi = \"A\"\r\n}\r\n");
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
    std::string database = fileText("database");
    read("uusi {\r\n nimi = \"B\"\r\n}\r\n");
    Mole* fresh = FindMole(Intern("uusi"), App().DefinitionRoot);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->fileName, nullptr);
    fresh->keep = 1;
    std::string before = describeTree();

    EXPECT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 0);

    EXPECT_EQ(fileText("database"), database);
    EXPECT_EQ(FindMole(Intern("uusi"), App().DefinitionRoot), fresh);
    EXPECT_NE(fresh->atoms, nullptr);
    EXPECT_EQ(describeTree(), before);
    EXPECT_NE(log().find("uusi"), std::string::npos) << log();
}

// A Mole whose image could never be read back is refused, keeps its Atoms, and the files
// already stored stay as they were.
TEST_F(BinaryStoreTest, OversizedMoleIsRefusedAndKeepsItsAtoms) {
    read("sovellus {\r\n nimi = \"A\"\r\n}\r\n");
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1);
    std::string database = fileText("database");
    std::string huge = "iso {\r\n";
    for (int i = 0; i < 3; ++i) huge += " osa = \"" + std::string(30000, 'q') + "\",\r\n";
    huge += "}\r\n";
    read(huge);
    std::string before = describeTree();

    FileHandle* log = OpenNativeFile(fs::current_path().string() + "/save.log", kModeWrite, 1024);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(SaveTree(log, App().DefinitionRoot), 0);
    CloseFile(log);

    std::string saveLog = fileText("save.log");
    EXPECT_NE(saveLog.find(" size 90"), std::string::npos) << saveLog;  // message 1024
    EXPECT_EQ(fileText("database"), database);
    Mole* iso = FindMole(Intern("iso"), App().DefinitionRoot);
    ASSERT_NE(iso, nullptr);
    EXPECT_NE(iso->atoms, nullptr);
    EXPECT_EQ(describeTree(), before);
    EXPECT_EQ(fileText(ResolvePath(iso->fileName)), "Pemako Oy");  // the name stays taken
}

// The same for a continuation: the Mole it belongs to is not saved either, and its list is
// whole again in memory.
TEST_F(BinaryStoreTest, OversizedContinuationKeepsTheWholeMole) {
    std::string text = customers(5, 10) + "asiakas {\r\n";
    for (int i = 0; i < 3; ++i) text += " osa = \"" + std::string(30000, 'q') + "\",\r\n";
    text += "}\r\n";
    read(text);
    std::string before = describeTree();
    FileHandle* log = OpenNativeFile(fs::current_path().string() + "/save.log", kModeWrite, 1024);
    EXPECT_EQ(SaveTree(log, App().DefinitionRoot), 0);
    CloseFile(log);
    std::string saveLog = fileText("save.log");
    size_t refused = saveLog.find(" size 90");  // message 1021, of the continuation
    ASSERT_NE(refused, std::string::npos) << saveLog;
    size_t lineStart = saveLog.rfind('\n', refused);
    std::string line = saveLog.substr(lineStart == std::string::npos ? 0 : lineStart + 1, refused);
    EXPECT_TRUE(line.find("Contmole") != std::string::npos || line.find("jatkomole") != std::string::npos) << line;
    EXPECT_NE(saveLog.find(" Jat "), std::string::npos) << saveLog;
    Mole* mole = NodeAs<Mole>(App().DefinitionRoot);
    ASSERT_NE(mole->atoms, nullptr);
    EXPECT_EQ(countNodes(mole->atoms), 6);
    for (Node* node = mole->atoms; node; node = node->next) EXPECT_EQ(node->type, kTypeAtom);
    EXPECT_EQ(describeTree(), before);
    EXPECT_EQ(dataFiles().size(), 1u);  // only the Mole's reserved name; the continuation's is gone
}

TEST_F(BinaryStoreTest, FailedWriteKeepsAtomsAndDatabase) {
    read("sovellus {\r\n nimi = \"A\"\r\n}\r\n");
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1);
    std::string database = fileText("database");
    Mole* mole = NodeAs<Mole>(App().DefinitionRoot);
    ASSERT_NE(AtomsOf(mole), nullptr);
    read("sovellus {\r\n nimi = \"B\"\r\n}\r\n");
    std::string before = describeTree();
    std::string storeFile = ResolvePath(mole->fileName);
    std::string stored = fileText(storeFile);

    SetFileFault(1, kFaultWrite);
    EXPECT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 0);
    ClearFileFault();

    EXPECT_EQ(fileText("database"), database);
    EXPECT_EQ(fileText(storeFile), stored);
    EXPECT_NE(mole->atoms, nullptr);
    EXPECT_EQ(describeTree(), before);
}

TEST_F(BinaryStoreTest, LogReportsEveryFileAndTheTotal) {
    read(customers(700, 60));
    read("sovellus {\r\n nimi = \"A\"\r\n}\r\n");
    FileHandle* log = OpenNativeFile(fs::current_path().string() + "/save.log", kModeWrite, 1024);
    ASSERT_EQ(SaveTree(log, App().DefinitionRoot), 1) << this->log();
    CloseFile(log);
    std::string text = fileText("save.log");
    EXPECT_NE(text.find(" Mol          asiakas f. data\\"), std::string::npos) << text;
    EXPECT_NE(text.find(" Mol         sovellus f. data\\"), std::string::npos) << text;
    EXPECT_NE(text.find(" Jat "), std::string::npos) << text;
    EXPECT_EQ(text.find("\\r\\n"), std::string::npos) << text;
    size_t total = text.rfind("= ");
    ASSERT_NE(total, std::string::npos);
    EXPECT_GT(std::atol(text.c_str() + total + 2), 70000);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_TRUE(fs::exists("database"));
}

// Loading and releasing over and over, sound and damaged alike, takes no more memory after
// the first rounds: every image and node is given back.
TEST_F(BinaryStoreTest, RepeatedLoadsGiveEverythingBack) {
    read(customers(700, 60));
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
    std::string storeFile = ResolvePath(NodeAs<Mole>(App().DefinitionRoot)->fileName);
    std::string sound = fileText(storeFile);
    auto round = [&](int i) {
        std::string bytes = sound;
        if (i % 2) bytes[size_t(24 + 38 + i % 200)] ^= 0x5A;  // every other round damaged
        writeText(storeFile, bytes);
        ASSERT_EQ(LoadDatabase(), 1);
        AtomsOf(App().DefinitionRoot);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        App().StoreImage = ReleaseImageBuffer(static_cast<ImageBuffer*>(App().StoreImage));
    };
    for (int i = 0; i < 20; ++i) round(i);
    uint32_t settled = TotalObtained();
    for (int i = 20; i < 300; ++i) round(i);
    EXPECT_EQ(TotalObtained(), settled);
}

TEST_F(BinaryStoreTest, MeasureSizeEstimates) {
    std::string text = "a = \"abc\"\r\nb = \"abcd\"\r\nc\r\nblokki {\r\n x = \"1\"\r\n}\r\n";
    Node* list = ReadDefinitionTextList(text.data(), text.size(), 0);
    struct Case {
        int skip;
        uint32_t expected;
    } cases[] = {
        {3, 42 + 42 + 4},              // the block and its item
        {2, 42 + (42 + 42 + 4)},       // c without a value
        {0, (42 + 4) + (42 + 8) + 42 + (42 + 42 + 4)},
    };
    for (const Case& c : cases) {
        Node* from = list;
        for (int i = 0; i < c.skip; ++i) from = from->next;
        EXPECT_EQ(MeasureSize(from), c.expected) << c.skip;
    }
    Contmole* cont = static_cast<Contmole*>(CreateNode(kTypeContmole, 1));
    cont->fileName = DuplicateString("data\\abcdefgh", 1);
    Node* last = list;
    while (last->next) last = last->next;
    last->next = cont;
    cont->next = CreateNode(kTypeAtom, 1);  // past the end of the estimate
    EXPECT_EQ(MeasureSize(list->next->next->next), 42 + 42 + 4 + 52 + 16u);
    ReleaseChain(list);
}

// The file name text text in a store file, replaced by another of the same length.
void renameInStoreFile(const std::string& file, const std::string& from, const std::string& to) {
    std::string bytes = test::ReadBytes(file);
    size_t at = bytes.find(from + '\0');
    ASSERT_NE(at, std::string::npos) << from;
    ASSERT_EQ(from.size(), to.size());
    bytes.replace(at, from.size(), to);
    test::WriteBytes(file, bytes);
}

// A Mole that names its own store file, or files that name each other in a ring, would load
// for ever; a file already loaded is refused as damaged, and every walk of the tree ends.
TEST_F(BinaryStoreTest, StoreFilesNamingEachOtherInARingAreRefused) {
    struct Case {
        const char* what;
        int from, to;  // the Mole of depth from (named in the file of depth from - 1) names the file of depth to
    } cases[] = {
        {"a nested Mole naming the file it is in", 1, 0},
        {"a Mole two down naming the file it is in", 2, 1},
        {"two files naming each other", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        fs::remove_all("data");
        fs::create_directory("data");
        read("sovellus {\r\n nimi = \"A\"\r\n osa {\r\n x = \"1\"\r\n alaosa {\r\n y = \"2\"\r\n }\r\n }\r\n}\r\n");
        ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
        // The file of each depth: the top Mole's, then the nested ones'.
        std::vector<std::string> files;
        Node* node = App().DefinitionRoot;
        for (int depth = 0; depth < 3; ++depth) {
            Mole* mole = NodeAs<Mole>(node);
            ASSERT_NE(mole, nullptr) << depth;
            files.push_back(mole->fileName);
            Atom* block = NodeAs<Atom>(AtomsOf(mole));
            node = block ? block->children : nullptr;
            while (node && !NodeAs<Mole>(node)) node = node->next;
        }
        std::string holder = ResolvePath(files[size_t(c.from - 1)].c_str());
        renameInStoreFile(holder, files[size_t(c.from)], files[size_t(c.to)]);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        ASSERT_EQ(LoadDatabase(), 1);

        std::string tree = describeTree();  // walks every Mole through AtomsOf
        EXPECT_LT(tree.size(), 2000u) << tree;
        EXPECT_NE(log().find("already loaded"), std::string::npos) << log();
        // Once the tree that held it is released, the same file loads again.
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        ASSERT_EQ(LoadDatabase(), 1);
        EXPECT_NE(AtomsOf(App().DefinitionRoot), nullptr);
    }
}

// Records of the codes the loader knows from other images, and continuations where none
// belongs, are damage in a store: the file is refused rather than a node silently lost.
TEST_F(BinaryStoreTest, RecordsAStoreNeverHoldsAreRefused) {
    // Two blocks, so that a continuation made of the first is not the last node of its file.
    read(L1("sovellus {\r\n nimi = \"A\"\r\n kappale {\r\n teksti = \"Hyvä\"\r\n }\r\n}\r\nirrallinen = \"x\"\r\n"
            "sovellus {\r\n nimi = \"B\"\r\n}\r\n"));
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1) << log();
    const std::string database = fileText("database");
    const std::string storeName = fs::path(ResolvePath(NodeAs<Mole>(App().DefinitionRoot)->fileName)).string();
    const std::string store = fileText(storeName);
    // The first record of each file; its type code at 2.
    const size_t typeAt = kStoreBannerSize + 2;
    for (int code : {0, 1, 2, 13, 18, 22, 23, 24, 25, 26, 30}) {
        for (bool isDatabase : {true, false}) {
            SCOPED_TRACE(std::string(isDatabase ? "database" : "store file") + ", code " + std::to_string(code));
            std::string damaged = isDatabase ? database : store;
            damaged[typeAt] = char(code);
            writeText("database", isDatabase ? damaged : database);
            writeText(storeName, isDatabase ? store : damaged);
            App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
            if (isDatabase) {
                EXPECT_EQ(LoadDatabase(), 0);
                EXPECT_EQ(App().DefinitionRoot, nullptr);
                continue;
            }
            ASSERT_EQ(LoadDatabase(), 1);
            EXPECT_EQ(AtomsOf(App().DefinitionRoot), nullptr);
        }
    }
}

// Each save from the text files makes new store files; once "database" names them, the
// files the replaced one named go, and nothing else in "data" or outside it does.
TEST_F(BinaryStoreTest, ASaveRemovesTheFilesOnlyTheReplacedDatabaseNamed) {
    const std::string text = "sovellus {\r\n nimi = \"A\"\r\n osa {\r\n x = \"1\"\r\n }\r\n}\r\n" + customers(700, 60);
    auto saveFromText = [&] {
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        App().StoreImage = ReleaseImageBuffer(static_cast<ImageBuffer*>(App().StoreImage));
        read(text);
        return SaveTreeAndDatabase(nullptr, App().DefinitionRoot);
    };
    ASSERT_EQ(saveFromText(), 1) << log();
    const std::vector<std::string> firstFiles = dataFiles();
    ASSERT_GE(firstFiles.size(), 5u);  // two Moles, the nested one, continuations
    writeText("data/muu", "not the store's");
    writeText("data/zzzzzzzz", "Pemako Oy");  // a name an interrupted save took

    // The first database is made to name one of its files outside "data" too.
    std::string database = fileText("database");
    Mole* mole = NodeAs<Mole>(App().DefinitionRoot);
    std::string own = mole->fileName, outside = "muut" + own.substr(4);
    size_t at = database.find(own + '\0');
    ASSERT_NE(at, std::string::npos);
    writeText("database", database.replace(at, own.size(), outside));
    fs::create_directory("muut");
    fs::copy_file(ResolvePath(own.c_str()), ResolvePath(outside.c_str()));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(saveFromText(), 1) << log();
        // This save's own files, the two files that are not the store's, and the first
        // database's file that the forged name no longer names.
        EXPECT_EQ(dataFiles().size(), firstFiles.size() + 3) << "the store's own files do not pile up";
        EXPECT_EQ(fileText("data/muu"), "not the store's");
        EXPECT_EQ(fileText("data/zzzzzzzz"), "Pemako Oy");
        EXPECT_TRUE(fs::exists(ResolvePath(outside.c_str()))) << "a file outside data is never removed";
    }
    for (const std::string& file : firstFiles) {
        if (fs::path(file).filename() == fs::path(ResolvePath(own.c_str())).filename()) continue;
        EXPECT_FALSE(fs::exists(file)) << file << " was named only by a replaced database";
    }
    std::string tree = describeTree();
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    ASSERT_EQ(LoadDatabase(), 1);
    EXPECT_EQ(describeTree(), tree) << "the store that is left loads whole";

    // A save that fails removes nothing.
    const std::vector<std::string> before = dataFiles();
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    read(text);
    SetFileFault(1, kFaultWrite);
    EXPECT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 0);
    ClearFileFault();
    for (const std::string& file : before) EXPECT_TRUE(fs::exists(file)) << file;
}

}  // namespace
}  // namespace taskora
