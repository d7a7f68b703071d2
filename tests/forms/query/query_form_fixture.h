// What the query form's window tests share: a fresh run of the program with an MDI frame, a
// list definition read from text, and forms opened on it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/query/query_opening.h"
#include "forms/query/syotto_window.h"
#include "platform/mdi.h"
#include "platform/test_support.h"
#include "shell/controls/my_edit_window.h"
#include "shell/dispatcher.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {

class QueryFormTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_frame = openMdiFrame("kehys");
        ASSERT_NE(m_frame, nullptr);
    }
    // The definition of list name, read from UTF-8 text first when given.
    Node* definition(const char* name, const std::string& utf8Text = {}) {
        if (!utf8Text.empty()) loadText(utf8Text);
        Node* d = FindListDefinition(L1(name).c_str());
        EXPECT_NE(d, nullptr) << name;
        return d;
    }
    Mole* group(const char* name) { return EnsureMole(&App().DefinitionRoot, L1(name).c_str()); }
    // A form on record, or without one for a new record of group; shown and painted.
    SyottoWindow* open(Node* def, Node* record, Node* group = nullptr, WindowHandle list = kNoWindow,
                       WindowHandle disposition = kNoWindow) {
        QueryFormRequest request;
        request.title = ValueIn(def, "kyselyn otsikko") ? ValueIn(def, "kyselyn otsikko") : "";
        request.definition = def;
        request.record = record;
        request.group = group;
        request.list = list;
        request.disposition = disposition;
        SyottoWindow* form = OpenSyottoWindow(m_frame->hwnd(), request);
        EXPECT_NE(form, nullptr);
        if (form) keep(form->hwnd());
        test::RunUntilIdle();
        return form;
    }
    MyEditWindow* field(SyottoWindow* form, const char* utf8Name) {
        const int index = FieldNamed(form->fields(), Intern(L1(utf8Name).c_str()));
        EXPECT_GE(index, 0) << utf8Name;
        return index < 0 ? nullptr : dynamic_cast<MyEditWindow*>(WindowFromHandle(form->fieldControl(index)));
    }
    // Clicks into the field and types the text, as a user does.
    void type(SyottoWindow* form, const char* utf8Name, const std::string& utf8Text) {
        MyEditWindow* f = field(form, utf8Name);
        ASSERT_NE(f, nullptr);
        test::Click(f->hwnd(), {2, 2});
        test::SendChars(f->hwnd(), L1(utf8Text));
        test::RunUntilIdle();
    }
    std::string shown(SyottoWindow* form, const char* utf8Name) { return ToUtf8(form->fieldTextNamed(L1(utf8Name).c_str())); }
    // The value of the record's item, UTF-8 ("(none)" when it has no such item).
    static std::string valueOf(Node* record, const char* utf8Name) {
        Atom* item = ItemIn(record, L1(utf8Name).c_str());
        if (!item) return "(none)";
        return item->value ? ToUtf8(item->value) : "";
    }
    static int members(Node* group) {
        int n = 0;
        for (Node* m = AtomsOf(group); m; m = m->next) ++n;
        return n;
    }
    static Node* lastMember(Node* group) {
        Node* last = nullptr;
        for (Node* m = AtomsOf(group); m; m = m->next) last = m;
        return last;
    }

    MdiFrame* m_frame = nullptr;
};

// A patient's form: names, height and weight with ranges, and the body-mass index.
inline const char* kPatientList =
    "resource {\n"
    " listan nimi = \"potilas#lista\"\n datatieto = \"asiakas\"\n kyselyn otsikko = \"Potilas\"\n"
    " docfile = \"potilas.hlp\"\n doccaption = \"Potilaan tiedot\"\n"
    " kysely#lista {\n  nimi = \"sukunimi\"\n  teksti = \"Sukunimi\"\n  col = \"0\"\n  row = \"0\"\n  pituus = \"20\"\n }\n"
    " kysely#lista {\n  nimi = \"etunimi\"\n  col = \"24\"\n  row = \"0\"\n  pituus = \"14\"\n }\n"
    " kysely#lista {\n  nimi = \"pituus\"\n  teksti = \"Pituus cm\"\n  col = \"0\"\n  row = \"1\"\n  pituus = \"8\"\n"
    "  alaraja = \"100\"\n  ylaraja = \"250\"\n }\n"
    " kysely#lista {\n  nimi = \"paino\"\n  teksti = \"Paino kg\"\n  col = \"12\"\n  row = \"1\"\n  pituus = \"8\"\n"
    "  alaraja = \"20\"\n  ylaraja = \"300\"\n }\n"
    " laskenta#lista {\n  nimi = \"bmi\"\n  teksti = \"BMI\"\n  col = \"24\"\n  row = \"1\"\n  pituus = \"8\"\n"
    "  laskentatapa = \"bmijako\"\n  tekijä = \"paino\"\n  tekijä = \"pituus\"\n }\n"
    "}\n";

}  // namespace taskora
