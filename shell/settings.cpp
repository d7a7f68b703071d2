/*
 * Finds settings by walking the definition tree anew on each call: from the Mole "sovellus" to its
 * running block, then along that block's child Atoms, matched by name text or by name number. The
 * lookups return the tree's own pointers, not copies. CheckNameNumbers compares fixed name numbers
 * with the name table, and a separate flag holds the permission for the server step.
 */
#include "shell/settings.h"

#include <string>

#include "core/error_log.h"
#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "core/app_context.h"
#include "shell/environ_names.h"

namespace taskora {

namespace {

bool g_serverStepAllowed = false;

}  // namespace

Atom* RunningApplication(bool logMissingMole) {
    Mole* applications = FindMole(Intern("sovellus"), App().DefinitionRoot);
    if (!applications) {
        if (logMissingMole) AppendMessageToLog(32074);
        return nullptr;
    }
    return FindBlockWithValue(AtomsOf(applications), "running", "YES");
}

const char* GetSetting(const char* name) {
    if (!name) return nullptr;
    Atom* block = RunningApplication();
    if (!block) return nullptr;
    for (Node* n = block->children; n; n = n->next) {
        if (n->type != kTypeAtom) continue;
        Atom* item = static_cast<Atom*>(n);
        const char* itemName = NameOf(item->name);
        // The first match ends the search even when its value is null, so a null result without
        // message 1059 can also mean a key without a value.
        if (itemName && std::string(itemName) == name) return item->value;
    }
    AppendToLog(MessageText(1059) + name);
    return nullptr;
}

Atom* FindSettingAtom(uint32_t number) {
    Atom* block = RunningApplication(false);
    if (!block || number == 0) return nullptr;
    for (Node* n = block->children; n; n = n->next) {
        if (n->type == kTypeAtom && static_cast<Atom*>(n)->name == number) return static_cast<Atom*>(n);
    }
    return nullptr;
}

const char* GetSettingByNumber(uint32_t number) {
    // Called for its log entry: FindSettingAtom looks the block up again silently, so a missing
    // Mole is logged once, not twice.
    if (!RunningApplication()) return nullptr;
    Atom* item = FindSettingAtom(number);
    return item ? item->value : nullptr;
}

int CheckNameNumbers() {
    struct Expected {
        NameNumber number;
        const char* name;
    };
    static const Expected expected[] = {
        {kNameTeksti, "teksti"},         {kNameFontSize, "fontsize"},       {kNameFontStyle, "fontstyle"},
        {kNameFontHeight, "fontheight"}, {kNameFontWidth, "fontwidth"},     {kNameParagraph, "paragraph"},
        {kNameFontColor, "fontcolor"},   {kNameLeftMargin, "leftmargin"},   {kNameRightMargin, "rightmargin"},
        {kNameFontWeight, "fontweight"},
    };
    int ok = 1;
    for (const Expected& e : expected) {
        const char* actual = NameOf(e.number);
        // A number without a name counts as wrong too. The loop goes on after a mismatch, so one
        // call logs them all.
        if (actual && std::string(actual) == e.name) continue;
        AppendToLog("Name number " + std::to_string(e.number) + " is " +
                    (actual ? "\"" + std::string(actual) + "\"" : std::string("not given")) +
                    ", not \"" + e.name + "\": environ does not open with the names in their order; "
                    "the server step stays off\r\n");
        ok = 0;
    }
    return ok;
}

bool ServerStepAllowed() { return g_serverStepAllowed; }
void SetServerStepAllowed(bool allowed) { g_serverStepAllowed = allowed; }

}  // namespace taskora
