/*
 * Turns trees of Atoms and Moles back into the bracketed text that the definition reader parses,
 * or into a comma-separated form. Each public writer wraps a file handle or a string in a Sink and
 * hands it to a recursive walk, which emits names, values and brackets piece by piece. Moles leave
 * no trace of their own in the output: the walks either pass through them to their Atoms or skip
 * them. The whole-file writers also open and close the file, and the Sink must be gone before the
 * close because its destructor delivers the last bytes.
 */
#include "core/definition_writer.h"

#include <cstring>

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"

namespace taskora {

namespace {

// Serves both as the buffer size given to the file layer and as the fill level at which a Sink
// passes its bytes on. It is a threshold, not a cap: one long value can make a single write
// larger.
constexpr uint32_t kWriteBufferSize = 4096;

// Where the writers' bytes go: a file through the file layer, or a text in memory. Bytes
// for a file are gathered first, so that the file layer sees a few large writes instead
// of one per name, quote and line end.
class Sink {
public:
    explicit Sink(FileHandle* file) : m_file(file), m_text(&m_pending) {}
    explicit Sink(std::string* text) : m_text(text) {}
    ~Sink() { flush(); }
    // Copying is barred because m_text of a file Sink points at its own m_pending; a copy would
    // append to the other object's buffer.
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void put(const char* data, size_t count) {
        m_text->append(data, count);
        if (m_file && m_pending.size() >= kWriteBufferSize) flush();
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void put(char c) { put(&c, 1); }
    // One space per level, in runs of at most 32: depth 40 writes 32 and then 8. A depth of zero
    // or less writes nothing.
    void indent(int depth) {
        static const char kSpaces[] = "                                ";
        for (int left = depth; left > 0; left -= 32) put(kSpaces, size_t(left < 32 ? left : 32));
    }

private:
    void flush() {
        if (!m_file || m_pending.empty()) return;
        WriteFile(m_file, m_pending.data(), uint32_t(m_pending.size()));
        m_pending.clear();
    }

    FileHandle* m_file = nullptr;
    std::string m_pending;
    std::string* m_text;
};

Atom* asAtom(Node* node) { return node && node->type == kTypeAtom ? static_cast<Atom*>(node) : nullptr; }
bool isMole(const Node* node) { return node && node->type == kTypeMole; }
// A null value and an empty one count alike, so the walks leave out items of either kind.
bool hasValue(const Atom* atom) { return atom->value && atom->value[0]; }

// A name that would not read back as itself as a word (one holding a bracket, comma,
// equals sign or control character, or with spaces at its ends) is written quoted.
void putName(Sink& sink, const char* name) {
    size_t length = std::strlen(name);
    bool plain = length > 0 && name[0] != ' ' && name[length - 1] != ' ';
    for (size_t i = 0; plain && i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        plain = c >= 32 && c != '{' && c != '}' && c != '(' && c != ')' && c != ',' && c != '=';
    }
    // A name that holds a quote goes out bare, since the reader would end a quoted name at that
    // inner quote. So a,b becomes "a,b" while a"b stays as it is.
    if (plain || std::strchr(name, '"')) {
        sink.put(name, length);
    } else {
        sink.put('"');
        sink.put(name, length);
        sink.put('"');
    }
}

// Works in place on the Atom's own value, so the tree keeps the apostrophes after writing. The
// text form has no escape for a quote: the reader ends a value at the next one.
void quotesToApostrophes(char* value) {
    for (char* p = value; (p = std::strchr(p, '"')); ++p) *p = '\'';
}

void putBlockOpen(Sink& sink, const char* name, int depth) {
    sink.indent(depth);
    putName(sink, name);
    sink.put(" {\r\n");
}

void putBlockClose(Sink& sink, int depth) {
    sink.indent(depth);
    sink.put("}\r\n");
}

void putItem(Sink& sink, const char* name, const char* value, int depth, const char* equals) {
    sink.indent(depth);
    putName(sink, name);
    sink.put(equals);
    sink.put('"');
    sink.put(value);
    sink.put("\"\r\n");
}

void writeDefinitions(Sink& sink, Node* list, int depth, int16_t origin) {
    for (Node* node = list; node; node = node->next) {
        if (isMole(node)) {
            // The Mole's Atoms stay at the same depth, so same-named blocks are written one after
            // the other as separate blocks, which the reader can group again.
            writeDefinitions(sink, AtomsOf(node), depth, origin);
            continue;
        }
        Atom* atom = asAtom(node);
        const char* name = atom ? NameOf(atom->name) : nullptr;
        // The origin is tested before descending, so a block of another origin is left out with
        // everything below it, even children whose origin would match.
        if (!name || atom->origin != origin) continue;
        if (atom->children) {
            putBlockOpen(sink, name, depth);
            writeDefinitions(sink, atom->children, depth + 1, origin);
            putBlockClose(sink, depth);
        } else if (hasValue(atom)) {
            quotesToApostrophes(atom->value);
            putItem(sink, name, atom->value, depth, "=");
        }
    }
}

// Writes one node without its siblings. The origin of an Atom passed in is not tested, only that
// of the Atoms below it; for a Mole, its Atoms are tested too.
void writeNode(Sink& sink, Node* node, int depth, int16_t origin) {
    if (isMole(node)) {
        writeDefinitions(sink, AtomsOf(node), depth, origin);
        return;
    }
    Atom* atom = asAtom(node);
    const char* name = atom ? NameOf(atom->name) : nullptr;
    if (!name) return;
    if (atom->children) {
        putBlockOpen(sink, name, depth);
        writeDefinitions(sink, atom->children, depth + 1, origin);
        putBlockClose(sink, depth);
    } else if (hasValue(atom)) {
        putItem(sink, name, atom->value, depth, " = ");
    }
}

// Started at depth 0, this writes each block with its direct items only: blocks inside it and
// items outside any block are left out. Started at depth 1, it writes just the items of the list.
// Moles are passed over, because asAtom yields null for them.
void writeTopBlocks(Sink& sink, Node* list, int depth) {
    for (Node* node = list; node; node = node->next) {
        Atom* atom = asAtom(node);
        const char* name = atom ? NameOf(atom->name) : nullptr;
        if (!name) continue;
        if (atom->children) {
            if (depth > 0) continue;
            putBlockOpen(sink, name, depth);
            writeTopBlocks(sink, atom->children, depth + 1);
            putBlockClose(sink, depth);
        } else if (depth == 1 && hasValue(atom)) {
            quotesToApostrophes(atom->value);
            putItem(sink, name, atom->value, depth, "=");
        }
    }
}

void putQuoted(Sink& sink, const char* text) {
    sink.put('"');
    sink.put(text);
    sink.put("\",");
}

void writeCsvList(Sink& sink, Node* list);

// A block starts on a new line with its name, followed by name and value pairs, each field ending
// in a comma. Block a holding b with value 1 gives the line "a","b","1", between two line ends.
void writeCsv(Sink& sink, Node* node) {
    if (isMole(node)) {
        writeCsvList(sink, AtomsOf(node));
        return;
    }
    Atom* atom = asAtom(node);
    const char* name = atom ? NameOf(atom->name) : nullptr;
    if (!name) return;
    if (atom->children) {
        sink.put("\r\n");
        putQuoted(sink, name);
        writeCsvList(sink, atom->children);
        sink.put("\r\n");
    } else if (hasValue(atom)) {
        putQuoted(sink, name);
        putQuoted(sink, atom->value);
    }
}

void writeCsvList(Sink& sink, Node* list) {
    for (Node* node = list; node; node = node->next) writeCsv(sink, node);
}

// Writes through a temporary that takes the name's place on a clean close.
template <class Write>
int writeReplacing(const char* fileName, int mode, Write write) {
    FileHandle* file = OpenFile(fileName, mode, kWriteBufferSize);
    if (!file) return 0;
    {
        // The inner scope ends the Sink before the file is closed; otherwise the bytes still
        // gathered would be written to a closed handle.
        Sink sink(file);
        write(sink);
    }
    return CloseFileChecked(file);
}

}  // namespace

// The handle stays open and remains the caller's. All bytes have been passed to the file layer on
// return, so successive calls on one handle keep their order.
void WriteDefinitions(FileHandle* file, Node* list, int depth, int16_t origin) {
    if (!file) return;
    Sink sink(file);
    writeDefinitions(sink, list, depth, origin);
}

std::string DefinitionsText(Node* list, int depth, int16_t origin) {
    std::string text;
    Sink sink(&text);
    writeDefinitions(sink, list, depth, origin);
    // The text is complete here although the Sink still exists: without a file it appends straight
    // to the string, and its flush does nothing.
    return text;
}

void WriteNode(FileHandle* file, Node* node, int depth, int16_t origin) {
    if (!file) return;
    Sink sink(file);
    writeNode(sink, node, depth, origin);
}

void WriteTopBlocks(FileHandle* file, Node* list, int depth) {
    if (!file) return;
    Sink sink(file);
    writeTopBlocks(sink, list, depth);
}

void WriteCsv(FileHandle* file, Node* node) {
    if (!file) return;
    Sink sink(file);
    writeCsv(sink, node);
}

std::string CsvText(Node* node) {
    std::string text;
    Sink sink(&text);
    writeCsv(sink, node);
    return text;
}

int WriteCsvFile(const char* fileName, Node* node) {
    return writeReplacing(fileName, kModeReplace, [node](Sink& sink) { writeCsv(sink, node); });
}

// Only Atoms of origin 1 are written, so whatever was loaded into the main tree under another
// origin stays out of the file.
int WriteEnvironment() {
    return writeReplacing("environ", kModeScrambledReplace, [](Sink& sink) {
        writeDefinitions(sink, App().DefinitionRoot, 0, 1);
    });
}

int WriteResourceDump() {
    return writeReplacing("testi321", kModeReplace, [](Sink& sink) {
        if (Mole* resource = FindMole(Intern("resource"), App().DefinitionRoot))
            writeDefinitions(sink, resource, 0, 0);
    });
}

}  // namespace taskora
