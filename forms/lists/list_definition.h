// What a list definition block (a "resource" block found by its "listan nimi") asks of a
// list window, read into plain values: the columns shown with their widths and header
// texts, the searched fields, the sort choices, and where the window first stands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace taskora {

struct Node;
using NameId = uint32_t;

// A column's width in characters is held to this, so that a mistyped "pituus" cannot make
// a width past what a screen or an int holds.
constexpr int kMaxColumnCharacters = 1000;
// The narrowest a column dragged by its header border becomes.
constexpr int kMinColumnPixels = 8;

struct ListColumn {
    NameId field = 0;    // "nimi": the field shown
    std::string header;  // "teksti" when the block has one, else "nimi" (Latin-1)
    int width = 0;       // pixels: "pituus" x 8 + 16
};

// The pixel width of a column of that many characters.
int ColumnPixelWidth(int characters);

// The columns that have "pituus", in definition order; a column without it is neither drawn
// nor given room.
std::vector<ListColumn> ListColumns(Node* definition);
// The field names of the "haku#lista" blocks.
std::vector<NameId> SearchFields(Node* definition);
// The "nimi" texts of the "sorttaus#lista" blocks that hold a character above the blank,
// without repeats, in definition order (the sort menu's items).
std::vector<std::string> SortChoices(Node* definition);
// The "lajittelu" of the first "sorttaus#lista" block whose "nimi" is name, or null.
const char* SortTypeFor(Node* definition, const std::string& name);

// The window's first place as an MDI child: x 0, y 30, as wide as its columns but at least
// 420, 400 high, moved up to stay on a short screen (never above 0).
Rect ListWindowPlace(const std::vector<ListColumn>& columns, int fullScreenHeight);

// The title: "listan otsikko", with the current record's identity line appended in the
// application "vlmr" while the whole stays under 256 characters.
std::string ListCaption(const std::string& title, const char* applicationId, const char* captionSuffix);

}  // namespace taskora
