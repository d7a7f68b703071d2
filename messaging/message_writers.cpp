/*
 * Puts small definition-text messages into shared directories for other stations to pick up. A
 * sender first turns down an empty target or a value that cannot be written, then builds the
 * header text and hands sendMessage a callback that writes the body while the lock is held. The
 * request kinds share sendRequest, and the variants for all servers run it through forEachServer
 * over the blocks of the main tree. The checks must come before the header is built: DatedHeader
 * and FixedHeader ignore a refusal by MessageValue and would write an empty value in its place.
 */
#include "messaging/message_writers.h"

#include "core/app_context.h"
#include "core/definition_writer.h"
#include "core/error_log.h"
#include "core/file_layer.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"

#include <cstring>
#include <ctime>
#include <functional>

namespace taskora {

namespace {

// Another station may draw the same name at the same moment; its lock then stands in the
// way, and a fresh name is drawn.
const int kNameDraws = 8;

bool isEmpty(const char* text) { return !text || !*text; }

// A character that ends a word of the definition text.
bool endsWord(unsigned char c) {
    return c == ',' || c == '=' || c == '{' || c == '}' || c == '(' || c == ')';
}

// Control characters are shown as "?" and the text is cut at 60 characters, so a refused value
// cannot break up the log line. value must not be null; valueFor keeps to this because
// MessageValue accepts null.
void logRefused(const char* what, const char* value) {
    std::string shown;
    for (const char* p = value; *p && shown.size() < 60; ++p) shown += (unsigned char)*p < 32 ? '?' : *p;
    AppendToLog(L1("viesti: arvoa ei voi kirjoittaa (") + what + "): " + shown + "\r\n");
}

// The value as written in a message, or refuses (logged).
bool valueFor(const char* what, const char* value, std::string& out) {
    if (MessageValue(value, out)) return true;
    logRefused(what, value);
    return false;
}

}  // namespace

// Yields a name whose lock the caller now holds and must drop with RemoveLock. An empty directory
// or a null reason gives an empty name without a log line.
std::string LockFreshName(const char* directory, const char* reason) {
    if (isEmpty(directory) || !reason) return {};
    for (int draw = 0; draw < kNameDraws; ++draw) {
        char name[512];
        // Without a name there is nothing to lock, so this ends the draws, while a lock that
        // cannot be taken only costs one of them.
        if (!UniqueName(directory, name, sizeof name)) break;
        if (!CreateLock(name, reason)) continue;
        // The lock is ours; a file of this name that appeared meanwhile (its writer done
        // and gone) must not be written over.
        std::string temporary = TemporaryName(name);
        // Both the final name and the temporary one must be free, since the message is written
        // under the second before it takes the first. If either exists, the lock is given back and
        // another name is drawn.
        if (FileSize(name) == -1 && FileSize(temporary.c_str()) == -1) return name;
        RemoveLock(name);
    }
    AppendToLog(std::string("viesti: no lock for a new message in ") + directory + " (" + reason + ")\r\n");
    return {};
}

namespace {

// Writes header and body under a fresh name of directory; 1 when the file is in place.
int sendMessage(const char* directory, const char* reason, const std::string& header,
                const std::function<void(FileHandle*)>& body) {
    std::string name = LockFreshName(directory, reason);
    if (name.empty()) return 0;
    // Stays 0 when the file cannot be opened; otherwise the checked close alone decides the
    // result. The lock is dropped on either path, and only after the close, so the name stays
    // locked while the text is incomplete.
    int placed = 0;
    if (FileHandle* file = OpenFile(name.c_str(), kModeWriteNew, 2048)) {
        WriteFile(file, header.data(), uint32_t(header.size()));
        body(file);
        placed = CloseFileChecked(file);
    }
    RemoveLock(name.c_str());
    return placed;
}

int sendText(const char* directory, const char* reason, const std::string& header, const std::string& body) {
    return sendMessage(directory, reason, header,
                       [&](FileHandle* file) { WriteFile(file, body.data(), uint32_t(body.size())); });
}

// A dated request whose body is one block holding "kysyjä" (and, for a question, the id).
int sendRequest(const char* recipient, const char* sender, const char* directory, const char* reason,
                const char* block, const char* id) {
    // An empty sender is not refused here, unlike an empty recipient: it gives an empty "kysyjä"
    // value.
    if (isEmpty(recipient) || isEmpty(directory)) return 0;
    // check only receives the recipient's written form to test it; DatedHeader converts the
    // recipient again for itself.
    std::string asker, idValue, check;
    if (!valueFor("recipient", recipient, check) || !valueFor("sender", sender, asker)) return 0;
    // A null id means a request without an id line, while an empty one still writes the line with
    // no value after the equals sign.
    if (id && !valueFor("id", id, idValue)) return 0;
    std::string body = std::string("\r\n") + block + " {\r\n";
    if (id) body += L1(" henkilötunnus = ") + idValue + "\r\n";
    body += L1(" kysyjä = ") + asker + "\r\n}\r\n\r\n";
    std::string header = DatedHeader(sender, recipient, (long long)std::time(nullptr));
    return sendText(directory, reason, header, body);
}

// Calls send for each remotedatabase block of the main tree that names its server, client
// and verkko. A request without its asker could never be answered and would stay in the
// server's directory for good, so a block short of one of them is passed over.
int forEachServer(const std::function<int(const char*, const char*, const char*)>& send) {
    // Without a remotedatabase Mole the loop has no blocks and the result is 0.
    Mole* mole = FindMole(Intern("remotedatabase"), App().DefinitionRoot);
    int sent = 0;
    for (Node* block = mole ? AtomsOf(mole) : nullptr; block; block = block->next) {
        if (block->type != kTypeAtom) continue;
        const char* server = ValueIn(block, "server");
        const char* client = ValueIn(block, "client");
        const char* verkko = ValueIn(block, "verkko");
        if (isEmpty(server) || isEmpty(client) || isEmpty(verkko)) continue;
        // send yields 1 or 0, so a failure at one server lowers the count but does not stop the
        // rest: three usable blocks with one failure give 2.
        sent += send(server, client, verkko);
    }
    return sent;
}

}  // namespace

// Scans the whole value before writing any of it, so out is still empty on a refusal. For example,
// a,b becomes "a,b" in quotes, while a b stays as it is because an inner space does not call for
// quotes.
int MessageValue(const char* value, std::string& out) {
    out.clear();
    if (!value) return 1;
    bool quote = false;
    size_t length = std::strlen(value);
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, because Latin-1 letters such as ä lie above 127; as a negative signed char
        // they would fall below 32 and be refused as control characters.
        unsigned char c = (unsigned char)value[i];
        if (c < 32 || c == '"') return 0;
        if (endsWord(c)) quote = true;
    }
    // The length test guards the look at the last character; an empty value stays empty and
    // unquoted.
    if (length > 0 && (value[0] == ' ' || value[length - 1] == ' ')) quote = true;
    out = quote ? std::string("\"") + value + "\"" : std::string(value);
    return 1;
}

