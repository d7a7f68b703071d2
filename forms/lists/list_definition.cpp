/*
 * Reads a list's definition out of the node tree by walking three named groups of blocks, for
 * columns, searched fields and sort choices, in stored order. The results are plain vectors and
 * strings, except that SortTypeFor hands back the pointer it got from ValueIn. Placing and titling
 * the window need no tree: they work from the column widths and from texts.
 */
#include "forms/lists/list_definition.h"

#include <algorithm>
#include <cstring>

#include "core/name_table.h"
#include "core/node.h"
#include "core/numbers.h"
#include "core/tree_queries.h"
#include "shell/environ_names.h"

namespace taskora {
namespace {

constexpr int kMinimumWidth = 420, kTop = 30, kHeight = 400;

Node* subBlocks(Node* definition, const char* name) { return AtomsOf(FindMoleIn(Intern(name), definition)); }

// A null text counts as having none, so SortChoices can compare names without a null check. The
// cast keeps Latin-1 letters such as ä above the blank where char is signed.
bool hasVisibleCharacter(const char* text) {
    for (; text && *text; ++text)
        if (static_cast<unsigned char>(*text) > ' ') return true;
    return false;
}

}  // namespace

// Ten characters give 96 pixels; a negative count is held to 0 and gives 16, and 5000 is held to
// 1000 and gives 8016.
int ColumnPixelWidth(int characters) { return std::clamp(characters, 0, kMaxColumnCharacters) * 8 + 16; }

std::vector<ListColumn> ListColumns(Node* definition) {
    std::vector<ListColumn> columns;
    for (Node* block = subBlocks(definition, "otsikko#lista"); block; block = block->next) {
        if (!ItemIn(block, "pituus")) continue;
        const char* name = ValueIn(block, "nimi");
        const char* text = ValueInNumber(block, kNameTeksti);
        ListColumn column;
        column.field = name ? Intern(name) : 0;
        column.header = text ? text : name ? name : "";
        column.width = ColumnPixelWidth(ParseInteger(ValueIn(block, "pituus")));
        columns.push_back(std::move(column));
    }
    return columns;
}

std::vector<NameId> SearchFields(Node* definition) {
    std::vector<NameId> fields;
    for (Node* block = subBlocks(definition, "haku#lista"); block; block = block->next)
        if (const char* name = ValueIn(block, "nimi")) fields.push_back(Intern(name));
    return fields;
}

std::vector<std::string> SortChoices(Node* definition) {
    std::vector<std::string> choices;
    for (Node* block = subBlocks(definition, "sorttaus#lista"); block; block = block->next) {
        const char* name = ValueIn(block, "nimi");
        if (!hasVisibleCharacter(name)) continue;
        if (std::find(choices.begin(), choices.end(), name) == choices.end()) choices.emplace_back(name);
    }
    return choices;
}

const char* SortTypeFor(Node* definition, const std::string& name) {
    for (Node* block = subBlocks(definition, "sorttaus#lista"); block; block = block->next) {
        const char* blockName = ValueIn(block, "nimi");
        // The first match wins, so among blocks sharing a name, which SortChoices lists once, the
        // later ones are not reached.
        if (blockName && name == blockName) return ValueIn(block, "lajittelu");
    }
    return nullptr;
}

Rect ListWindowPlace(const std::vector<ListColumn>& columns, int fullScreenHeight) {
    int width = 0;
    for (const ListColumn& c : columns) width += c.width;
    width = std::max(width, kMinimumWidth);
    int y = kTop;
    // On a height of 420 the window moves up from 30 to 20; on 300 it stands at 0 and reaches past
    // the bottom.
    if (fullScreenHeight < y + kHeight) y = std::max(fullScreenHeight - kHeight, 0);
    return {0, y, width, y + kHeight};
}

std::string ListCaption(const std::string& title, const char* applicationId, const char* captionSuffix) {
    if (!applicationId || std::strcmp(applicationId, "vlmr") != 0 || !captionSuffix) return title;
    // The suffix buffer is 512 bytes; never read past it, whatever it holds.
    const std::string suffix(captionSuffix, strnlen(captionSuffix, 511));
    // The suffix goes on whole or not at all: a title of 200 characters takes one of 55 but not
    // one of 56.
    if (title.size() + suffix.size() >= 256) return title;
    return title + suffix;
}

}  // namespace taskora
