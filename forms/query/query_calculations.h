// The calculated fields of a query form: a field's numeric value as calculations read it,
// the six calculations with their formats and emptying rules, and the recomputation that
// follows the typing, over the texts the form's fields show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/query/query_fields.h"

namespace taskora {

// The field's numeric value: its whole text a number (leading blanks allowed), within lower ...
// upper when the field has bounds (upper > lower); upper below lower: never a value.
std::optional<double> FieldValue(const std::string& text, double lower, double upper);

// What a calculation does to its field.
struct CalcOutcome {
    enum Kind { kUnchanged, kEmpty, kText };
    Kind kind = kUnchanged;
    std::string text;
    friend bool operator==(const CalcOutcome&, const CalcOutcome&) = default;
};

// One calculation over its factors' values, in factor order (none: the factor has no value).
CalcOutcome Calculate(Calculation calculation, const std::vector<std::optional<double>>& factors, double maximum);

// The outcome of calculated field index over the texts the form's fields show now. A factor
// that names no field of the form has no value.
CalcOutcome CalculateField(const std::vector<FormField>& fields, const std::vector<std::string>& texts, size_t index);

// Recomputes, into texts, every calculated field with changed among its factors, and then
// those that read a field recomputed here, each at most once (so factors that read each
// other in a ring end). Yields the indexes whose text changed, in the order they did.
std::vector<size_t> Recalculate(const std::vector<FormField>& fields, std::vector<std::string>& texts, NameId changed);

}  // namespace taskora
