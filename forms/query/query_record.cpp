/*
 * Moves texts between a form's fields and the child Atoms of its record, paired by interned name.
 * FieldAtomOf is the lookup the other functions share, so the first Atom of a name is the one that
 * counts. Saving fills only Atoms that exist, so they have to be made before the form is used.
 */
#include "forms/query/query_record.h"

#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"

namespace taskora {

Atom* FieldAtomOf(Node* record, NameId name) {
    Atom* block = NodeAs<Atom>(record);
    if (!block || !name) return nullptr;
    for (Node* child = block->children; child; child = child->next) {
        Atom* item = NodeAs<Atom>(child);
        if (item && item->name == name) return item;
    }
    return nullptr;
}

int AddMissingAtoms(Node* record, const std::vector<FormField>& fields) {
    Atom* block = NodeAs<Atom>(record);
    if (!block) return 0;
    int status = 1;
    for (const FormField& f : fields) {
        // The lookup sees Atoms added by earlier rounds, so two fields sharing a name get one
        // Atom.
        if (!f.hasText() || !f.name || FieldAtomOf(record, f.name)) continue;
        Atom* item = NewItem(f.nameText.c_str(), nullptr);
        if (!item) {
            status = 0;
            continue;
        }
        // Prepending reverses the order: missing fields A and B in a record holding C give B, A,
        // C.
        PrependToList(&block->children, item);
    }
    return status;
}

Atom* NewFormRecord(const char* groupName, const std::vector<FormField>& fields) {
    Atom* record = NewBlock(groupName);
    if (!record) return nullptr;
    for (const FormField& f : fields) {
        if (!f.hasText() || !f.name || FieldAtomOf(record, f.name)) continue;
        // Memory running out leaves the field out of the record; it then stores nothing.
        AppendToList(&record->children, NewItem(f.nameText.c_str(), nullptr));
    }
    return record;
}

std::string FormDateText(TimeValue today) {
    const DateRecord date = DateOfValue(today);
    // Nothing is padded: 5 March 2024 becomes "5.3.2024".
    return FormatText("%ld.%ld.%.0f", {long(date.day), long(date.month), date.year});
}

std::string InitialFieldText(Node* record, const FormField& field, TimeValue today) {
    const Atom* item = FieldAtomOf(record, field.name);
    std::string text = item && item->value ? item->value : "";
    // The date goes only into the shown text; the record's Atom stays empty until a save.
    if (text.empty() && field.todayWhenEmpty) text = FormDateText(today);
    return text;
}

int StoreFieldTexts(Node* record, const std::vector<FormField>& fields, const std::vector<std::string>& texts) {
    int failed = 0;
    for (size_t i = 0; i < fields.size() && i < texts.size(); ++i) {
        const FormField& f = fields[i];
        if (!f.hasText() || !FieldAtomOf(record, f.name)) continue;
        if (!SetChildValue(record, f.nameText.c_str(), texts[i].c_str())) ++failed;
    }
    return failed;
}

}  // namespace taskora
