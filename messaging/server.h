// The server side of the exchange between stations: on every timer tick the station takes
// the one message addressed to it that ranks highest, merges what the exchange defines into
// the main tree, answers the request blocks found there and deletes the message. Customer
// records are checked out to a client by marking them "lukittu".
//
// Claiming a message: before a server reads a message it takes the message's lock with
// the lock-file protocol (the exclusive create of name.lck), holding the claim text
// "käsittely HOST:PID:START DIR" (DIR: the claiming station's working directory), and it
// drops the lock only after the message file is gone. A message whose lock exists is
// skipped, whoever holds it, so that two servers on one inbox (on one host or on several
// sharing a directory) never take the same message. A claim whose holder died stays until
// the station of that directory starts again and releases it (ReleaseStaleClaims): only
// that station knows whether the message's data already reached its files.
//
// Keeping a message's data: a message is deleted only after what it brought is kept. A
// caller that keeps state of its own passes a MessageKeeping: its write runs after the merge
// and the answers and before the delete, and a message whose data is already kept (the
// station stopped between its write and the delete) is recognised and deleted unmerged.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace taskora {

struct Node;

// What a server does to keep a message's data before the message file goes.
struct MessageKeeping {
    // Whether this message (its path and bytes) is already in the caller's files.
    std::function<bool(const char* path, const std::string& bytes)> alreadyKept;
    // Writes what the merged and answered message changed; 1 when it is on disk. records
    // are the customer records the message brought into the main tree.
    std::function<int(const char* path, const std::string& bytes, const std::vector<Node*>& records)> write;
    // When write fails: true moves the message to "error" (kept whole, out of the queue);
    // false leaves it in its inbox, and the caller stops so that it is not merged twice.
    bool setAsideWhenNotWritten = false;
};

// What one tick did with the message it picked.
enum class TickOutcome {
    kNone,        // no message for this station
    kProcessed,   // merged, answered, kept and deleted
    kNotWritten,  // merged, but the keeping write failed: the message stays in its inbox
    kSetAside,    // moved to "error" (not read whole, or not kept with setAsideWhenNotWritten)
    kSkipped,     // every message for this station claimed by another server or gone meanwhile
};
struct ServerTick {
    int seen = 0;  // readable (unlocked) files seen
    TickOutcome outcome = TickOutcome::kNone;
};

// The claim text written into a message's lock names this working directory unless set.
void SetClaimDirectory(const std::string& directory);
// This process's claim text.
std::string ClaimText();
// Releases the claims a dead process of this host and claim directory left on the messages
// of inbox and every remotedatabase "verkko" directory; yields the number released.
int ReleaseStaleClaims(const char* inbox);

// Stations whose messages this station accepts ("lähettäjä" of the header). Empty: every
// sender is accepted. The start-up fills it from the running application's setting.
void SetAcceptedStations(const std::vector<std::string>& stations);
// The stations of a setting's text: names separated by commas or blanks.
std::vector<std::string> ParseStationList(const char* text);

// Deletes, under a claim, the message named fileName in inbox or a "verkko" directory when
// kept(its bytes) says its data is already kept: a station stopped after keeping a message
// and before deleting it clears it at its next start, before any tick takes another.
// Yields 1 when one was deleted.
int DeleteKeptMessage(const char* inbox, const std::string& fileName,
                      const std::function<bool(const std::string& bytes)>& kept);

// One server tick for station name over inbox and every remotedatabase "verkko" directory:
// the best message it can claim is taken (one claimed by another server meanwhile, or gone
// since the listing, makes way for the next). Yields the number of readable (unlocked)
// files seen. A message that cannot be read whole
// is moved to the directory "error" (logged), never deleted.
int ServerStep(const char* name, const char* inbox);
// The same tick, keeping the message's data as keeping says before the message goes.
ServerTick ServeNextMessage(const char* name, const char* inbox, const MessageKeeping& keeping);

// Of the entries of fileList (consumed and released), the message for station name that
// ranks highest: highest "prioriteetti" (1 when missing), then earliest "lähetysaika"
// (2,147,483,647 when missing), the first of equals. Only the first 512 bytes of each file
// are read; the header block must have closed within them. Null when none qualifies.
Node* PickNextMessage(Node* fileList, const char* name);

// Answers the request groups of tree in order: "kysymys", "refresh", "fetch",
// "server answer", "lukittu". Handled blocks are unlinked and released; the others stay for
// a later tick.
void AnswerRequests(Node* tree);

// The top-level block names an incoming message may bring into the main tree: the header,
// the request blocks and the installation's data groups.
std::vector<std::string> AcceptedBlockNames();

}  // namespace taskora
