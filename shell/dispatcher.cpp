/*
 * Runs an entry of a disposition: the keys in the entry's block decide which windows open and
 * which function runs. RunEntry() tests the keys in a fixed order and they do not exclude each
 * other, so one entry can do several things. List and query definitions are found by name in the
 * "resource" Mole. Windows are opened through the shell hooks, where an unset hook is skipped,
 * except for the choice list. A query step can replace the current record, and the steps after it
 * then work on the new one.
 */
#include "shell/dispatcher.h"

#include <cstring>
#include <string>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "platform/cursor.h"
#include "platform/message_box.h"
#include "shell/builtin_functions.h"
#include "shell/controls/menu_class.h"
#include "shell/current_record.h"
#include "shell/dispo_window.h"
#include "shell/entry_tree.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

// The literals here are UTF-8 and the data Latin-1, so the literal is converted before comparing.
// A null value equals nothing.
bool equals(const char* value, const char* utf8) { return value && L1(utf8) == value; }

WindowHandle frameOf(const DispoWindow& w) { return w.frame() ? w.frame()->hwnd() : kNoWindow; }

// A new, empty record block as the first member of the Mole of its name (a new Mole at the
// head of the tree when there is none).
Node* newRecord(const char* moleName) {
    Atom* block = NewBlock(moleName);
    if (!block) return nullptr;
    Mole* mole = EnsureMole(&App().DefinitionRoot, moleName);
    if (!mole) {
        // The block is not yet in the tree, so it has to be released here.
        ReleaseChain(block);
        return nullptr;
    }
    // The old first member is linked behind the block before the head moves; the other way round
    // the rest of the chain would be lost.
    block->next = AtomsOf(mole);
    mole->atoms = block;
    return block;
}

struct Prefunction {
    const char* value;
    const char* question;
    const char* caption;
    const char* mole;
};

// Ties a prefunction value to the question asked, its caption and the Mole that takes the new
// record. The texts are converted to Latin-1 where they are used.
const Prefunction kNewRecordQuestions[] = {
    {"uusi asiakas", "Haluatko tehdä nyt uuden asiakkaan!", "Uusi asiakas", "asiakas"},
    {"uusi työjono", "Haluatko lisätä uuden työ jonoon!", "Uusi työ jonoon", "työjono"},
    {"uusi myyntitilaus", "Haluatko tehdä nyt uuden myyntitilauksen!", "Uusi myyntitilaus", "myyntitilaus"},
    {"uusi varattu sana", "Haluatko tehdä nyt uuden varatun sanan!", "Uusi varattu sana", "varattusana"},
};

void openList(DispoWindow& w, Node* entry, const char* listName) {
    Node* definition = FindListDefinition(listName);
    if (!definition) return;
    const char* dataName = ValueIn(definition, "datatieto");
    const char* title = ValueIn(definition, "listan otsikko");
    // The presence of the key decides; its value is not read.
    const bool choosing = KeyIn(entry, "valinta") != nullptr;
    Node* data = nullptr;
    if (dataName) {
        // A list opened to choose from shows the data of the whole tree, and so does any list when
        // no record is current; otherwise the data is the current record's own.
        if (!choosing && App().CurrentRecord) data = EnsureMoleIn(App().CurrentRecord, dataName);
        else data = EnsureMole(&App().DefinitionRoot, dataName);
    }
    // data is null when the definition has no "datatieto", and the hook is called all the same.
    if (ShellHooks().listWindow)
        ShellHooks().listWindow(frameOf(w), w.hwnd(), title ? title : "", definition, data, choosing);
}

void openQuery(DispoWindow& w, Node* entry, const char* queryName) {
    const char* prefunction = ValueIn(entry, "prefunction");
    for (const Prefunction& p : kNewRecordQuestions) {
        if (!equals(prefunction, p.value)) continue;
        // A no ends the whole step: the current record stays and no query opens.
        if (!AskYesNo(L1(p.question).c_str(), L1(p.caption).c_str())) return;
        // SetNewCurrentRecord() saves nothing, so the old record is given up before the new one is
        // made.
        w.releaseCurrentRecord();
        if (Node* record = newRecord(L1(p.mole).c_str())) SetNewCurrentRecord(record);
        break;
    }
    Node* definition = FindListDefinition(queryName);
    if (!definition) return;
    const char* title = ValueIn(definition, "kyselyn otsikko");
    if (!App().CurrentRecord) {
        if (const char* dataName = ValueIn(definition, "datatieto")) EnsureMole(&App().DefinitionRoot, dataName);
    }
    if (ShellHooks().queryWindow)
        ShellHooks().queryWindow(frameOf(w), title ? title : "", definition, App().CurrentRecord);
}

