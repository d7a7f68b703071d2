// What a query form does to its record: the empty Atoms a record gets for the form's fields,
// the block a new record starts as, the texts the fields start with, and the storing of the
// texts at save. Sub-list buttons have no text and take no part in any of it.
#pragma once

#include <string>
#include <vector>

#include "core/dates.h"
#include "forms/query/query_fields.h"

namespace taskora {

struct Node;
struct Atom;

// Gives record an empty Atom, at the head of its children, for every field whose name it
// lacks. Yields 1, or 0 when memory ran out (the fields concerned then store nothing).
int AddMissingAtoms(Node* record, const std::vector<FormField>& fields);

// A new record: a block named groupName holding one empty Atom per field name, in field
// order; null when it could not be made.
[[nodiscard]] Atom* NewFormRecord(const char* groupName, const std::vector<FormField>& fields);

// Today's date as a form shows it: day.month.year.
std::string FormDateText(TimeValue today);

// The text a field starts with: the record's value (the first Atom of its name), or for an
// empty field with "alkuarvo" "date" today's date.
std::string InitialFieldText(Node* record, const FormField& field, TimeValue today);

// Stores the texts at save: the record's Atom of each field's name gets the field's text
// (its old value freed). A field whose name the record has no Atom for stores nothing.
// Yields the number of fields whose text could not be stored for want of memory.
int StoreFieldTexts(Node* record, const std::vector<FormField>& fields, const std::vector<std::string>& texts);

// The first child Atom (not a group) of record named name, or null.
Atom* FieldAtomOf(Node* record, NameId name);

}  // namespace taskora
