#include "shell/help/help_document.h"

#include <filesystem>
#include <system_error>

#include "core/definition_reader.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/native_path.h"
#include "core/node.h"

namespace taskora {

namespace {

// Whether nothing at all stands at the file's place (no file, directory or link), so that
// a default written there replaces nothing.
bool nothingAt(const char* fileName) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(ResolvePath(fileName), error);
    return status.type() == std::filesystem::file_type::not_found;
}

// Writes the default page where no file of the name exists; 1 when it was written.
int writeDefault(const char* fileName) {
    FileHandle* file = OpenFile(fileName, kModeWriteNew, 1024);
    if (!file) return 0;
    const std::string text = DefaultHelpDocumentText(fileName);
    WriteFile(file, text.data(), static_cast<uint32_t>(text.size()));
    return CloseFileChecked(file);
}

Node* readBack(const char* fileName) {
    std::string text;
    if (ReadWholeText(fileName, kModeRead, text) != 1) return nullptr;
    return ParseHelpDocument(text.data(), text.size());
}

}  // namespace

std::string DefaultHelpDocumentText(const char* fileName) {
    // A quote in the name would end the text early.
    std::string name = fileName ? fileName : "";
    for (char& c : name)
        if (c == '"') c = '\'';
    return "document {\r\n"
           " fontstyle = Arial\r\n"
           " fontsize = 12\r\n"
           " fontheight = 20\r\n"
           " fontwidth = 15\r\n" +
           L1(" teksti = \"Valitettavasti tähän kohtaan ei ole vielä\"\r\n") +
           L1(" teksti = \"laitettu APUA-tekstiä\"\r\n") +
           " teksti = \"Apua-tiedoston nimi on " + name + " \"\r\n"
           "}\r\n";
}

Node* ParseHelpDocument(const char* text, size_t length) {
    Node* head = nullptr;
    Node** tail = &head;
    // A stray closing bracket starts a new pass; the blocks before it are kept too.
    ForEachDefinitionPass(text, length, 0, [&tail](Node* list) {
        *tail = list;
        for (Node* n = list; n; n = n->next) tail = &n->next;
    });
    return head;
}

Node* ReadHelpDocument(const char* fileName, HelpSource* source) {
    if (source) *source = HelpSource::kDefaultInMemory;
    if (!fileName) return nullptr;
    std::string text;
    const int read = ReadWholeText(fileName, kModeRead, text);
    if (read == 1) {
        if (Node* document = ParseHelpDocument(text.data(), text.size())) {
            if (source) *source = HelpSource::kFile;
            return document;
        }
    } else if (read < 0 && nothingAt(fileName) && writeDefault(fileName) == 1) {
        if (Node* document = readBack(fileName)) {
            if (source) *source = HelpSource::kWrittenDefault;
            return document;
        }
    }
    const std::string fallback = DefaultHelpDocumentText(fileName);
    return ParseHelpDocument(fallback.data(), fallback.size());
}

}  // namespace taskora
