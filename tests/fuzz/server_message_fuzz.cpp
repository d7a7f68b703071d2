// Puts arbitrary bytes into a server's inbox as a message and runs one server tick over a
// station that holds a few customers: the header pick, the merge of what the exchange
// accepts and the answers to whatever requests arrived must neither crash nor overrun, and
// the message must end up taken (deleted), set aside in "error" or left where it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/error_log.h"
#include "core/latin1.h"
#include "core/node.h"
#include "messaging/server.h"
#include "tests/fuzz/fuzzer_paths.h"

using namespace taskora;

namespace {

const char kStation[] =
    "asiakas { henkilötunnus = 1, etunimi = Maija, oswestrykysely { k1 = 2 } }\r\n"
    "asiakas { henkilötunnus = 2, lukittu = asema9 }\r\n"
    "resource { datatieto = kysely }\r\n";

void enterScratchDirectory() {
    static bool entered = false;
    if (entered) return;
    char pattern[] = "/tmp/taskora-server-fuzz-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    for (const char* sub : {"inbox", "viesti", "asiakas", "error"}) std::filesystem::create_directory(sub);
    UseErrorLog("");
    entered = true;
}

std::string readBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void clearDirectory(const char* name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(name, error)) std::filesystem::remove_all(entry, error);
}

}  // namespace

// Before the working directory changes, libFuzzer's own paths are made absolute.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    taskora::fuzz::MakeFuzzerPathsAbsolute(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterScratchDirectory();
    static char workDir[512];
    static char caption[512];
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    App().WorkDir = workDir;
    App().CaptionSuffix = caption;
    static const std::string station = ToLatin1(kStation);
    if (ReadDefinitionText(station.data(), station.size(), 0) != 1) std::abort();

    std::ofstream(std::string("inbox/m"), std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (ServerStep("palvelin", "inbox") != 1) std::abort();
    // Whatever is kept, in place or set aside, is kept byte for byte.
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const char* kept : {"inbox/m", "error/m"})
        if (std::filesystem::exists(kept) && readBytes(kept) != input) std::abort();

    for (const char* sub : {"inbox", "viesti", "asiakas", "error"}) clearDirectory(sub);
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    return 0;
}
