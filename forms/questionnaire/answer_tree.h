// The answers of a running questionnaire: a list of blocks and items. Every answer goes to
// the level its area's "taso" keys lead to, in their order: each names a block at the
// current level, found or appended, and the descent goes on from there. At that level the
// answer is appended as an item (answers accumulate: an item of the same name stays).
#pragma once

#include <string>

namespace taskora {

struct Atom;
struct Node;

// The answer name = value at the path of pathSource's "taso" keys. 1 done, 0 when memory
// ran out or there is no name.
int RecordAnswer(Node** tree, Atom* pathSource, const char* name, const char* value);

// A pain mark on picture: at the picture's path, the "kuva-alue" block whose "bitmap" is the
// picture's (appended with "bitmap", "mittauskerta" = occasion, "M1" when empty, and
// "kyselypäivä" = today when missing) gets a block "paikkatieto" of "merkki", "x", "y"
// (millimetres from the picture's top-left corner, "%.0f"). 1 done.
int RecordPainMark(Node** tree, Atom* picture, const char* mark, double xMm, double yMm,
                   const std::string& occasion, const std::string& today);

// Removes the marks of picture: the "kuva-alue" blocks at its path whose "bitmap" is the
// picture's. Yields the number removed.
int RemovePainMarks(Node** tree, Atom* picture);

// Releases every answer; *tree becomes null.
void EmptyAnswers(Node** tree);

// Today as day.month.year ("%ld.%ld.%.0f").
std::string TodayText();

}  // namespace taskora
