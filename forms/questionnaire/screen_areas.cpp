/*
 * Reads screens and their areas out of the definition tree and turns millimetres into pixels.
 * Drawing and hit testing both rest on AreaRect, so one set of scales gives the same rectangle for
 * both. Nothing is cached: geometry and choice states are read from the tree at each call, so an
 * edit shows at the next one. The returned Atom pointers belong to the tree and hold only while it
 * keeps those nodes.
 */
#include "forms/questionnaire/screen_areas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/numbers.h"
#include "core/text_helpers.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/questionnaire/screen_text.h"
#include "shell/environ_names.h"

namespace taskora {

namespace {

// Pixel values are kept far inside the int range whatever a definition file asks for.
constexpr double kLargestPixel = 1e6;
// Font heights the platform can draw.
constexpr int kLargestTextPixels = 4000;

// Falls back when the key is missing, when parsing consumes no character, or when the number is
// infinite or not a number. What follows a number in the text is not looked at.
double numberAt(Atom* area, NameNumber key, double fallback) {
    const char* text = ValueInNumber(area, key);
    if (!text) return fallback;
    const char* end = nullptr;
    const double value = ParseNumber(text, &end);
    return end == text || !std::isfinite(value) ? fallback : value;
}

int toPixel(double value, bool round) {
    value = std::clamp(value, -kLargestPixel, kLargestPixel);
    return static_cast<int>(round ? std::floor(value + 0.5) : value);
}

const std::string& screensGroup() {
    static const std::string name = L1("näyttö");
    return name;
}

}  // namespace

// The names are indexed by the enum's value, so their order must follow AreaKind exactly; a new
// kind needs its name at the same place.
const std::string& AreaBlockName(AreaKind kind) {
    static const std::string names[] = {
        "puhdista-alue", "tekstialue", "kuva-alue", "inputalue", "jana-alue", "valinta-alue",
        "mittausvalinta-alue", L1("koodinäppäin"),
    };
    return names[static_cast<int>(kind)];
}

// Across and down are scaled apart, so the design page fills the client area whatever its shape:
// 800 by 1040 pixels give 5 across and 4 down.
Scales DisplayScales(Size client, double pixelsPerTextMm) {
    Scales s;
    s.x = client.cx / kPageWidthMm;
    s.y = client.cy / kPageHeightMm;
    s.text = pixelsPerTextMm > 0 ? pixelsPerTextMm : 2.5;
    return s;
}

Scales PrinterScales(double pixelsPerMmX, double pixelsPerMmY) {
    Scales s;
    s.x = pixelsPerMmX > 0 ? pixelsPerMmX : 2.5;
    s.y = pixelsPerMmY > 0 ? pixelsPerMmY : 2.5;
    s.text = s.y;
    // The margins are added to positions in millimetres before scaling: at 10 pixels per
    // millimetre an area with left 0 starts at pixel 210.
    s.marginX = 21;
    s.marginY = 20;
    s.round = true;
    return s;
}

AreaGeometry ReadAreaGeometry(Atom* area) {
    AreaGeometry g;
    g.width = numberAt(area, kNameAreaWidth, g.width);
    g.height = numberAt(area, kNameAreaHeight, g.height);
    g.left = numberAt(area, kNameAreaLeft, g.left);
    g.top = numberAt(area, kNameAreaTop, g.top);
    g.textMm = numberAt(area, kNameFontSize, g.textMm);
    return g;
}

Rect AreaRect(Atom* area, const Scales& s) {
    const AreaGeometry g = ReadAreaGeometry(area);
    Rect r;
    r.left = toPixel(s.x * (g.left + s.marginX), s.round);
    r.top = toPixel(s.y * (g.top + s.marginY), s.round);
    // The width is converted by itself and added to the left edge, so equal widths give equal
    // pixels wherever the area lies. With a scale of 1.5 and no rounding, left 1 and width 1 give
    // the edges 1 and 2, not 1 and 3.
    r.right = r.left + toPixel(s.x * g.width, s.round);
    r.bottom = r.top + toPixel(s.y * g.height, s.round);
    return r;
}

int AreaTextHeight(Atom* area, const Scales& s) {
    const double pixels = ReadAreaGeometry(area).textMm * s.text;
    return std::clamp(toPixel(pixels, s.round), 1, kLargestTextPixels);
}

// A point on an edge shared by two neighbours hits neither of them, and an empty or reversed
// rectangle is never hit.
bool HitsArea(const Rect& r, Point p) { return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom; }

bool HasScreens() { return TopGroup(screensGroup().c_str()) != nullptr; }

Atom* FindScreen(const char* id) {
    Mole* screens = TopGroup(screensGroup().c_str());
    if (!screens || !id) return nullptr;
    for (Node* block = AtomsOf(screens); block; block = block->next) {
        Atom* screen = NodeAs<Atom>(block);
        // The second lookup keeps a screen without a "tunniste" from matching, however TextEqual
        // treats null. With duplicate names the first screen wins.
        if (screen && TextEqual(ValueIn(screen, "tunniste"), id) && ValueIn(screen, "tunniste")) return screen;
    }
    return nullptr;
}

Atom* FindScreen(const std::string& id) { return FindScreen(id.c_str()); }

Atom* SubScreenOf(Atom* screen) {
    const char* sub = screen ? ValueIn(screen, L1("alinäyttö").c_str()) : nullptr;
    return sub ? FindScreen(sub) : nullptr;
}

std::vector<Atom*> AreasOf(Atom* screen, AreaKind kind) { return BlocksOf(screen, AreaBlockName(kind)); }

// Accepts two forms of definition: a group of that name holding the blocks, or an Atom of that
// name directly under the screen. The latter counts only if it has children, since without them it
// is a plain key. A null screen yields an empty list.
std::vector<Atom*> BlocksOf(Atom* screen, const std::string& blockName) {
    std::vector<Atom*> areas;
    if (!screen) return areas;
    const NameId name = Intern(blockName.c_str());
    for (Node* child = screen->children; child; child = child->next) {
        if (Mole* group = NodeAs<Mole>(child)) {
            if (group->name != name) continue;
            for (Node* block = AtomsOf(group); block; block = block->next)
                if (Atom* area = NodeAs<Atom>(block)) areas.push_back(area);
        } else if (Atom* area = NodeAs<Atom>(child); area && area->name == name && area->children) {
            areas.push_back(area);
        }
    }
    return areas;
}

void ForEachChoiceArea(void (*visit)(Atom* area)) {
    Mole* screens = TopGroup(screensGroup().c_str());
    for (Node* block = screens ? AtomsOf(screens) : nullptr; block; block = block->next) {
        Atom* screen = NodeAs<Atom>(block);
        // The areas of a kind are collected before the first visit, so visit may add a "valinta"
        // key to an area without upsetting the walk.
        for (AreaKind kind : {AreaKind::kChoice, AreaKind::kMeasurementChoice})
            for (Atom* area : AreasOf(screen, kind)) visit(area);
    }
}

bool IsChosen(Atom* area) {
    const char* state = ValueIn(area, "valinta");
    return state && std::strcmp(state, "1") == 0;
}

int SetChosen(Atom* area, bool chosen) { return SetChildValue(area, "valinta", chosen ? "1" : "0"); }

std::string AreaText(Atom* area) { return ScreenText(ValueInNumber(area, kNameTeksti)); }

const char* AreaValue(Atom* area, const char* latin1Name) { return ValueIn(area, latin1Name); }

}  // namespace taskora