std::string DatedHeader(const char* sender, const char* recipient, long long sendTime) {
    std::string from, to;
    MessageValue(sender, from);
    MessageValue(recipient, to);
    return "viesti {\r\n" + L1(" lähettäjä = ") + from + "\r\n" + " vastaanottaja = " + to + "\r\n" +
           L1(" lähetysaika = ") + std::to_string(sendTime) + "\r\n" + L1(" varmistus = kyllä\r\n") +
           " prioriteetti = 1\r\n" + "}\r\n\r\n";
}

// The send time is a constant far below the present time that DatedHeader writes. As rankMessages
// puts the earlier time first at equal priority, and both headers give 1, records and lock notices
// are picked before waiting requests and lists.
std::string FixedHeader(const char* recipient) {
    std::string to;
    MessageValue(recipient, to);
    return "viesti {\r\n" + L1("   lähettäjä = ") + kFixedSender + "\r\n" + "   vastaanottaja = " + to + "\r\n" +
           L1("   lähetysaika = 12345674\r\n") + L1("   varmistus = kyllä\r\n") + "   prioriteetti = 1\r\n" +
           "}\r\n\r\n";
}

// The result matters to the caller: answerQuestion marks the record "lukittu" only after a 1 and
// otherwise leaves the question in the tree.
int SendRecord(Node* record, const char* recipient, const char* directory) {
    if (!record || isEmpty(recipient) || isEmpty(directory)) return 0;
    std::string check;
    if (!valueFor("recipient", recipient, check)) return 0;
    return sendMessage(directory, lock_reason::kRecord, FixedHeader(recipient),
                       [&](FileHandle* file) { WriteNode(file, record, 0, 0); });
}

