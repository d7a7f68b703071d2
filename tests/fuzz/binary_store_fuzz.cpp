// Arbitrary bytes as the "database" file and as a Mole's store file: loading must reject
// what is damaged without reading out of bounds, and release everything it built.
#include "core/app_context.h"
#include "core/binary_store.h"
#include "core/definition_reader.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "tests/fuzz/fuzzer_paths.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace taskora;

namespace {

struct Setup {
    std::string database;   // a sound database whose one Mole's file is storeFile
    std::string storeFile;  // native path
    std::string store;      // its sound contents
};

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void releaseAll() {
    AppContext& app = App();
    app.DefinitionRoot = ReleaseChain(app.DefinitionRoot);
    app.StoreImage = ReleaseImageBuffer(static_cast<ImageBuffer*>(app.StoreImage));
}

// Every Mole of the list, and of the Atoms it loads, asked for its Atoms.
void touchAll(Node* list, int depth) {
    if (depth > 50) return;
    for (Node* node = list; node; node = node->next) {
        if (Mole* mole = NodeAs<Mole>(node)) touchAll(AtomsOf(mole), depth + 1);
        else if (Atom* atom = NodeAs<Atom>(node)) touchAll(atom->children, depth + 1);
    }
}

std::string& workDirectory() {
    static std::string dir;
    return dir;
}

const Setup& setup() {
    static Setup made = [] {
        char pattern[] = "/tmp/taskora-store-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        workDirectory() = pattern;
        std::filesystem::current_path(pattern);
        // Every run leaves its scratch files behind otherwise.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::current_path("/", ignored);
            std::filesystem::remove_all(workDirectory(), ignored);
        });
        std::filesystem::create_directory("data");
        std::string text = "sovellus {\r\n nimi = \"A\"\r\n kappale {\r\n teksti = \"x\"\r\n }\r\n}\r\nirto = \"1\"\r\n";
        if (ReadDefinitionText(text.data(), text.size(), 0) != 1) std::abort();
        Setup s;
        if (SaveTreeAndDatabase(nullptr, App().DefinitionRoot) == 1) {
            s.database = readFile("database");
            if (Mole* mole = NodeAs<Mole>(App().DefinitionRoot); mole && mole->fileName) {
                std::string name = mole->fileName;
                for (char& c : name)
                    if (c == '\\') c = '/';
                s.storeFile = name;
                s.store = readFile(name);
            }
        }
        releaseAll();
        return s;
    }();
    return made;
}

}  // namespace

// Before the working directory changes, libFuzzer's own paths are made absolute.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    taskora::fuzz::MakeFuzzerPathsAbsolute(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Setup& s = setup();
    // The bytes as the database itself.
    writeFile("database", data, size);
    (void)LoadDatabase();  // loaded or refused: what is there is walked either way
    touchAll(App().DefinitionRoot, 0);
    releaseAll();
    // The bytes as the store file of a sound database's Mole.
    if (!s.storeFile.empty()) {
        writeFile("database", reinterpret_cast<const uint8_t*>(s.database.data()), s.database.size());
        writeFile(s.storeFile, data, size);
        if (LoadDatabase()) touchAll(App().DefinitionRoot, 0);
        releaseAll();
        // The sound store file with the bytes laid over it, so that small inputs make
        // images that are nearly right; the first byte also cuts it short.
        std::string patched = s.store;
        for (size_t i = 1; i < size && !patched.empty(); ++i) patched[(i - 1) % patched.size()] ^= char(data[i]);
        if (size > 0 && data[0] < patched.size()) patched.resize(patched.size() - data[0]);
        writeFile(s.storeFile, reinterpret_cast<const uint8_t*>(patched.data()), patched.size());
        if (LoadDatabase()) touchAll(App().DefinitionRoot, 0);
        releaseAll();
    }
    return 0;
}
