// The writers of message files: each puts one definition-text file, a "viesti" header
// block and a body, under a fresh unique name into a shared directory, so that no reader
// ever sees it half-written: name.lck is taken first, the text goes to name.ERR, which
// takes the name name on a clean close, and the lock is dropped last.
//
// Every writer yields 1 when the message is in place, 0 when nothing was sent: a null or
// empty recipient, directory or record, a value that cannot be written safely (a double
// quote or a control character; logged), no lock to be had (logged), or a failed write
// (the half-written name.ERR stays behind, as with every failed write).
//
// Header and body values are written unquoted as peers expect them; a value holding a
// character that would end a word of the definition text (a comma, an equals sign, a
// bracket) or spaces at its ends is written in double quotes instead.
//
// Texts are Latin-1. The dispatcher's built-in functions map onto these as follows:
//   "lähetä tavara"  SendRecord(CurrentRecord, entry's vastaanottaja, entry's hakemisto)
//   "fetch asiakas"  SendFetchToServers (after emptying the local customer list)
//   "check verkko"   SendRefreshToServers
#pragma once

#include <string>

namespace taskora {

struct Node;

// The reasons written into the lock of each kind of message.
namespace lock_reason {
inline constexpr const char* kRecord = "vastaanottaja";
inline constexpr const char* kLockNotice = "lukko";
inline constexpr const char* kList = "lista";
inline constexpr const char* kRefresh = "refresh";
inline constexpr const char* kFetch = "fetch";
inline constexpr const char* kQuestion = "ask";
inline constexpr const char* kServerAnswer = "server answer";
inline constexpr const char* kFloppyWrite = "korppukirjoitus";
inline constexpr const char* kFloppyRead = "korppuluku";
}  // namespace lock_reason

// The server's own name in answers and lists, and the fixed sender of records.
inline constexpr const char* kServerName = "ntserver";
inline constexpr const char* kFixedSender = "ziroruvez";

// A record (a block, or the blocks of a Mole) in the fixed header form.
int SendRecord(Node* record, const char* recipient, const char* directory);
// "lukittu { lukitsija = holder }" in the fixed header form.
int SendLockNotice(const char* recipient, const char* directory, const char* holder);
// The main tree's customer list (the Atoms of its asiakas Mole, each record with its
// direct items) from ntserver; 0 when there is no such Mole.
int SendList(const char* recipient, const char* directory);
int SendRefresh(const char* recipient, const char* asker, const char* directory);
int SendFetch(const char* recipient, const char* asker, const char* directory);
// A question for the record whose henkilötunnus is id.
int SendQuestion(const char* recipient, const char* asker, const char* directory, const char* id);
int SendAnswer(const char* recipient, const char* sender, const char* directory);

// For every remotedatabase block of the main tree that names server, client and verkko: a
// fetch (or a refresh) from its client to its server into its verkko directory. Yields the
// number of messages put in place.
int SendFetchToServers();
int SendRefreshToServers();
// A question for id to every remotedatabase server.
int SendQuestionToServers(const char* id);
// The question for the record's henkilötunnus to every remotedatabase server (a customer
// whose details could not be loaded); 0 when the record has no identity code.
int AskServersForRecord(Node* record);

// Draws a fresh name in directory and takes its lock with reason, drawing again a few
// times when another station holds the lock of the name drawn (logged when none can be
// had). Yields the Latin-1 name, or empty.
std::string LockFreshName(const char* directory, const char* reason);

// The header texts, for callers and tests that build a message themselves.
std::string DatedHeader(const char* sender, const char* recipient, long long sendTime);
std::string FixedHeader(const char* recipient);

// How a header or body value is written: as it stands, or in double quotes when it holds a
// character that ends a word or spaces at its ends; a null value is written as empty.
// Yields 1, or 0 (out empty, logged) for a value holding a double quote or a control
// character, which no quoting can carry.
int MessageValue(const char* value, std::string& out);

}  // namespace taskora
