// Customer (patient) records: the blocks of the top-level group "asiakas". A record holds a
// few identifying items; everything collected about the customer lives in groups inside it,
// kept in the customer's own detail file (scrambled) while the customer is not current.
#pragma once

#include <functional>
#include <string>

namespace taskora {

struct Node;

// What LoadDetail found.
enum DetailStatus : int {
    kDetailLoaded = 1,        // the details were read from the record's detail file
    kDetailNone = 0,          // not a record, or it names no detail file that may be used
    kDetailUnavailable = -1,  // its detail file is missing, unreadable or holds no record:
                              // the servers may have the customer (AskServersForRecord)
};

// Replaces the record's content by its detail file (any size) and yields a DetailStatus;
// it asks nobody. A detail file name that would lead outside the working directory is
// treated as absent (logged).
int LoadDetail(Node* record);

// Writes the record to its detail file (a fresh name in "asiakas" when it has none) through
// the scrambled replace mode, then drops its groups. A detail file that exists but could
// not be read when it was last loaded is never written over (logged); the groups then stay,
// as they do when the write fails. Yields 1 when the file was put in place.
int SaveDetail(Node* record);
// As SaveDetail, keeping the groups loaded (a record that stays current).
int SaveDetailKeepLoaded(Node* record);

// Removes every group inside the record.
void DropDetail(Node* record);

// "poista lukitus": removes every "lukittu" item from every customer record. Yields the
// number removed.
int ClearLocks();

// "muodosta työjono": rebuilds the top-level group "työjono" from the sales orders' rows. A
// window on the old group goes on with the new one. Yields 1; 0 when an item of the old
// queue is open in a form (kept), and then nothing changes; -1 when memory ran out.
int BuildWorkQueue();

// Rewrites AppContext CaptionSuffix (a 512-byte buffer) as "  %s  %s  %s" with the current
// record's identity code, first and last name, cut to the buffer; one blank without a
// current record; nothing without the buffer.
void UpdateCaptionSuffix();

// The record of "asiakas" whose henkilötunnus equals id, or null.
Node* FindCustomer(const char* id);

// The first record of the top-level groups "asiakas" that match accepts, or null.
Node* FirstCustomer(const std::function<bool(Node*)>& match);
// Calls visit for every customer record in order.
void ForEachCustomer(const std::function<void(Node*)>& visit);

// Whether the record names a detail file inside the working directory that exists.
bool DetailFileExists(Node* record);

// Whether the record is in use: CurrentRecord, or kept (core/record_holds.h) itself or in
// a group of it, as a record open in a form is. Its groups are loaded and may hold unsaved
// edits, so merges and answers take it as it stands in memory instead of loading over it
// or dropping its groups, and nothing folds or deletes it.
bool RecordInUse(const Node* record);

// Whether text is a name inside the working directory as detail files are named: a plain
// file name, or one directory and a file name, with no drive, no leading separator and no
// "." or ".." component.
bool IsConfinedRelativeName(const char* text);

}  // namespace taskora
