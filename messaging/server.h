// The server side of the exchange between stations: on every timer tick the station takes
// the one message addressed to it that ranks highest, merges what the exchange defines into
// the main tree, answers the request blocks found there and deletes the message. Customer
// records are checked out to a client by marking them "lukittu".
#pragma once

#include <string>
#include <vector>

namespace taskora {

struct Node;

// Stations whose messages this station accepts ("lähettäjä" of the header). Empty: every
// sender is accepted. The start-up fills it from the running application's setting.
void SetAcceptedStations(const std::vector<std::string>& stations);
// The stations of a setting's text: names separated by commas or blanks.
std::vector<std::string> ParseStationList(const char* text);

// One server tick for station name over inbox and every remotedatabase "verkko" directory.
// Yields the number of readable (unlocked) files seen. A message that cannot be read whole
// is moved to the directory "error" (logged), never deleted.
int ServerStep(const char* name, const char* inbox);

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
