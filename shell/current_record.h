// The record chosen or created through a disposition (AppContext CurrentRecord) and the
// rule by which another record becomes current: the previous one's details are saved
// before the new one's are loaded, so nothing typed into a record is lost or saved empty.
// The detail files themselves are the customer records' work (ShellHooks save/load).
#pragma once

namespace taskora {

struct Node;

// The make-current rule: a null record is ignored and the same record changes nothing;
// otherwise the previous record's details are saved, record becomes current, its details
// are loaded and the Info window is invalidated.
void MakeRecordCurrent(Node* record);

// Gives the current record up: its details are saved and CurrentRecord becomes null (the
// Info window is invalidated). Nothing happens without a current record. Yields 1 when a
// record was given up.
int GiveUpCurrentRecord();

// Makes a new record current without saving anything (a record just created after the
// previous one was given up).
void SetNewCurrentRecord(Node* record);

// Marks the Info window for repainting, when there is one.
void InvalidateInfoWindow();

}  // namespace taskora
