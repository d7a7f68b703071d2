/*
 * Finds blocks in the definition and record trees and reads numbers from their keys. The lookups
 * by name and the full listing share one walk, which treats blocks linked directly and blocks
 * gathered in a Mole alike and keeps their order. The number readers differ in what a zero means:
 * some replace it with a fallback, others return it.
 */
#include "output/print/page_blocks.h"

#include <cmath>

#include "core/app_context.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/numbers.h"
#include "core/text_helpers.h"
#include "core/tree_queries.h"

namespace taskora {

namespace {

Node* childrenOf(Node* block) {
    Atom* atom = NodeAs<Atom>(block);
    return atom ? atom->children : nullptr;
}

// name 0 takes every name.
template <class Visit>
void visitSubBlocks(Node* block, NameId name, Visit visit) {
    for (Node* child = childrenOf(block); child; child = child->next) {
        if (Atom* atom = NodeAs<Atom>(child)) {
            // An Atom without children is a plain item, such as a key with its value, and not a
            // block.
            if (atom->children && (name == 0 || atom->name == name)) visit(atom);
        } else if (Mole* mole = NodeAs<Mole>(child); mole && (name == 0 || mole->name == name)) {
            // A group's members are blocks even while empty: an empty filling still counts.
            for (Node* member = AtomsOf(mole); member; member = member->next)
                if (NodeAs<Atom>(member)) visit(member);
        }
    }
}

// Text that parses to infinity or NaN is treated like a missing one, so neither spreads into page
// sizes and scales.
double finiteOr(const char* text, double fallback) {
    if (!text) return fallback;
    const double value = ParseNumber(text);
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

std::vector<Node*> BlocksNamed(Node* block, const char* name) {
    std::vector<Node*> blocks;
    const NameId id = Intern(name);
    // An id of 0 would make the walk accept every name, so it has to give an empty result here.
    if (id != 0) visitSubBlocks(block, id, [&](Node* b) { blocks.push_back(b); });
    return blocks;
}

Node* FirstBlockNamed(Node* block, const char* name) {
    std::vector<Node*> blocks = BlocksNamed(block, name);
    return blocks.empty() ? nullptr : blocks.front();
}

Node* LastBlockNamed(Node* block, const char* name) {
    std::vector<Node*> blocks = BlocksNamed(block, name);
    return blocks.empty() ? nullptr : blocks.back();
}

std::vector<Node*> SubBlocks(Node* block) {
    std::vector<Node*> blocks;
    visitSubBlocks(block, 0, [&](Node* b) { blocks.push_back(b); });
    return blocks;
}

// A prefix is enough and the first match wins: looking for "page1" finds "page10" if that stands
// earlier.
Node* DefinitionNamed(Node* container, const char* name) {
    if (!container || !name) return nullptr;
    const uint32_t length = TextLength(name);
    for (Node* block : SubBlocks(container))
        if (const char* value = ValueIn(block, "nimi"); value && TextEqualPrefix(value, name, length) == 1)
            return block;
    return nullptr;
}

Node* TopBlock(const char* topName) {
    return AtomsOf(FindMole(Intern(topName), App().DefinitionRoot));
}

// A definition cannot set such a key to 0, since 0 and missing look the same here; use NumberIn
// where 0 is a real value.
double NumberOr(Node* block, const char* key, double fallback) {
    const double value = finiteOr(ValueIn(block, key), 0);
    return value == 0 ? fallback : value;
}

double NumberOrByNumber(Node* block, NameId key, double fallback) {
    const double value = finiteOr(ValueInNumber(block, key), 0);
    return value == 0 ? fallback : value;
}

double NumberIn(Node* block, const char* key) { return finiteOr(ValueIn(block, key), 0); }
double NumberInByNumber(Node* block, NameId key) { return finiteOr(ValueInNumber(block, key), 0); }

}  // namespace taskora
