// The query form as a user meets it: opened on a list definition, laid out, typed into, its
// calculated fields following the typing, and saved or cancelled.
#include "forms/query/syotto_window.h"

#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "tests/forms/query/query_form_fixture.h"

namespace taskora {
namespace {

TEST_F(QueryFormTest, ANewRecordIsTypedTabbedThroughCalculatedAndSavedAtTheEndOfItsGroup) {
    Node* def = definition("potilas#lista", kPatientList);
    Mole* patients = group("asiakas");
    AppendToList(&patients->atoms, NewBlock("asiakas"));
    SyottoWindow* form = open(def, nullptr, patients);
    ASSERT_NE(form, nullptr);
    const WindowHandle h = form->hwnd();
    EXPECT_EQ(GetClassName(h), "SyottoWindow");
    EXPECT_EQ(GetWindowText(h), "Potilas");
    EXPECT_TRUE(form->isNewRecord());

    // The first field has the focus; Tab goes on to the next, typing lands there.
    SetFocus(h);
    test::RunUntilIdle();
    EXPECT_EQ(GetFocus(), field(form, "sukunimi")->hwnd());
    test::SendChars(GetFocus(), L1("Mäkinen"));
    test::SendKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), field(form, "etunimi")->hwnd());
    test::SendChars(GetFocus(), "Aino");
    test::SendKey(GetFocus(), VK_TAB);
    test::SendChars(GetFocus(), "175");
    test::SendKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), field(form, "paino")->hwnd());
    test::SendChars(GetFocus(), "70");
    test::RunUntilIdle();
    EXPECT_EQ(shown(form, "bmi"), "22.86");
    // Tab passes the calculated field and wraps round to the first field.
    test::SendKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), field(form, "sukunimi")->hwnd());

    EXPECT_EQ(members(patients), 1) << "the new record is the form's own until it is saved";
    test::SendKey(GetFocus(), VK_F12);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
    ASSERT_EQ(members(patients), 2);
    Node* saved = lastMember(patients);
    EXPECT_EQ(NodeName(saved), std::string("asiakas"));
    EXPECT_EQ(valueOf(saved, "sukunimi"), "Mäkinen");
    EXPECT_EQ(valueOf(saved, "etunimi"), "Aino");
    EXPECT_EQ(valueOf(saved, "pituus"), "175");
    EXPECT_EQ(valueOf(saved, "paino"), "70");
    EXPECT_EQ(valueOf(saved, "bmi"), "22.86");
}

}  // namespace
}  // namespace taskora
