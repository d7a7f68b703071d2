// The NC program of AppContext (NcProgram): the blocks of a drill file in file order. Each
// block is a chain of NcWord records linked by nextWord; the node link (next) of a block's
// first word leads to the next block.
#pragma once

#include <cstdint>

#include "core/memory_manager.h"
#include "core/node.h"

namespace taskora {

// Allocation tags of the NC engine.
enum NcTag : MemTag { kTagNcWord = 4501, kTagNcText = 4502, kTagDrillBuffer = 4503 };

// The first word of the block after block, or null.
inline NcWord* NextNcBlock(const NcWord* block) { return block ? NodeAs<NcWord>(block->next) : nullptr; }
inline NcWord* NextNcWord(const NcWord* word) { return word ? NodeAs<NcWord>(word->nextWord) : nullptr; }
inline NcWord* FirstNcBlock(Node* program) { return NodeAs<NcWord>(program); }

// Releases a program word by word (a block may hold tens of thousands of words, too many
// to release by recursion). Yields null.
Node* ReleaseNcProgram(Node* program);

// Releases the whole program of AppContext; NcProgram becomes null.
void ClearNcProgram();

// Multiplies the value of every X and Y word that has no text.
void scaleNcProgram(double factor);

// Counts of a program.
struct NcProgramCounts {
    long blocks = 0;
    long words = 0;
};
NcProgramCounts CountNcProgram(Node* program);

// Builds a program word by word, block by block, at the end of a list.
class NcProgramBuilder {
public:
    explicit NcProgramBuilder(Node* program = nullptr);
    // Appends a word to the open block, or starts a new block with it. text (for '(' and
    // ',' words) is copied; length is its length. Yields 0 when memory ran out (the word is
    // left out).
    int addWord(int letter, double value, const char* text = nullptr, uint32_t length = 0);
    // Ends the open block: the next word starts a new one.
    void endBlock() { m_blockOpen = false; }
    Node* program() const { return m_program; }

private:
    Node* m_program = nullptr;
    NcWord* m_lastBlock = nullptr;
    NcWord* m_lastWord = nullptr;
    bool m_blockOpen = false;
};

// Notices the NC window that the program changed (WM_USER + 6) when NcWindowHandle names
// one.
void NotifyNcWindow();

}  // namespace taskora
