/*
 * Walks a node list along its next pointers and builds one string, calling itself for the children
 * of each atom.
 */
#include "tests/support/tree_text.h"

#include "core/name_table.h"
#include "core/node.h"

namespace taskora::test {

std::string DescribeTree(Node* list) {
    std::string text;
    for (Node* node = list; node; node = node->next) {
        if (!text.empty()) text += ',';
        if (node->type == kTypeMole) {
            Mole* mole = static_cast<Mole*>(node);
            const char* name = NameOf(mole->name);
            text += std::string(name ? name : "?") + '[';
            // An atom without children still gives a block: two atoms, the first holding a=1 and
            // the second nothing, show as [a=1|].
            for (Node* atom = mole->atoms; atom; atom = atom->next) {
                text += DescribeTree(static_cast<Atom*>(atom)->children);
                if (atom->next) text += '|';
            }
            text += ']';
            continue;
        }
        Atom* atom = static_cast<Atom*>(node);
        const char* name = NameOf(atom->name);
        text += name ? name : "?";
        // A null value drops the equals sign and an empty one keeps it, so "a" and "a=" differ.
        if (atom->value) text += '=' + std::string(atom->value);
        if (atom->children) text += '{' + DescribeTree(atom->children) + '}';
    }
    return text;
}

}  // namespace taskora::test
