#include "core/definition_reader.h"

#include <sys/stat.h>

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/memory_manager.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_merge.h"

namespace taskora {

namespace {

constexpr uint32_t kFileBufferSize = 4096;

struct WordTable {
    bool word[256] = {};
    constexpr WordTable() {
        for (int c = 127; c < 256; ++c) word[c] = true;
        for (int c = '0'; c <= '9'; ++c) word[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c) word[c] = true;
        for (int c = 'a'; c <= 'z'; ++c) word[c] = true;
        for (const char* p = " !#$%&'*+-./:;<>?@[\\]^_|~`"; *p; ++p) word[static_cast<unsigned char>(*p)] = true;
    }
};
constexpr WordTable kWords;

bool isWordCharacter(char c) { return kWords.word[static_cast<unsigned char>(c)]; }

// A name or value as it lies in the text being read; names and values are copied out only
// when their item is made.
struct Token {
    const char* text = nullptr;
    size_t length = 0;
};

struct PendingItem {
    Token name;
    Token value;
    bool valueMode = false;
};

void capToken(ReaderState& state, Token& token) {
    if (token.length > kMaxTextLength) {
        token.length = kMaxTextLength;
        state.error = 1;
    }
}

Token readQuoted(ReaderState& state) {
    const char* start = state.position + 1;
    const char* close = static_cast<const char*>(std::memchr(start, '"', size_t(state.end - start)));
    Token token{start, size_t((close ? close : state.end) - start)};
    if (close) {
        state.position = close + 1;
    } else {
        state.error = 1;
        state.position = state.end;
    }
    capToken(state, token);
    return token;
}

// The first character from p on that is not a word character, or end. Sixteen at a time
// where the text holds them: the characters that end a word are those below 32 and
// " ( ) , = { }.
const char* skipWord(const char* p, const char* end) {
#ifdef __SSE2__
    const __m128i controls = _mm_set1_epi8(31), quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(','),
                  equals = _mm_set1_epi8('=');
    // ( and ) differ in their lowest bit alone.
    const __m128i low = _mm_set1_epi8(1), paren = _mm_set1_epi8('('), open = _mm_set1_epi8('{'),
                  close = _mm_set1_epi8('}');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stop = _mm_cmpeq_epi8(_mm_min_epu8(v, controls), v);
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, quote));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, comma));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, equals));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(_mm_andnot_si128(low, v), paren));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, open));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, close));
        if (unsigned mask = unsigned(_mm_movemask_epi8(stop))) return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p < end && isWordCharacter(*p)) ++p;
    return p;
}

Token readWord(ReaderState& state) {
    const char* start = state.position;
    const char* p = skipWord(start, state.end);
    state.position = p > start ? p : start + 1;
    while (p > start && p[-1] == ' ') --p;
    Token token{start, size_t(p - start)};
    capToken(state, token);
    return token;
}


bool isBlock(const Node* node) { return static_cast<const Atom*>(node)->children != nullptr; }

// The list being read. When it is grouped, each Atom is filed once the next one is made
// (until then an opening bracket may still give it children): into the tree's merger at
// the top level; below it, into a merger of the list's own, made when the first block is
// to be filed, so that the many lists of items alone cost nothing more.
struct ListBuilder {
    Node* first = nullptr;
    Node* last = nullptr;    // the last Atom made
    Node* before = nullptr;  // the Atom before it, while no merger files them
    TreeMerger* filer = nullptr;
    std::optional<TreeMerger>* own = nullptr;  // set for a grouped list below the top

    void add(Node* atom) {
        if (!last) {
            if (!filer) first = atom;
        } else if (filer || (own && isBlock(last) && startFiling())) {
            filer->file(last);
        } else {
            last->next = atom;
            before = last;
        }
        last = atom;
    }
    Node* finish() {
        if (!filer && !(own && last && isBlock(last) && startFiling())) return first;
        if (last) filer->file(last);
        last = nullptr;
        return filer->head();
    }

private:
    // The items before the last Atom become the merger's list; the last Atom is filed next.
    bool startFiling() {
        if (before) before->next = nullptr;
        filer = &own->emplace(before ? first : nullptr);
        return true;
    }
};

