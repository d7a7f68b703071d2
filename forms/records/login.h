// The login that the frame's set-up holds on: the user-name form of "käyttäjätunnus#lista".
// When the group "käyttäjätunnus" holds users, only a name and code that match one of them
// let the set-up go on; Cancel, or a third wrong try, ends the program. With no users the
// form opens as it always did and nothing is checked.
//
// A user is a block of that group whose item named like the form's user-name field (its
// first field without "secretcode") holds the name and whose item named like its code field
// (the first with "secretcode") holds the code as a salted hash (forms/records/codes). A typed
// code is never written to the log, a trace or a file, and is wiped once checked.
#pragma once

#include <functional>
#include <string>

#include "platform/window_handle.h"

namespace taskora {

struct Node;

// What one showing of the form gave: whether it was saved (F12) and the two texts typed.
struct LoginAnswer {
    bool saved = false;
    std::string name;  // Latin-1
    std::string code;
};

// The user-name form's two fields, from its list definition.
struct LoginFields {
    std::string name;  // Latin-1 field names; empty when the definition has no such field
    std::string code;
};
LoginFields LoginFieldsOf(Node* listDefinition);

// Whether the top-level group "käyttäjätunnus" holds a user block.
bool HasUsers();

// The user block that name and code match, or null. A user whose code is stored plain is
// matched as before, and the weakness is written to the log once per run.
Node* MatchingUser(const LoginFields& fields, const std::string& name, const std::string& code);

// How many tries a login has.
constexpr int kLoginTries = 3;

// The login with users: asks (shows the form once and waits for it) up to three times.
// Yields 1 when a try matched, 0 when the form was cancelled or closed, or the third try
// failed. Every answer's code is wiped. A refused try is told to the user over owner.
int RunLoginTries(const LoginFields& fields, const std::function<LoginAnswer()>& ask, WindowHandle owner);

// The set-up's login on frame (the shell's login hook): 1 to go on, 0 to end the program.
int RunLogin(WindowHandle frame);

}  // namespace taskora
