/*
 * Keeps questionnaire answers as a tree of named blocks and items. A path of "taso" keys picks the
 * level where an answer or a picture's marks belong; recording creates missing blocks on the way,
 * while removal only looks them up. New blocks are filled before they are linked in, so running
 * out of memory leaves no half-filled block in the tree.
 */
#include "forms/questionnaire/answer_tree.h"

#include <cstdio>

#include "core/dates.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/text_helpers.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"

namespace taskora {

namespace {

const char* const kPictureBlock = "kuva-alue";

// The block of that name at the level *level (a block: an Atom without a value), appended
// when there is none and create; null when memory ran out or there is none to find.
Atom* blockAt(Node** level, const char* name, bool create) {
    const NameId id = Intern(name);
    for (Node* node = *level; node; node = node->next) {
        Atom* atom = NodeAs<Atom>(node);
        // Answers and blocks share a level, so an Atom of the same name that carries a value is
        // passed over.
        if (atom && atom->name == id && !atom->value) return atom;
    }
    if (!create) return nullptr;
    Atom* block = NewBlock(name);
    if (block) AppendToList(level, block);
    return block;
}

// The child list the "taso" keys of pathSource lead to; null when memory ran out, or
// without create when the path is not there.
Node** levelOf(Node** tree, Atom* pathSource, bool create = true) {
    // Each key goes one block deeper: "taso" values A and B lead to the children of B inside A,
    // and no keys at all to the top of the tree.
    Node** level = tree;
    const NameId taso = Intern("taso");
    for (Node* child = pathSource ? pathSource->children : nullptr; child; child = child->next) {
        Atom* key = NodeAs<Atom>(child);
        if (!key || key->name != taso || !key->value) continue;
        Atom* block = blockAt(level, key->value, create);
        if (!block) return nullptr;
        level = &block->children;
    }
    return level;
}

bool isPictureOf(Node* node, const char* bitmap) {
    Atom* atom = NodeAs<Atom>(node);
    return atom && atom->name == Intern(kPictureBlock) && !atom->value && TextEqual(ValueIn(atom, "bitmap"), bitmap);
}

int appendItem(Node** level, const char* name, const char* value) {
    Atom* item = NewItem(name, value);
    if (!item) return 0;
    AppendToList(level, item);
    return 1;
}

std::string millimetres(double value) {
    char text[64];
    // Rounds to whole millimetres: 12.6 is written as "13".
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

}  // namespace

int RecordAnswer(Node** tree, Atom* pathSource, const char* name, const char* value) {
    if (!tree || !name || !*name) return 0;
    Node** level = levelOf(tree, pathSource);
    // Answers are appended without looking for an earlier one, so recording a name twice leaves
    // two items.
    return level ? appendItem(level, name, value) : 0;
}

int RecordPainMark(Node** tree, Atom* picture, const char* mark, double xMm, double yMm,
                   const std::string& occasion, const std::string& today) {
    if (!tree || !picture) return 0;
    Node** level = levelOf(tree, picture);
    if (!level) return 0;
    const char* bitmap = ValueIn(picture, "bitmap");
    Atom* drawing = nullptr;
    // Marks on one bitmap at the same level share a single block. Its occasion and date are
    // written when it is created, and later marks do not change them.
    for (Node* node = *level; node && !drawing; node = node->next)
        if (isPictureOf(node, bitmap)) drawing = NodeAs<Atom>(node);
    if (!drawing) {
        drawing = NewBlock(kPictureBlock);
        if (!drawing) return 0;
        const std::string when = occasion.empty() ? "M1" : occasion;
        if (!appendItem(&drawing->children, "bitmap", bitmap) ||
            !appendItem(&drawing->children, "mittauskerta", when.c_str()) ||
            !appendItem(&drawing->children, L1("kyselypäivä").c_str(), today.c_str())) {
            ReleaseChain(drawing);
            return 0;
        }
        AppendToList(level, drawing);
    }
    // The mark is completed before it is linked; if that fails, the picture's block stays without
    // it.
    Atom* place = NewBlock("paikkatieto");
    if (!place) return 0;
    if (!appendItem(&place->children, "merkki", mark) || !appendItem(&place->children, "x", millimetres(xMm).c_str()) ||
        !appendItem(&place->children, "y", millimetres(yMm).c_str())) {
        ReleaseChain(place);
        return 0;
    }
    AppendToList(&drawing->children, place);
    return 1;
}

int RemovePainMarks(Node** tree, Atom* picture) {
    if (!tree || !picture || !*tree) return 0;
    Node** level = levelOf(tree, picture, false);
    if (!level) return 0;
    const char* bitmap = ValueIn(picture, "bitmap");
    int removed = 0;
    // link points at the pointer leading to the current node, so the first node is unlinked like
    // the others. After a removal it stays put, because it already leads to the next node.
    Node** link = level;
    while (*link) {
        Node* node = *link;
        if (!isPictureOf(node, bitmap)) {
            link = &node->next;
            continue;
        }
        *link = node->next;
        // ReleaseChain follows next, so without this cut the remaining siblings would be freed
        // too.
        node->next = nullptr;
        ReleaseChain(node);
        ++removed;
    }
    return removed;
}

void EmptyAnswers(Node** tree) {
    if (!tree) return;
    *tree = ReleaseChain(*tree);
}

std::string TodayText() {
    const DateRecord today = DateOfValue(NowValue());
    char text[64];
    std::snprintf(text, sizeof text, "%ld.%ld.%.0f", static_cast<long>(today.day), static_cast<long>(today.month),
                  today.year);
    return text;
}

}  // namespace taskora
