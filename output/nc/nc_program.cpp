/*
 * Builds, scales, counts and releases the linked blocks of words that make up an NC program.
 * NcProgramBuilder grows a list at its end, while the other functions walk the blocks in an outer
 * loop and each block's words in an inner one. Changing the program sends nothing to its window;
 * NotifyNcWindow is a separate step.
 */
#include "output/nc/nc_program.h"

#include <cstring>

#include "core/app_context.h"
#include "output/survey/survey_points.h"
#include "platform/window.h"

namespace taskora {

namespace {

constexpr uint32_t kMaxTextLength = 32000;  // the longest text the engine keeps

}  // namespace

Node* ReleaseNcProgram(Node* program) { return ReleaseChain(program); }

void ClearNcProgram() { App().NcProgram = ReleaseNcProgram(App().NcProgram); }

void scaleNcProgram(double factor) {
    for (NcWord* block = FirstNcBlock(App().NcProgram); block; block = NextNcBlock(block))
        for (NcWord* word = block; word; word = NextNcWord(word))
            if ((word->letter == 'X' || word->letter == 'Y') && !word->text) word->value *= factor;
}

NcProgramCounts CountNcProgram(Node* program) {
    NcProgramCounts counts;
    for (NcWord* block = FirstNcBlock(program); block; block = NextNcBlock(block)) {
        ++counts.blocks;
        for (NcWord* word = block; word; word = NextNcWord(word)) ++counts.words;
    }
    return counts;
}

// The given list is walked to its last block, but no block is open afterwards, so the first
// addWord starts a new block and m_lastWord may stay null until then.
NcProgramBuilder::NcProgramBuilder(Node* program) : m_program(program) {
    for (NcWord* block = FirstNcBlock(program); block; block = NextNcBlock(block)) m_lastBlock = block;
}

int NcProgramBuilder::addWord(int letter, double value, const char* text, uint32_t length) {
    auto* word = static_cast<NcWord*>(CreateNode(kTypeNcWord, kTagNcWord));
    if (!word) return 0;
    word->letter = int16_t(letter);
    word->value = value;
    if (text) {
        // Clamping comes before the + 1 for the terminator, so that sum cannot wrap.
        if (length > kMaxTextLength) length = kMaxTextLength;
        word->text = static_cast<char*>(Allocate(length + 1, kTagNcText));
        // The word is not linked yet, so the list stays as it was.
        if (!word->text) {
            ReleaseChain(word);
            return 0;
        }
        CopyBytes(word->text, text, length);
        word->text[length] = 0;
    }
    if (!m_blockOpen) {
        if (m_lastBlock)
            m_lastBlock->next = word;
        else
            m_program = word;
        m_lastBlock = word;
        m_blockOpen = true;
    } else {
        m_lastWord->nextWord = word;
    }
    m_lastWord = word;
    return 1;
}

void NotifyNcWindow() {
    // SendMessage returns after the window has refitted itself from NcProgram, so the list must be
    // consistent at this point.
    WindowHandle window = App().NcWindowHandle;
    if (window != kNoWindow && IsWindow(window)) SendMessage(window, kDataChangedMessage);
}

}  // namespace taskora