void openPrintPage(DispoWindow& w, Node* entry, const char* page) {
    if (!App().CurrentRecord) return;
    // The summary hook runs before the page hook, so the page is opened with the summary already
    // made.
    if (equals(ValueIn(entry, "prefunction"), "tee_yhteenveto") && ShellHooks().recordSummary)
        ShellHooks().recordSummary(App().CurrentRecord);
    if (ShellHooks().printPageWindow)
        ShellHooks().printPageWindow(frameOf(w), "Potilas", page, App().CurrentRecord, nullptr);
}

// "ryhmätuloste" comes here with recompute true and "ryhmätuloste1" with false, which opens the
// page on the summary as it stands, whatever the prefunction.
void openGroupPage(DispoWindow& w, Node* entry, const char* page, bool recompute) {
    Node* summary = AtomsOf(FindMole(Intern(L1("ryhmäyhteenveto").c_str()), App().DefinitionRoot));
    if (!summary) return;
    if (recompute && equals(ValueIn(entry, "prefunction"), "tee_yhteenveto") && ShellHooks().groupSummary)
        ShellHooks().groupSummary(summary);
    if (ShellHooks().printPageWindow)
        ShellHooks().printPageWindow(frameOf(w), "Potilas", page, summary, w.chosenGroup());
}

void openGroupMenu(DispoWindow& w, Node* entry) {
    if (!equals(ValueIn(entry, "prefunction"), "tee_ryhmä")) return;
    // The window has no group list while the hook builds the new one, and keeps none when the hook
    // is unset.
    w.setGroupList(nullptr);
    w.setGroupList(ShellHooks().buildGroupList ? ShellHooks().buildGroupList() : nullptr);
    // The choice comes back to the disposition window as kChoiceMade, with the position counted
    // from 1 and the value 0.
    OpenChoiceList("Menu", w.hwnd(), 0, ChoiceListOfBlocks(w.groupList()));
}

}  // namespace

Node* FindListDefinition(const char* name) {
    if (!name) return nullptr;
    Mole* resources = FindMole(Intern("resource"), App().DefinitionRoot);
    return FindBlockWithValue(AtomsOf(resources), "listan nimi", name);
}

// Any answer but IDYES counts as no.
bool AskYesNo(const char* question, const char* caption) {
    return MessageBox(kNoWindow, question, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int RunEntry(DispoWindow& w, int64_t index) {
    HourglassCursor wait;
    Node* entry = EntryAt(w.disposition(), index);
    // 0 means that there is no entry at index. An entry that was found yields 1, even when none of
    // its keys matched or the user answered no.
    if (!entry) return 0;
    if (const char* list = ValueIn(entry, L1("käynnistä").c_str())) openList(w, entry, list);
    if (const char* query = ValueIn(entry, L1("käynnistä kysely").c_str())) openQuery(w, entry, query);
    if (const char* file = ValueIn(entry, "bitmapfile")) {
        if (ShellHooks().bitmapWindow) ShellHooks().bitmapWindow(frameOf(w), "BITMAP", file);
    }
    if (const char* page = ValueIn(entry, "tuloste")) openPrintPage(w, entry, page);
    if (KeyIn(entry, "kalenteri")) {
        if (ShellHooks().calendarWindow) ShellHooks().calendarWindow(frameOf(w), "Kalenteri", App().DefinitionRoot);
    }
    if (const char* page = ValueIn(entry, L1("ryhmätuloste").c_str())) openGroupPage(w, entry, page, true);
    if (const char* page = ValueIn(entry, L1("ryhmätuloste1").c_str())) openGroupPage(w, entry, page, false);
    if (KeyIn(entry, L1("käynnistä menu").c_str())) openGroupMenu(w, entry);
    // Comes last, so the function sees what the earlier steps did, such as a new current record. A
    // name that is not found runs nothing.
    if (const char* name = ValueIn(entry, "function")) {
        if (BuiltinFunction function = FindBuiltinFunction(name)) {
            EntryCall call{w, entry};
            function(call);
        }
    }
    return 1;
}

}  // namespace taskora