// In value mode a token is the value; otherwise it is a new name, which drops any value.
void takeToken(PendingItem& pending, const Token& token) {
    if (pending.valueMode) {
        pending.value = token;
        return;
    }
    pending.value = {};
    pending.name = token;
}

// Names and values are texts: a zero byte inside a quoted one ends it there.
void cutAtZero(const ReaderState& state, Token& token) {
    if (state.holdsZero && token.length) token.length = strnlen(token.text, token.length);
}

void makePendingItem(ReaderState& state, PendingItem& pending, ListBuilder& list) {
    if (pending.name.length == 0) return;
    cutAtZero(state, pending.name);
    if (pending.name.length == 0) return;
    cutAtZero(state, pending.value);
    NameId name = state.names.intern(pending.name.text, pending.name.length);
    pending.name = {};
    // The Atom, then the copy of its value.
    const Token& value = pending.value;
    char* copy = nullptr;
    Atom* atom = value.length > 0
                     ? NewNodeWithText<Atom>(kTagReaderAtom, uint32_t(value.length + 1), kTagReaderValue, &copy)
                     : NewNode<Atom>(kTagReaderAtom);
    if (!atom || name == 0) state.lost = 1;
    if (!atom) return;
    atom->name = name;
    atom->origin = state.origin;
    if (value.length > 0) {
        if (copy) {
            std::memcpy(copy, value.text, value.length);
            copy[value.length] = 0;
        } else {
            state.lost = 1;
        }
        atom->value = copy;
        pending.value = {};
    }
    list.add(atom);
}

void openBlock(ReaderState& state, ListBuilder& list) {
    state.bracketSeen = 1;
    ++state.level;
    ++state.position;
    if (!list.last || state.nesting >= kMaxNesting) {
        // A block without a name, or nested deeper than any real file: its contents are
        // read as part of this list.
        state.error = 1;
        return;
    }
    Atom* owner = static_cast<Atom*>(list.last);
    ++state.nesting;
    Node* children = ReadList(state);
    --state.nesting;
    // A second bracketed list after the same Atom replaces the first one.
    ReleaseChain(owner->children);
    owner->children = children;
}

// Runs passes over the text until its end; each pass's list goes to take(), or with a tree,
// is filed into it as it is read (what merging each pass's list into it gives, without a
// second walk over lists that are out of the cache by then). Yields 1 for a clean text, 0
// when something was malformed or cut, -1 when memory ran out and items were lost.
template <class Take>
int runPasses(const char* text, size_t length, int16_t origin, TreeMerger* tree, Take take) {
    ReaderState state;
    state.position = text;
    state.end = text + length;
    state.origin = origin;
    // One look for a zero byte spares every name and value its own.
    state.holdsZero = std::memchr(text, 0, length) != nullptr;
    state.tree = tree;
    while (!state.endOfText) {
        Node* list = ReadList(state);
        if (!tree) take(list);
    }
    return state.lost ? -1 : state.error ? 0 : 1;
}

// Passes whose lists are filed into tree.
int runPasses(const char* text, size_t length, int16_t origin, TreeMerger& tree) {
    return runPasses(text, length, origin, &tree, [](Node*) {});
}

// Reads a file of size bytes from an open handle and runs the passes over it as runPasses
// does. Yields 1 when the whole file was read.
template <class Take>
int readOpenFile(FileHandle* file, long size, int16_t origin, TreeMerger* tree, Take take) {
    if (size < long(kPieceSize)) {
        char* block = static_cast<char*>(Allocate(uint32_t(size + 1), kTagReaderBuffer));
        if (!block) return 0;
        int whole = ReadFile(file, block, uint32_t(size)) == uint32_t(size);
        if (whole) {
            block[size] = 0;
            if (runPasses(block, size_t(size), origin, tree, take) < 0) whole = 0;
        }
        Release(block);
        return whole;
    }
    // Read positions are 32-bit; a file beyond them is not a definition file.
    if (size > long(UINT32_MAX - kPieceSize)) return 0;
    char* block = static_cast<char*>(Allocate(uint32_t(kPieceSize + 1), kTagReaderBuffer));
    if (!block) return 0;
    int whole = 0;
    bool lost = false;
    uint32_t start = 0;
    for (;;) {
        SeekFile(file, start);
        uint32_t count = ReadFile(file, block, uint32_t(kPieceSize));
        block[count] = 0;
        if (count < kPieceSize) {
            int passes = runPasses(block, count, origin, tree, take);
            whole = !lost && passes >= 0 && long(start) + long(count) == size;
            break;
        }
        size_t cut = TopLevelCut(block, count);
        if (cut == 0) break;  // one block longer than a piece: the rest cannot be read
        block[cut] = 0;
        if (runPasses(block, cut, origin, tree, take) < 0) lost = true;
        start += uint32_t(cut);
    }
    Release(block);
    return whole;
}

