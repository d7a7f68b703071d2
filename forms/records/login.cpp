/*
 * Decides whether the frame's set-up may go on, by checking a typed name and code against the user
 * blocks in the tree. RunLogin chooses the path: without users it opens the form and goes on at
 * once, otherwise it takes the two field names from the list definition and starts the tries. Each
 * try gets its answer through a callback, which shows the form and waits, and MatchingUser looks
 * for the block. The same two field names read both the form's texts and the user block's items,
 * so form and blocks must agree on them.
 */
#include "forms/records/login.h"

#include <string>

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/query/query_opening.h"
#include "forms/query/syotto_window.h"
#include "forms/records/codes/user_codes.h"
#include "platform/message_box.h"
#include "platform/modal_window.h"
#include "platform/window.h"
#include "shell/dispatcher.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

const std::string kUsers = L1("käyttäjätunnus");
const std::string kCaption = "Kirjautuminen";

Node* firstUser() { return AtomsOf(TopGroup(kUsers.c_str())); }

void logPlainCodeOnce() {
    static bool logged = false;
    if (logged) return;
    logged = true;
    AppendToLog("Login: a user's code is kept in plain text in environ; set it again with "
                "taskora-tool user add, which keeps only a salted hash\r\n");
}

}  // namespace

LoginFields LoginFieldsOf(Node* listDefinition) {
    LoginFields fields;
    // The first field of each kind wins, as a filled slot is not overwritten. With fields A, B
    // (holding "secretcode") and C in that order, the name field is A, the code field is B, and C
    // is ignored.
    auto take = [&fields](Node* field) {
        const char* name = ValueIn(field, "nimi");
        if (!name || !*name) return;
        std::string& slot = ItemIn(field, "secretcode") ? fields.code : fields.name;
        if (slot.empty()) slot = name;
    };
    // The reader files a definition's field blocks under a group of their name.
    NameId fieldName = Intern("kysely#lista");
    for (Node* child = NodeAs<Atom>(listDefinition) ? static_cast<Atom*>(listDefinition)->children : nullptr; child;
         child = child->next) {
        // Field blocks are taken both from inside such a group and directly under the definition,
        // in list order.
        if (Mole* group = NodeAs<Mole>(child); group && group->name == fieldName)
            for (Node* field = AtomsOf(group); field; field = field->next) take(field);
        else if (Atom* field = NodeAs<Atom>(child); field && field->name == fieldName)
            take(field);
    }
    return fields;
}

bool HasUsers() {
    // One block is enough to turn the check on, whatever items it holds; nodes of other kinds
    // don't count.
    for (Node* user = firstUser(); user; user = user->next)
        if (NodeAs<Atom>(user)) return true;
    return false;
}

Node* MatchingUser(const LoginFields& fields, const std::string& name, const std::string& code) {
    if (fields.name.empty() || fields.code.empty() || name.empty()) return nullptr;
    Node* matched = nullptr;
    for (Node* user = firstUser(); user && !matched; user = user->next) {
        const char* userName = ValueIn(user, fields.name.c_str());
        // The comparison is exact, byte for byte, so upper and lower case differ.
        if (!userName || name != userName) continue;
        const char* stored = ValueIn(user, fields.code.c_str());
        // A wrong code moves on to the next block instead of ending the search, so of two blocks
        // with the same name the second can still match.
        if (!UserCodeMatches(stored, code)) continue;
        if (!IsHashedUserCode(stored)) logPlainCodeOnce();
        matched = user;
    }
    return matched;
}

int RunLoginTries(const LoginFields& fields, const std::function<LoginAnswer()>& ask, WindowHandle owner) {
    for (int tried = 1; tried <= kLoginTries; ++tried) {
        LoginAnswer answer = ask();
        const bool saved = answer.saved;
        Node* user = saved ? MatchingUser(fields, answer.name, answer.code) : nullptr;
        // Wiped before any of the returns below, so a cancelled, accepted or refused try all pass
        // here. The user is already looked up by then, and the name stays for the log.
        WipeText(answer.code);
        if (!saved) {
            AppendToLog("Login cancelled: the program ends\r\n");
            return 0;
        }
        if (user) {
            AppendToLog("Login: user " + answer.name + "\r\n");
            return 1;
        }
        // Neither text goes to the log: a code typed into the name field would be in it.
        AppendToLog("Login refused (try " + std::to_string(tried) + " of " + std::to_string(kLoginTries) + ")\r\n");
        // Tries 1 and 2 show the exclamation text and ask again; try 3 shows the stop text and the
        // loop runs out into the 0 below. That text says three ("kolme") in words, so it must
        // change along with kLoginTries.
        const bool last = tried == kLoginTries;
        MessageBox(owner,
                   L1(last ? "Käyttäjätunnus tai salasana oli väärä kolme kertaa.\nOhjelma päättyy."
                           : "Käyttäjätunnus tai salasana on väärä."),
                   kCaption, MB_OK | (last ? MB_ICONSTOP : MB_ICONEXCLAMATION));
    }
    return 0;
}

namespace {

// Shows the user-name form for a new record that never joins its group and waits until it
// closes; what was typed comes from the form as it closes.
LoginAnswer askWithForm(WindowHandle frame, Node* definition, const LoginFields& fields) {
    LoginAnswer answer;
    QueryFormRequest request;
    const char* title = ValueIn(definition, "kyselyn otsikko");
    request.title = title ? title : "";
    request.definition = definition;
    request.group = EnsureMole(&App().DefinitionRoot, kUsers.c_str());
    SyottoWindow* form = OpenSyottoWindow(frame, request);
    // The untouched answer has saved false, so a form that fails to open counts as a cancelled
    // login.
    if (!form) return answer;
    // The listener writes into this function's locals by reference, which holds because the wait
    // below keeps them alive until the form has closed. It must be set before that wait. The texts
    // are taken on cancel too, not just on save.
    form->setClosingListener([&answer, &fields](SyottoWindow& closing, int mode) {
        answer.saved = mode == kFormSaved;
        answer.name = closing.fieldTextNamed(fields.name.c_str());
        answer.code = closing.fieldTextNamed(fields.code.c_str());
    });
    // The frame is shown only once its set-up is done; the form it waits on must be seen.
    ShowWindow(frame, SW_SHOWNORMAL);
    WaitForWindowToClose(form->hwnd());
    return answer;
}

}  // namespace

int RunLogin(WindowHandle frame) {
    Node* definition = FindListDefinition(L1("käyttäjätunnus#lista").c_str());
    if (!HasUsers()) {
        // Nobody to check against: the form opens as it always did and nothing waits for it.
        if (definition && ShellHooks().queryWindow) {
            // Called for its effect alone: the group exists before the form opens.
            EnsureMole(&App().DefinitionRoot, kUsers.c_str());
            const char* title = ValueIn(definition, "kyselyn otsikko");
            ShellHooks().queryWindow(frame, title ? title : "", definition, nullptr);
        }
        return 1;
    }
    const LoginFields fields = LoginFieldsOf(definition);
    // Users without a usable form stop the program rather than let it go on unchecked.
    if (!definition || fields.name.empty() || fields.code.empty()) {
        AppendToLog(L1("Users are set up in käyttäjätunnus, but no user-name form käyttäjätunnus#lista with a "
                       "name and a code field: nobody can log in and the program ends\r\n"));
        return 0;
    }
    return RunLoginTries(fields, [&] { return askWithForm(frame, definition, fields); }, frame);
}

}  // namespace taskora