// A null or empty holder is accepted and leaves "lukitsija" without a value; answerQuestion passes
// an empty one when the lock item has none.
int SendLockNotice(const char* recipient, const char* directory, const char* holder) {
    if (isEmpty(recipient) || isEmpty(directory)) return 0;
    std::string check, holderValue;
    if (!valueFor("recipient", recipient, check) || !valueFor("holder", holder, holderValue)) return 0;
    std::string body = "lukittu {\r\n lukitsija = " + holderValue + "\r\n}\r\n\r\n";
    return sendText(directory, lock_reason::kLockNotice, FixedHeader(recipient), body);
}

int SendList(const char* recipient, const char* directory) {
    if (isEmpty(recipient) || isEmpty(directory)) return 0;
    std::string check;
    if (!valueFor("recipient", recipient, check)) return 0;
    Mole* customers = FindMole(Intern("asiakas"), App().DefinitionRoot);
    if (!customers) return 0;
    Node* records = AtomsOf(customers);
    std::string header = DatedHeader(kServerName, recipient, (long long)std::time(nullptr));
    return sendMessage(directory, lock_reason::kList, header,
                       [&](FileHandle* file) { WriteTopBlocks(file, records, 0); });
}

// The last name is the block written in the body and must be one that AcceptedBlockNames lists, or
// the receiver logs and discards the block. The reason goes only into the lock, so the two may
// differ, as "ask" and "kysymys" do for a question.
int SendRefresh(const char* recipient, const char* asker, const char* directory) {
    return sendRequest(recipient, asker, directory, lock_reason::kRefresh, "refresh", nullptr);
}

int SendFetch(const char* recipient, const char* asker, const char* directory) {
    return sendRequest(recipient, asker, directory, lock_reason::kFetch, "fetch", nullptr);
}

int SendQuestion(const char* recipient, const char* asker, const char* directory, const char* id) {
    // A null id becomes an empty one, because sendRequest would take null to mean a request
    // without an id line.
    return sendRequest(recipient, asker, directory, lock_reason::kQuestion, "kysymys", id ? id : "");
}

// sender lands in "kysyjä" as in the other requests; the receiver's answerRequest removes the
// block from its tree only when that item has a value.
int SendAnswer(const char* recipient, const char* sender, const char* directory) {
    return sendRequest(recipient, sender, directory, lock_reason::kServerAnswer, "server answer", nullptr);
}

int SendFetchToServers() {
    return forEachServer([](const char* server, const char* client, const char* verkko) {
        return SendFetch(server, client, verkko);
    });
}

int SendRefreshToServers() {
    return forEachServer([](const char* server, const char* client, const char* verkko) {
        return SendRefresh(server, client, verkko);
    });
}

int SendQuestionToServers(const char* id) {
    return forEachServer([id](const char* server, const char* client, const char* verkko) {
        return SendQuestion(server, client, verkko, id);
    });
}

int AskServersForRecord(Node* record) {
    const char* id = ValueIn(record, L1("henkilötunnus").c_str());
    return id && *id ? SendQuestionToServers(id) : 0;
}

}  // namespace taskora
