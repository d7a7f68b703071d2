// The program's menus and its accelerator table, by the names the windows load them by.
#include "core/latin1.h"
#include "platform/messages.h"
#include "resources/program_resources.h"

namespace taskora {
namespace {

MenuItem item(const char* utf8Text, uint32_t command) { return {L1(utf8Text), command, MF_STRING, {}}; }
MenuItem separator() { return {"", 0, MF_SEPARATOR, {}}; }
MenuItem popup(const char* utf8Text, std::vector<MenuItem> items) { return {L1(utf8Text), 0, MF_POPUP, std::move(items)}; }

// The query form's pop-up: its key buttons and the focused field's long text and pick menu
// (the commands are the form's key codes plus 3000).
Menu queryPopupMenu() {
    return Menu({popup("Kysely", {
        item("Selvä\tF12", 3102), item("Keskeytä\tEsc", 3103), separator(),
        item("Tekstinsyöttö\tNuoli ylös", 3038), item("Valinnat\tNuoli alas", 3040), separator(),
        item("Tulosta\tF7", 3104), item("Apua\tF1", 3105),
    })});
}

// The calendar's view and step commands.
Menu dateMenu() {
    return Menu({popup("Kalenteri", {
        item("Päivä", 101), item("Viikko", 102), item("Kuukausi", 103), item("Vuosi", 104), separator(),
        item("Tänään", 110), item("Edellinen", 111), item("Seuraava", 112), separator(),
        item("Päivämäärä", 113), item("Aseta", 120), item("Poista", 121), item("Merkki", 130),
        item("Työviikko", 131),
    })});
}

// The print page window's menu.
Menu printPageMenu() {
    return Menu({popup("Tuloste", {
        item("Print", 101), item("Printer setup...", 102), separator(), item("Korpulle", 104),
        item("Korpulta", 105), separator(), item("Exit", 103),
    })});
}

// The project phase drawing's menu: cells, rows, phases and the drawing itself.
Menu phaseMenu() {
    return Menu({popup("Drawing", {
        popup("Solu", {item("Lisää solu", 101), item("Poista solu", 102), item("Muokkaa solua", 103),
                       item("Kopioi solu", 104), item("Siirrä solu", 105)}),
        popup("Rivi", {item("Lisää rivi", 111), item("Poista rivi", 112), item("Siirrä rivi ylös", 113),
                       item("Siirrä rivi alas", 114)}),
        popup("Vaihe", {item("Lisää vaihe", 121), item("Poista vaihe", 122), item("Vaiheen tunnit", 123),
                        item("Vaiheen alku", 124), item("Vaiheen loppu", 125)}),
        popup("Näkymä", {item("Päivät", 131), item("Viikot", 132), item("Kuukaudet", 133),
                         item("Suurenna", 134), item("Pienennä", 135)}),
        separator(),
        item("Tallenna", 150), item("Lataa", 151), item("Tulosta", 160), separator(),
        item("Poistu", 180),
    })});
}

// The list window's pop-up: its key buttons' actions (the commands are the buttons' numbers).
Menu listPopupMenu() {
    return Menu({popup("Lista", {
        item("Muuta\tF2", 12), item("Uusi\tIns", 13), item("Tuhoa\tDel", 14), separator(),
        item("Hae\tF5", 15), item("Lajittele\tF6", 16), separator(), item("Apua\tF1", 17),
        item("Lopeta\tEsc", 11),
    })});
}

// The modem window's menu.
Menu modemMenu() {
    return Menu({popup("Modeemi", {
        item("Puhdista näyttö", 101), item("Vastaanota tiedosto", 102), item("Lähetä tiedosto", 103),
        item("Escape", 104), item("Hello", 105), item("Hello1", 106), item("Lähetä viesti", 107),
        item("Hello3", 108), item("Hello4", 109), item("Hello5", 110),
    })});
}

}  // namespace

void AddProgramStrings(ResourceTable& table) {
    // The printing support's texts.
    table.strings = {
        {32512, " on "},
        {32513, "'%s' not printed. %s."},
        {32514, "Out of memory"},
        {32515, "Out of disk space"},
        {32516, "Printing canceled."},
        {32517, "Printing aborted in Print Manager."},
        {32518, "Error encountered during print."},
        {32519, "Print Error"},
    };
}

void AddProgramMenus(ResourceTable& table) {
    table.menus.push_back({"KYSELY", queryPopupMenu()});
    table.menus.push_back({"DATEMENU", dateMenu()});
    table.menus.push_back({"IDIAMIN", printPageMenu()});
    table.menus.push_back({"LISTAMENU", phaseMenu()});
    table.menus.push_back({"LISTA1MENU", listPopupMenu()});
    table.menus.push_back({"MODEMMENU", modemMenu()});
    table.accelerators.push_back({"FILECOMMANDS", {
        {FVIRTKEY | FSHIFT, VK_DELETE, CM_EDITCUT},
        {FVIRTKEY | FCONTROL, VK_INSERT, CM_EDITCOPY},
        {FVIRTKEY | FSHIFT, VK_INSERT, CM_EDITPASTE},
        {FVIRTKEY | FCONTROL, VK_DELETE, CM_EDITCLEAR},
        {FVIRTKEY | FALT, VK_BACK, CM_EDITUNDO},
        {FVIRTKEY, VK_F3, CM_EDITFINDNEXT},
    }});
}

}  // namespace taskora
