/*
 * Tests the login at three depths. MatchingUser is checked directly against users in the
 * definition tree, RunLoginTries is driven with scripted answers in place of a form, and RunLogin
 * runs on the real form inside a frame window, with keys typed by scripted dialogs. All of them
 * share the form and the users that LoginTest loads, and the names of the two fields are read from
 * that form. Along the way the tests check that typed codes stay out of the log.
 */
#include "forms/records/login.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/records/codes/user_codes.h"
#include "platform/test_support.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

const char* kCode = "kissa-123";

// One hash for every test: making one takes a noticeable moment on purpose.
const std::string& storedHash() {
    // Made on the first call and kept for the process, so later tests get the same string and do
    // not wait for another hash.
    static const std::string hash = HashUserCode(kCode);
    return hash;
}

// The field with secretcode becomes the code field and the other one the name field. Their order
// also matters: LoginFormTest types the name into control 0 and the code into control 1.
const char* kForm =
    "resource {\n listan nimi = \"käyttäjätunnus#lista\"\n datatieto = \"käyttäjätunnus\"\n"
    " kysely#lista {\n  nimi = \"tunnus\"\n }\n kysely#lista {\n  nimi = \"salasana\"\n  secretcode = \"kyllä\"\n }\n}\n";

class LoginTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        test::Reset();
        ASSERT_FALSE(storedHash().empty());
        loadText(kForm);
        // One user for each kind of stored code: anna has a hash, vanha a plain text and tyhjä no
        // code at all.
        loadText("käyttäjätunnus {\n tunnus = \"anna\"\n salasana = \"" + storedHash() + "\"\n}\n"
                 "käyttäjätunnus {\n tunnus = \"vanha\"\n salasana = \"selvä\"\n}\n"
                 "käyttäjätunnus {\n tunnus = \"tyhjä\"\n}\n");
        // The form must be in the tree before this lookup, which finds its block by the value of
        // listan nimi.
        m_fields = LoginFieldsOf(FindBlockWithValue(AtomsOf(TopGroup("resource")), "listan nimi",
                                                    L1("käyttäjätunnus#lista").c_str()));
    }
    LoginFields m_fields;
};

TEST_F(LoginTest, TheFormNamesTheUserNameAndTheCodeField) {
    EXPECT_EQ(m_fields.name, "tunnus");
    EXPECT_EQ(m_fields.code, "salasana");
    EXPECT_TRUE(HasUsers());
    EXPECT_TRUE(IsHashedUserCode(storedHash().c_str()));
    EXPECT_EQ(storedHash().find(kCode), std::string::npos);
    // Hashing the same code twice gives two different strings, so a typed code cannot be checked
    // by hashing it again and comparing the results.
    EXPECT_NE(HashUserCode(kCode), storedHash()) << "each hash has a salt of its own";
}

// Only a matching name and code pass; a plain code of an older installation passes too and
// is logged as a weakness, once.
TEST_F(LoginTest, OnlyAMatchingNameAndCodePass) {
    // Anna and ann show that a name must match in case and in full length. tyhjä with an empty
    // code is refused, so a missing stored code does not count as an empty one that matches.
    struct Case {
        const char* name;
        const char* code;
        const char* user;  // null: refused
    } cases[] = {
        {"anna", kCode, "anna"},
        {"anna", "kissa-124", nullptr},
        {"anna", "", nullptr},
        {"Anna", kCode, nullptr},
        {"ann", kCode, nullptr},
        {"", "", nullptr},
        {"vanha", "selvä", "vanha"},
        {"vanha", "selv", nullptr},
        {"vanha", "selvä", "vanha"},
        {"tyhjä", "", nullptr},
        {"kukaan", kCode, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.code);
        Node* user = MatchingUser(m_fields, L1(c.name), L1(c.code));
        if (!c.user) {
            EXPECT_EQ(user, nullptr);
            continue;
        }
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(ToUtf8(ValueIn(user, "tunnus")), c.user);
    }
    // vanha passes twice in the table, so a line logged at each match would be found a second time
    // here.
    size_t first = log().find("plain text");
    ASSERT_NE(first, std::string::npos) << log();
    EXPECT_EQ(log().find("plain text", first + 1), std::string::npos) << "logged once per run";
}

