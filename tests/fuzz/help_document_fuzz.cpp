// Any bytes as a help document, laid out on a page of a device that measures by length:
// nothing may crash or overrun, lines come down the page in order without blanks at their
// ends, and once the document is released only the names learnt stay allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/name_table.h"
#include "core/node.h"
#include "shell/help/help_document.h"
#include "shell/help/help_layout.h"
#include "tests/fuzz/allocation_mark.h"

using namespace taskora;

namespace {

// The document keys get the numbers the program's base environment gives them.
void learnKeyNames() {
    const char* keys[43] = {};
    keys[2] = "teksti";
    keys[7] = "fontsize";
    keys[35] = "fontstyle";
    keys[36] = "fontheight";
    keys[37] = "fontwidth";
    keys[38] = "paragraph";
    keys[39] = "fontcolor";
    keys[40] = "leftmargin";
    keys[41] = "rightmargin";
    keys[42] = "fontweight";
    for (int n = 1; n <= 42; ++n) {
        const std::string filler = "name" + std::to_string(n);
        if (Intern(keys[n] ? keys[n] : filler.c_str()) != NameId(n)) std::abort();
    }
}

Size byLength(const Font& font, const std::string& text) {
    const int width = font.width > 0 ? font.width % 50 + 1 : 7;
    const int height = font.height > 0 ? font.height % 100 + 1 : 13;
    return {static_cast<int>(text.size()) * width, height};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool learnt = (learnKeyNames(), true);
    (void)learnt;
    const fuzz::AllocationMark mark;
    Node* document = ParseHelpDocument(reinterpret_cast<const char*>(data), size);
    HelpMetrics metrics;
    metrics.clientWidth = 300;
    metrics.clientHeight = 200;
    metrics.extent = &byLength;
    const HelpLayout layout = LayOutHelpDocument(document, metrics);
    int64_t y = 0;
    for (const HelpLine& line : layout.lines) {
        if (line.y < y || line.text.empty() || line.text.front() == ' ' || line.text.back() == ' ') std::abort();
        y = line.y;
    }
    if (layout.height < y || layout.scrollRange < 0) std::abort();
    ReleaseChain(document);
    if (!mark.givenBack()) std::abort();
    return 0;
}
