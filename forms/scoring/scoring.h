// Questionnaire scoring: the means of a patient's filled questionnaires (the Million index
// for back and neck, the Oswestry questionnaire), and the group summary that merges every
// patient of one group and arrival date into running sums, from which the group means follow.
#pragma once

namespace taskora {

struct Node;

// Whether a value is a number as scores count them: after blanks and tabs a digit, '.', '+'
// or '-', then only digits, '.', 'e', 'E', '+', '-' up to the end or a blank, with at most
// one point (so a date d.m.y is not). *number receives its value when given.
bool IsScoreNumber(const char* value, double* number = nullptr);

// Rebuilds the record's "yhteenvetokysely" group: six blocks, block i holding for each
// questionnaire the mean of its i-th filling ("%.2f").
void PatientSummary(Node* record);

// The customer groups of "asiakas" as a choice list (a list of blocks whose value is the
// shown text "ryhmä tulopäivä", each with the items "ryhmä" and "tulopäivä"), sorted by group
// name bytes and then by arrival date as a date; missing values read "TUNTEMATON".
Node* BuildGroupChoiceList();
// The item at position (from 1), or null.
Node* GroupChoiceAt(Node* list, int position);
Node* ReleaseGroupChoiceList(Node* list);

// Rebuilds the top-level group "ryhmäyhteenveto" from every customer matching the chosen
// item's criteria (details loaded for the merge and dropped again, the current record
// merged as it is) and writes it to "ryhma.txt". Yields 1 when the file was written.
int GroupSummary(Node* chosenItem);

// Rebuilds the summary record's "yhteenvetokysely" from its running sums: for each filling,
// the mean over items of the per-item means.
void GroupMeans(Node* summaryRecord);

// Merges source block into summary block, position by position (running sums of numbers,
// groups member by member). Shows "Lisää Mole" / "Lisää Atom" as the merge meets groups.
void MergeIntoSummary(Node* source, Node* summary);

}  // namespace taskora
