// The printing support's dialogs.
#include "core/latin1.h"
#include "resources/program_resources.h"

namespace taskora {

// Rows give kind, id, text, x, y, width and height; the templates are appended, so dialogs already
// in the table stay.
void AddProgramDialogs(ResourceTable& table) {
    using K = DialogItem;
    // The %s in 101 to 103 are placeholders to fill in; the fixed caption has id -1.
    table.dialogs.push_back({"AbortDialog", "Print", 160, 90, {
        {K::Text, -1, "Printing", 10, 8, 140, 10},
        {K::Text, 101, "%s", 10, 20, 140, 10},
        {K::Text, 102, "on the %s Printer", 10, 32, 140, 10},
        {K::Text, 103, "connected to %s", 10, 44, 140, 10},
        {K::DefaultButton, 2, "Cancel", 55, 66, 50, 16},
    }});
    // Three 60-wide buttons with gaps and margins of 10 fill the width: 4 * 10 + 3 * 60 = 220.
    table.dialogs.push_back({"PrinterSetup", "Select Printer", 220, 100, {
        {K::Text, -1, "&Printer and port", 10, 8, 200, 10},
        {K::ComboBox, 100, "", 10, 20, 200, 14},
        {K::DefaultButton, 1, "OK", 10, 76, 60, 16},
        {K::Button, 101, "&Setup", 80, 76, 60, 16},
        {K::Button, 2, "Cancel", 150, 76, 60, 16},
    }});
    // L1 matters for the texts with "ä"; plain ASCII has the same bytes in Latin-1.
    table.dialogs.push_back({"Printing", L1("Tulostetaan kuvaruutu"), 180, 100, {
        {K::GroupBox, -1, "", 8, 6, 164, 60},
        {K::Text, 401, "Tulostus", 16, 16, 148, 10},
        {K::Text, 402, "kirjoittimelle", 16, 30, 148, 10},
        {K::Text, 403, L1("käynnissä..."), 16, 44, 148, 10},
        {K::DefaultButton, 2, L1("Keskeytä"), 65, 74, 50, 16},
    }});
}

}  // namespace taskora