long nativeFileSize(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return long(info.st_size);
}

int loadIntoTree(FileHandle* file, long size, int16_t origin) {
    if (!file) return 0;
    int whole = 0;
    if (size >= 0) {
        TreeMerger merger(App().DefinitionRoot);
        whole = readOpenFile(file, size, origin, &merger, [](Node*) {});
        App().DefinitionRoot = merger.head();
    }
    CloseFile(file);
    return whole;
}

// The list of the last pass; earlier passes' lists are released.
Node* readLastList(FileHandle* file, long size, int* status) {
    if (status) *status = 0;
    if (!file) return nullptr;
    Node* result = nullptr;
    if (size >= long(kPieceSize)) {
        if (status) *status = -1;
    } else if (size >= 0) {
        int whole = readOpenFile(file, size, 0, nullptr, [&result](Node* list) {
            ReleaseChain(result);
            result = list;
        });
        if (status) *status = whole;
    }
    CloseFile(file);
    return result;
}

// After a name, the usual rest of an item read straight on: the equals sign, blanks, a
// quoted or plain value and the line end with the blanks and line ends after it. Each step
// is what the loop does for its character, taken while the characters are the expected
// ones; at anything else the loop goes on from where this stopped.
void readRestOfItem(ReaderState& state, PendingItem& pending, ListBuilder& list) {
    const char* p = state.position;
    if (p >= state.end || *p != '=') return;
    pending.value = {};
    pending.valueMode = true;
    ++p;
    while (p < state.end && *p == ' ') ++p;
    state.position = p;
    if (p >= state.end) return;
    if (*p == '"')
        pending.value = readQuoted(state);
    else if (isWordCharacter(*p))
        pending.value = readWord(state);
    else
        return;
    p = state.position;
    if (p >= state.end || static_cast<unsigned char>(*p) >= 32) return;
    makePendingItem(state, pending, list);
    pending.valueMode = false;
    ++p;
    while (p < state.end && (static_cast<unsigned char>(*p) < 32 || *p == ' ')) ++p;
    state.position = p;
}

}  // namespace

Node* ReadList(ReaderState& state) {
    assert(state.position && state.end && "ReadList needs a text");
    PendingItem pending;
    ListBuilder list;
    // A grouped block's children are grouped as MergeIntoTree groups them into an empty list.
    std::optional<TreeMerger> children;
    if (state.tree) {
        if (state.nesting == 0)
            list.filer = state.tree;
        else
            list.own = &children;
    }
    for (;;) {
        if (state.position >= state.end) {
            state.endOfText = 1;
            break;
        }
        char c = *state.position;
        if (static_cast<unsigned char>(c) < 32) {
            makePendingItem(state, pending, list);
            pending.valueMode = false;
            // The line ends and indentation that follow change nothing more: no name is
            // pending now.
            const char* p = state.position + 1;
            while (p < state.end && (static_cast<unsigned char>(*p) < 32 || *p == ' ')) ++p;
            state.position = p;
            continue;
        }
        switch (c) {
        case '"':
            takeToken(pending, readQuoted(state));
            break;
        case '{':
        case '(':
            makePendingItem(state, pending, list);
            openBlock(state, list);
            pending.valueMode = false;
            break;
        case '}':
        case ')':
            makePendingItem(state, pending, list);
            state.bracketSeen = 1;
            --state.level;
            ++state.position;
            return list.finish();
        case ',':
            makePendingItem(state, pending, list);
            pending.valueMode = false;
            ++state.position;
            break;
        case '=':
            pending.value = {};
            pending.valueMode = true;
            ++state.position;
            break;
        case ' ': {
            const char* p = state.position + 1;
            while (p < state.end && *p == ' ') ++p;
            state.position = p;
            break;
        }
        default:
            if (pending.valueMode) {
                pending.value = readWord(state);
            } else {
                takeToken(pending, readWord(state));
                readRestOfItem(state, pending, list);
            }
            break;
        }
    }
    return list.finish();
}