// The login asks up to three times: a refused try is told and asked again, Cancel or a
// third wrong try ends it; no typed text reaches the log.
TEST_F(LoginTest, ThreeTriesAndCancelEndTheLogin) {
    struct Case {
        const char* what;
        std::deque<LoginAnswer> answers;
        int passed;
        size_t boxes;
    } cases[] = {
        {"right at once", {{true, "anna", kCode}}, 1, 0},
        {"wrong, then right", {{true, "anna", "vaarin-1"}, {true, "anna", kCode}}, 1, 1},
        {"three wrong", {{true, "anna", "vaarin-1"}, {true, "vaarin-2", kCode}, {true, "anna", "vaarin-3"}}, 0, 3},
        {"cancel", {{false, "anna", kCode}}, 0, 0},
        {"wrong, then cancel", {{true, "anna", "vaarin-1"}, {false, "", ""}}, 0, 1},
    };
    // An answer that begins with false is a Cancel, and it ends the login with 0 even when the
    // name and code beside it are right.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Reset();
        std::deque<LoginAnswer> answers = c.answers;
        int asked = 0;
        // Each call uses up one scripted answer. A case needs as many answers as the login will
        // ask for, since front() on an empty deque is undefined; asked then shows that none was
        // left over.
        const int passed = RunLoginTries(m_fields, [&] {
            ++asked;
            LoginAnswer next = answers.front();
            answers.pop_front();
            return next;
        }, kNoWindow);
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(asked, static_cast<int>(c.answers.size()));
        ASSERT_EQ(test::ShownMessageBoxes().size(), c.boxes);
        // Three boxes mean that the third try was refused as well, and the last box must say that
        // the login ends.
        if (c.boxes == 3) {
            EXPECT_NE(test::ShownMessageBoxes().back().text.find(L1("päättyy")), std::string::npos);
        }
    }
    // vaarin-2 was typed as a name, so this covers a code entered in the wrong field too.
    for (const char* typed : {kCode, "vaarin-1", "vaarin-2", "vaarin-3"})
        EXPECT_EQ(log().find(typed), std::string::npos) << typed << " in the log:\n" << log();
    EXPECT_NE(log().find("Login refused (try 3 of 3)"), std::string::npos);
}

// A group without users lets anyone on: there is nothing to check against.
TEST_F(LoginTest, WithoutUsersNothingIsChecked) {
    // Drops the users loaded by the set-up; the form goes with them and has to be loaded again.
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    loadText(kForm);
    EXPECT_FALSE(HasUsers());
    loadText("käyttäjätunnus {\n tunnus = \"anna\"\n}\n");
    EXPECT_TRUE(HasUsers()) << "a user without a code is a user all the same, whom nobody matches";
    EXPECT_EQ(MatchingUser(m_fields, "anna", ""), nullptr);
}

}  // namespace
}  // namespace taskora

#include "forms/forms_functions.h"
#include "forms/query/syotto_window.h"
#include "platform/mdi.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shell/shell_hooks.h"

namespace taskora {
namespace {

// The login on the real user-name form: the set-up waits while the user types into it, F12
// checks what was typed, Escape ends.
class LoginFormTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        RegisterFormsFunctions();
        m_frame = new MdiFrame(ClassNamed("Kehys"));
        ASSERT_EQ(m_frame->create(nullptr, "Kehys", 0, 0, 900, 700), 1);
        keep(m_frame->hwnd());
    }
    // The next showing of the form gets name and code typed and then key.
    static void typeInto(const std::string& name, const std::string& code, uint32_t key) {
        // The script runs later, when the form is shown, so it captures copies: a reference to the
        // caller's temporary "anna" would no longer be valid by then.
        test::ScriptDialog([name, code, key](WindowHandle window) {
            auto* form = dynamic_cast<SyottoWindow*>(WindowFromHandle(window));
            ASSERT_NE(form, nullptr);
            test::SendChars(form->fieldControl(0), L1(name));
            test::SendChars(form->fieldControl(1), L1(code));
            test::SendKey(form->fieldControl(1), key);
        });
    }
    MdiFrame* m_frame = nullptr;
};

TEST_F(LoginFormTest, TheFormIsWaitedForAndItsTextsChecked) {
    // The shell reaches the login through this hook, so the function tested below must be the one
    // set there.
    ASSERT_EQ(ShellHooks().login, &RunLogin);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint32_t>> tries;  // code, key
        int passed;
    } cases[] = {
        {"right code", {{kCode, VK_F12}}, 1},
        {"wrong, then right", {{"vaarin", VK_F12}, {kCode, VK_F12}}, 1},
        {"Escape", {{kCode, VK_ESCAPE}}, 0},
        {"three wrong", {{"a", VK_F12}, {"b", VK_F12}, {"c", VK_F12}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scripts are queued before the login starts, because RunLogin does not return until
        // the form has been answered. Each showing uses one, so the count of dialogs must equal
        // the count of tries.
        for (const auto& [code, key] : c.tries) typeInto("anna", code, key);
        EXPECT_EQ(RunLogin(m_frame->hwnd()), c.passed);
        EXPECT_EQ(test::ShownDialogs().size(), c.tries.size());
        EXPECT_TRUE(m_frame->children().empty()) << "no form stays open";
        // Clears the list of shown dialogs, so the next case counts its own from zero.
        test::Reset();
    }
    // The form is filled in like an ordinary entry form, so a typed user could end up in the tree;
    // the count must stay at anna, vanha and tyhjä.
    int users = 0;
    for (Node* n = AtomsOf(TopGroup(L1("käyttäjätunnus").c_str())); n; n = n->next) ++users;
    EXPECT_EQ(users, 3) << "what was typed never joins the users";
    EXPECT_EQ(log().find(kCode), std::string::npos);
}

TEST_F(LoginFormTest, WithoutUsersTheFormOpensAndNothingWaits) {
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    loadText(kForm);
    // With nobody to check against, the login passes at once and the form opens as a child of the
    // frame, not as a dialog. No script is queued here, as nothing waits for an answer.
    EXPECT_EQ(RunLogin(m_frame->hwnd()), 1);
    EXPECT_TRUE(test::ShownDialogs().empty());
    ASSERT_EQ(m_frame->children().size(), 1u);
    EXPECT_EQ(GetClassName(m_frame->children()[0]), "SyottoWindow");
}

}  // namespace
}  // namespace taskora
