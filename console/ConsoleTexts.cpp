// English and Hungarian texts of the console.
#include "ConsoleTexts.h"

namespace qxconsole {

// Picks the literal for one of the console's texts, Hungarian when `hu` is true and English
// otherwise. The results are string literals, so a caller may keep the pointer and must not free
// or change it. Texts with a %s come back with the mark still in them, and filling it in is left
// to the caller.
const char* Say(Text text, bool hu) {
    switch (text) {
    case Text::MenuFile:
        return hu ? "&Fájl" : "&File";
    case Text::MenuExit:
        return hu ? "&Kilépés" : "E&xit";
    case Text::MenuView:
        return hu ? "&Nézet" : "&View";
    case Text::MenuRefresh:
        // The part after the tab is drawn as the item's shortcut; it is only text and makes no key
        // work by itself.
        return hu ? "&Frissítés\tF5" : "&Refresh\tF5";
    case Text::MenuHelp:
        return hu ? "&Súgó" : "&Help";
    case Text::MenuAbout:
        return hu ? "&Névjegy" : "&About";
    case Text::ThisMachine:
        return hu ? "Ez a gép (%s)" : "This machine (%s)";
    case Text::TitleApp:
        return hu ? "Felügyeleti konzol" : "Management console";
    case Text::StatusReady:
        return hu ? "Kész" : "Ready";
    case Text::StatusModified:
        return hu ? "Módosítva" : "Modified";
    case Text::CannotRead:
        return hu ? "A beállítások nem olvashatók ezen a gépen: %s."
                  : "The settings may not be read on %s.";
    case Text::NoPage:
        return hu ? "Az összetevő nem ad beállítási lapot."
                  : "The component offers no settings page.";
    case Text::AddressBook:
        return hu ? "Címjegyzék" : "Address book";
    case Text::ColumnName:
        return hu ? "Név" : "Name";
    case Text::ColumnAddress:
        return hu ? "Cím" : "Address";
    case Text::Ok:
        return "OK";
    case Text::Cancel:
        return hu ? "Mégse" : "Cancel";
    case Text::AboutText:
        return hu ? "Felügyeleti konzol\nA Központi Értesítő beállításaihoz."
                  : "Management console\nFor the settings of Central alert.";
    }
    // Every enumerator has a case above, so only a value cast from outside the enumeration gets
    // here, and it still yields a valid pointer.
    return "";
}

} // namespace qxconsole