size_t TopLevelCut(const char* piece, size_t length) {
    assert((piece || length == 0) && "TopLevelCut needs the piece it cuts");
    size_t cut = 0;
    long depth = 0;
    bool ready = true;
    size_t i = 0;
    while (i < length) {
        char c = piece[i];
        if (static_cast<unsigned char>(c) < 32) {
            ++i;
            continue;
        }
        if (c == '{' || c == '(') {
            ready = false;
            ++depth;
        } else if (c == '}' || c == ')') {
            if (--depth == 0) ready = true;
        } else {
            // A quoted text counts as one character here, so that a cut never falls
            // between a quoted name and what follows it.
            if (ready && depth == 0) cut = i;
            ready = false;
            if (c == '"') {
                const void* close = std::memchr(piece + i + 1, '"', length - i - 1);
                i = close ? size_t(static_cast<const char*>(close) - piece) : length;
            }
        }
        ++i;
    }
    if (ready && depth == 0) cut = length;
    return cut;
}

int ReadDefinitionText(const char* text, size_t length, int16_t origin) {
    if (!text) return 0;
    TreeMerger merger(App().DefinitionRoot);
    int clean = runPasses(text, length, origin, merger);
    App().DefinitionRoot = merger.head();
    return clean == 1;
}

Node* ReadGroupedList(const std::string& text, int16_t origin) {
    TreeMerger tree(nullptr);
    runPasses(text.data(), text.size(), origin, tree);
    return tree.head();
}

int ForEachDefinitionPass(const char* text, size_t length, int16_t origin,
                          const std::function<void(Node*)>& take) {
    assert(take && "ForEachDefinitionPass needs someone to take the lists");
    if (!text) return 0;
    return runPasses(text, length, origin, nullptr, [&take](Node* list) {
        if (list) take(list);
    }) == 1;
}

Node* ReadDefinitionTextList(const char* text, size_t length, int16_t origin, int* errorFlag) {
    Node* result = nullptr;
    int clean = text ? runPasses(text, length, origin, nullptr, [&result](Node* list) {
        ReleaseChain(result);
        result = list;
    }) : 0;
    if (errorFlag) *errorFlag = clean == 1 ? 0 : 1;
    return result;
}

int LoadDefinitionFile(const char* fileName, int scrambled, int16_t origin) {
    if (!fileName) return 0;
    FileHandle* file = OpenFile(fileName, scrambled == 1 ? kModeScrambledRead : kModeRead, kFileBufferSize);
    return loadIntoTree(file, file ? FileSize(fileName) : -1, origin);
}

int LoadDefinitionFileNative(const std::string& nativePath, int scrambled, int16_t origin,
                             const char* keyName) {
    FileHandle* file = OpenNativeFile(nativePath, scrambled == 1 ? kModeScrambledRead : kModeRead,
                                      kFileBufferSize, keyName);
    return loadIntoTree(file, file ? nativeFileSize(nativePath) : -1, origin);
}

Node* ReadDefinitionList(const char* fileName) {
    if (!fileName) return nullptr;
    FileHandle* file = OpenFile(fileName, kModeRead, kFileBufferSize);
    return readLastList(file, file ? FileSize(fileName) : -1, nullptr);
}

Node* ReadDefinitionListNative(const std::string& nativePath, int* status) {
    FileHandle* file = OpenNativeFile(nativePath, kModeRead, kFileBufferSize);
    return readLastList(file, file ? nativeFileSize(nativePath) : -1, status);
}

Node* MergeIntoTree(Node* newList, Node* tree) {
    TreeMerger merger(tree);
    return merger.merge(newList);
}

}  // namespace taskora
