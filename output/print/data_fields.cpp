/*
 * Fills the '#' places of a text with values from a data record. Expansion pairs the n-th '#' with
 * the area's n-th field block, and each block is resolved to the record's own value, to the last
 * named sub-block's value, or to a sum over one day.
 */
#include "output/print/data_fields.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/numbers.h"
#include "core/text_helpers.h"
#include "core/tree_queries.h"
#include "output/print/page_blocks.h"

namespace taskora {

namespace {

// The value of the second "taso" item of field, or null when it has none.
const char* secondLevel(Node* field) {
    const Atom* block = NodeAs<Atom>(field);
    if (!block) return nullptr;
    const NameId level = Intern("taso");
    int seen = 0;
    // The name is tested before seen is raised, so other items between the two levels do not
    // count.
    for (Node* child = block->children; child; child = child->next)
        if (const Atom* item = NodeAs<Atom>(child); item && item->name == level && ++seen == 2) return item->value;
    return nullptr;
}

// Adds up all blocks whose day text equals that of last, adjacent or not: days A, B, B with values
// 3, 4, 5 give 9.
double sumOnSameDay(Node* record, const char* blockName, const char* key, Node* last) {
    const std::string day = L1("kyselypäivä");
    const char* lastDay = ValueIn(last, day.c_str());
    double sum = 0;
    for (Node* block : BlocksNamed(record, blockName))
        if (TextEqual(ValueIn(block, day.c_str()), lastDay) == 1) sum += ParseNumber(ValueIn(block, key));
    return sum;
}

// Appends text to target (of size bytes, length used) as far as it fits.
void appendBounded(char* target, size_t size, size_t& length, const char* text) {
    // Needs length below size on entry; the one byte held back is for the terminator.
    for (; text && *text && length + 1 < size; ++text) target[length++] = *text;
    target[length] = '\0';
}

}  // namespace

char* DataFieldValue(Node* field, Node* record, char* target, size_t size) {
    if (!target || size == 0) return target;
    // Emptied first, so that the early returns below leave a terminated, empty text.
    target[0] = '\0';
    const char* key = ValueIn(field, "nimi");
    if (!key) return target;
    const char* blockName = secondLevel(field);
    if (!blockName) return TextCopyBounded(target, static_cast<uint32_t>(size), ValueIn(record, key));
    Node* last = LastBlockNamed(record, blockName);
    if (!last) return target;
    if (!ItemIn(field, "laskenta")) return TextCopyBounded(target, static_cast<uint32_t>(size), ValueIn(last, key));
    std::snprintf(target, size, "%.0f", sumOnSameDay(record, blockName, key, last));
    return target;
}

char* expandDataFields(const char* text, Node* area, Node* record, char* target, size_t size) {
    if (!target || size == 0) return target;
    target[0] = '\0';
    const std::string fieldName = L1("tietokenttä");
    const std::vector<Node*> fields = BlocksNamed(area, fieldName.c_str());
    size_t length = 0, next = 0;
    char value[kExpandedTextSize];
    // Only text itself is scanned, so a '#' inside an inserted value is copied as it is.
    for (const char* c = text; c && *c && length + 1 < size; ++c) {
        if (*c != '#') {
            target[length++] = *c;
            target[length] = '\0';
            continue;
        }
        if (next < fields.size()) appendBounded(target, size, length, DataFieldValue(fields[next], record, value, sizeof value));
        // Advances even when the value was empty, which keeps later '#' signs paired with their
        // own blocks: with values "", "7", the text "#/#" becomes "/7".
        ++next;
    }
    return target;
}

}  // namespace taskora
