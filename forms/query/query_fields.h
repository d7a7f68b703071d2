// The fields of a query form as plain values, read from a list definition's "kysely#lista"
// blocks (input fields) and "laskenta#lista" blocks (calculated fields), input fields first,
// each group in definition order. The form window and its tests work from these alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/controls/choice_list.h"

namespace taskora {

struct Node;
using NameId = uint32_t;

enum class FieldKind { kInput, kCalculated };

// "laskentatapa": what a calculated field computes from its factors.
enum class Calculation { kNone, kErotus, kBmijako, kSumma, kKriisisumma, kMaksimisumma, kProsentti };

struct FormField {
    FieldKind kind = FieldKind::kInput;
    NameId name = 0;            // "nimi"; 0 when the block has none (nothing is stored then)
    std::string nameText;       // Latin-1, as the other texts
    std::string label;          // "teksti", else "nimi"
    std::string longText;       // "pitkäteksti", else the label
    double longTextSize = 5.0;  // "pitkätekstikoko"
    int16_t col = 0, row = 0, width = 0;  // "col", "row", "pituus"
    bool subList = false;       // "alilista" with any value but "FALSE"
    std::string dataName;       // "datatieto": the group inside the record a sub-list shows
    double lower = 0, upper = 0;  // "alaraja", "ylaraja"
    bool todayWhenEmpty = false;  // "alkuarvo" = "date"
    bool secret = false;        // "secretcode"
    ChoiceList menu;            // "menu" choices and "menu otsikko" headings, width from "menu leveys"
    double menuHeight = 0;      // "menu korkeus" (the choice list sizes itself by its items)
    Calculation calculation = Calculation::kNone;
    std::vector<NameId> factors;  // "tekijä", in order
    double maximum = 0;         // "maksimiarvo"

    bool numeric() const { return upper > lower; }
    bool hasMenu() const { return !menu.items.empty(); }
    // Sub-list buttons have no text: no Atom, no control text, nothing stored.
    bool hasText() const { return !subList; }
    // Enter and Tab pass over sub-list buttons and calculated fields.
    bool takesFocus() const { return kind == FieldKind::kInput && !subList; }
};

// The fields of the definition block (none for a null block).
std::vector<FormField> FormFieldsOf(Node* definition);

// The calculation a "laskentatapa" text names (kNone for none or an unknown one).
Calculation CalculationNamed(const char* text);

// The next and previous field that takes the focus after / before index, wrapping round the
// form; -1 when no field takes it. index -1 starts before the first field.
int NextFocusField(const std::vector<FormField>& fields, int index);
int PreviousFocusField(const std::vector<FormField>& fields, int index);

// The first field of that name, or -1.
int FieldNamed(const std::vector<FormField>& fields, NameId name);

}  // namespace taskora
