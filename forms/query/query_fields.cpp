/*
 * Reads a definition block's child nodes into FormField values, then answers focus and name
 * lookups over the resulting list. FormFieldsOf runs appendFields once for each of the two kinds
 * of group, and fieldOf fills one record per block through the small readers, with defaults for
 * absent items. Field names and factor names both pass through Intern, which lets FieldNamed match
 * a factor to its field by number. The lookups return positions in that list, so they hold only
 * while its order is kept.
 */
#include "forms/query/query_fields.h"

#include <cstring>

#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/numbers.h"
#include "core/tree_queries.h"
#include "shell/environ_names.h"

namespace taskora {
namespace {

struct CalculationName {
    const char* text;
    Calculation calculation;
};
constexpr CalculationName kCalculations[] = {
    {"erotus", Calculation::kErotus},           {"bmijako", Calculation::kBmijako},
    {"summa", Calculation::kSumma},             {"kriisisumma", Calculation::kKriisisumma},
    {"maksimisumma", Calculation::kMaksimisumma}, {"prosentti", Calculation::kProsentti},
};

std::string textOr(const char* text, const std::string& fallback) { return text ? text : fallback; }

double realIn(Node* block, const char* key, double fallback) {
    const char* text = ValueIn(block, key);
    // The item's presence decides, not its text: the fallback serves only when the block has no
    // such item.
    return ItemIn(block, key) ? ParseNumber(text) : fallback;
}

int16_t shortIn(Node* block, const char* key) { return TruncateToInt16(ParseNumber(ValueIn(block, key))); }

// The pick menu: "menu" and "menu otsikko" items in the order the block has them.
ChoiceList menuOf(Node* block) {
    ChoiceList menu;
    const NameId choice = Intern("menu");
    const NameId heading = Intern("menu otsikko");
    for (Node* child = NodeAs<Atom>(block) ? static_cast<Atom*>(block)->children : nullptr; child;
         child = child->next) {
        const Atom* item = NodeAs<Atom>(child);
        if (!item || (item->name != choice && item->name != heading)) continue;
        // An item without a value still makes an entry, with empty text.
        menu.items.push_back({item->value ? item->value : "", item->name == heading ? kChoiceHeading : uint16_t(0)});
    }
    const double width = realIn(block, "menu leveys", 0);
    // The range is tested on the double, before the cast, so the cast can't overflow: 250.7
    // becomes 250, while 1000, a negative or NaN becomes 0.
    menu.width = width > 0 && width < 1000 ? static_cast<int>(width) : 0;
    return menu;
}

std::vector<NameId> factorsOf(Node* block) {
    std::vector<NameId> factors;
    const NameId factor = Intern(L1("tekijä").c_str());
    // The cast relies on appendFields having tested that the block is an Atom. Repeated factors
    // are kept, so one named twice counts twice in a sum.
    for (Node* child = static_cast<Atom*>(block)->children; child; child = child->next) {
        const Atom* item = NodeAs<Atom>(child);
        if (item && item->name == factor && item->value) factors.push_back(Intern(item->value));
    }
    return factors;
}

FormField fieldOf(Node* block, FieldKind kind) {
    FormField f;
    f.kind = kind;
    const char* name = ValueIn(block, "nimi");
    f.name = name ? Intern(name) : 0;
    // The three texts are filled in this order because each falls back on the one before: a block
    // with only "nimi" shows it as label and long text too.
    f.nameText = textOr(name, "");
    f.label = textOr(ValueInNumber(block, kNameTeksti), f.nameText);
    f.longText = textOr(ValueIn(block, L1("pitkäteksti").c_str()), f.label);
    f.longTextSize = realIn(block, L1("pitkätekstikoko").c_str(), 5.0);
    f.col = shortIn(block, "col");
    f.row = shortIn(block, "row");
    f.width = shortIn(block, "pituus");
    // Presence is tested first, since an item without a value also makes a sub-list. The
    // comparison is case-sensitive, so "false" does not switch it off.
    if (ItemIn(block, "alilista")) {
        const char* flag = ValueIn(block, "alilista");
        f.subList = !flag || std::strcmp(flag, "FALSE") != 0;
    }
    f.dataName = textOr(ValueIn(block, "datatieto"), "");
    // With both bounds absent they are equal, which numeric() reads as a field without a range.
    f.lower = realIn(block, "alaraja", 0);
    f.upper = realIn(block, "ylaraja", 0);
    const char* initial = ValueIn(block, "alkuarvo");
    f.todayWhenEmpty = initial && std::strcmp(initial, "date") == 0;
    f.secret = ItemIn(block, "secretcode") != nullptr;
    f.menu = menuOf(block);
    f.menuHeight = realIn(block, "menu korkeus", 0);
    // Input fields keep kNone, no factors and a zero maximum, even if their block has such items.
    if (kind == FieldKind::kCalculated) {
        f.calculation = CalculationNamed(ValueIn(block, "laskentatapa"));
        f.factors = factorsOf(block);
        f.maximum = realIn(block, "maksimiarvo", 0);
    }
    return f;
}

// Reads every group of that name, not just the first, in the order they stand. The definition must
// already be known to be an Atom, as FormFieldsOf checks.
void appendFields(std::vector<FormField>& fields, Node* definition, const char* blockName, FieldKind kind) {
    const NameId name = Intern(blockName);
    for (Node* child = static_cast<Atom*>(definition)->children; child; child = child->next) {
        Mole* group = NodeAs<Mole>(child);
        if (!group || group->name != name) continue;
        for (Node* block = AtomsOf(group); block; block = block->next)
            if (NodeAs<Atom>(block)) fields.push_back(fieldOf(block, kind));
    }
}

}  // namespace

Calculation CalculationNamed(const char* text) {
    if (!text) return Calculation::kNone;
    for (const CalculationName& c : kCalculations)
        if (std::strcmp(text, c.text) == 0) return c.calculation;
    return Calculation::kNone;
}

std::vector<FormField> FormFieldsOf(Node* definition) {
    std::vector<FormField> fields;
    if (!NodeAs<Atom>(definition)) return fields;
    appendFields(fields, definition, "kysely#lista", FieldKind::kInput);
    appendFields(fields, definition, "laskenta#lista", FieldKind::kCalculated);
    return fields;
}

// index must be at least -1, as the search starts reading at index + 1. The second loop includes
// index itself, so a form with a single focusable field returns that field again.
int NextFocusField(const std::vector<FormField>& fields, int index) {
    const int count = static_cast<int>(fields.size());
    for (int i = index + 1; i < count; ++i)
        if (fields[i].takesFocus()) return i;
    for (int i = 0; i < count && i <= index; ++i)
        if (fields[i].takesFocus()) return i;
    return -1;
}

int PreviousFocusField(const std::vector<FormField>& fields, int index) {
    const int count = static_cast<int>(fields.size());
    // An index outside the list, such as -1, starts the search behind the last field; the wrapping
    // loop below then has nothing left to try.
    if (index < 0 || index > count) index = count;
    for (int i = index - 1; i >= 0; --i)
        if (fields[i].takesFocus()) return i;
    for (int i = count - 1; i >= index; --i)
        if (fields[i].takesFocus()) return i;
    return -1;
}

int FieldNamed(const std::vector<FormField>& fields, NameId name) {
    // Nameless fields all carry 0, so without this test a lookup of 0 would find the first of
    // them.
    if (!name) return -1;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace taskora
