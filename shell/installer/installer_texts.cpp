/*
 * Keeps the installer's wording as English and Finnish pairs, picks one side by the chosen
 * catalogue, and builds the text of a box that lists names.
 */
#include "shell/installer/installer_texts.h"

#include "core/latin1.h"

namespace taskora {

namespace {

struct Pair {
    const char* english;
    const char* finnish;  // UTF-8 here, Latin-1 when used
};

// InstallerText is the index into this table, so the rows must stay in the order of the enum, and
// a new value needs its row at the same place.
constexpr Pair kTexts[] = {
    {"Install", "Asenna"},
    {"Uninstall", "Poista"},
    {"EXIT", "LOPETA"},
    {"Please Wait ... !", "Odota hetki ... !"},
    {"Ready !", "Valmis !"},
    {"Another copy of TASKORA is running. Close it first, then install.",
     "Toinen TASKORA on käynnissä. Sulje se ensin ja asenna sitten."},
    {"These files differ from the ones Install lays out; you or the program may have changed them:",
     "Nämä tiedostot poikkeavat asennettavista; sinä tai ohjelma olette ehkä muuttaneet niitä:"},
    {"Replace them? No keeps them as they are.", "Korvataanko ne? Ei säilyttää ne ennallaan."},
    {"These files could not be installed:", "Näitä tiedostoja ei voitu asentaa:"},
    {"Uninstall kept these files, which differ from the ones Install laid out:",
     "Poisto säilytti nämä tiedostot, jotka poikkeavat asennetuista:"},
    {"Uninstall kept these directories, which are not empty:",
     "Poisto säilytti nämä hakemistot, jotka eivät ole tyhjiä:"},
};

}  // namespace

std::string TextOf(InstallerText text, Catalogue language) {
    const Pair& pair = kTexts[static_cast<int>(text)];
    // Only the Finnish side is converted; the English texts are plain ASCII, which reads the same
    // in Latin-1.
    return language == Catalogue::Finnish ? L1(pair.finnish) : pair.english;
}

std::vector<std::string> CatalogueNames() { return {"English", "Suomi"}; }

// Heading "H" with names "a" and "b" gives "H", an empty line, then "a" and "b" indented by four
// spaces.
std::string ListText(const std::string& heading, const std::vector<std::string>& names) {
    std::string text = heading + "\r\n";
    for (const std::string& name : names) text += "\r\n    " + name;
    return text;
}

}  // namespace taskora
