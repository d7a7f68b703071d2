// The record chosen or created through a disposition (AppContext CurrentRecord) and the
// rule by which another record becomes current: the previous one's details are saved
// before the new one's are loaded, so nothing typed into a record is lost or saved empty.
// The detail files themselves are the customer records' work (ShellHooks save/load).
//
// CurrentRecord is held through the record holds (core/record_holds.h) as kept: the freeing
// paths that ask refuse it, and freeing it without asking clears it (the Info window is
// invalidated) instead of leaving it dangling. Set it only through the functions below.
#pragma once

#include "platform/window_handle.h"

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

// Tells the user that a record could not be deleted or folded away because it is in use
// (current, or open in a form): what a caller shows when a freeing path refused.
inline constexpr const char* kRecordInUseText = "Tieto on käytössä, sitä ei voi poistaa";  // UTF-8
inline constexpr const char* kRecordInUseCaption = "Hetkinen !";
void ShowRecordInUse(WindowHandle owner = kNoWindow);

}  // namespace taskora
