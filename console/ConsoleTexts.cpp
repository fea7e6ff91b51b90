// English and Hungarian texts of the console.
#include "ConsoleTexts.h"

namespace qx::console {

const char* Say(Text text, bool hu) {
    switch (text) {
    case Text::MenuFile:
        return hu ? "&Fájl" : "&File";
    case Text::MenuAddMachine:
        return hu ? "Gép &felvétele..." : "&Add machine...";
    case Text::MenuRemoveMachine:
        return hu ? "Gép &eltávolítása" : "&Remove machine";
    case Text::MenuExit:
        return hu ? "&Kilépés" : "E&xit";
    case Text::MenuView:
        return hu ? "&Nézet" : "&View";
    case Text::MenuRefresh:
        return hu ? "&Frissítés\tF5" : "&Refresh\tF5";
    case Text::MenuHelp:
        return hu ? "&Súgó" : "&Help";
    case Text::MenuHelpTopics:
        return hu ? "&Súgótémakörök\tF1" : "&Help topics\tF1";
    case Text::MenuAbout:
        return hu ? "&Névjegy" : "&About";
    case Text::ThisMachine:
        return hu ? "Ez a gép (%s)" : "This machine (%s)";
    case Text::StoredHere:
        return hu ? " (a beállítások itt tárolódnak)" : " (settings stored here)";
    case Text::MachineTree:
        return hu ? "Gépek" : "Machines";
    case Text::TitleApp:
        return hu ? "Felügyeleti konzol" : "Management console";
    case Text::StatusReady:
        return hu ? "Kész" : "Ready";
    case Text::StatusModified:
        return hu ? "Módosítva" : "Modified";
    case Text::StatusSaved:
        return hu ? "Mentve %s" : "Saved %s";
    case Text::CannotRead:
        return hu ? "A beállítások nem olvashatók ezen a gépen: %s."
                  : "The settings may not be read on %s.";
    case Text::SectionInUse:
        return hu ? "A(z) %s beállításait most egy másik konzol használja (%s). Próbálja újra, "
                    "ha az végzett."
                  : "The settings of %s are in use by another console (%s). Try again when it "
                    "is done.";
    case Text::NoPage:
        return hu ? "Az összetevő nem ad beállítási lapot."
                  : "The component offers no settings page.";
    case Text::SwitchQuestion:
        return hu ? "A(z) %s beállításai a következő gépen nincsenek mentve: %s.\n"
                    "Menti őket, mielőtt erre vált: %s?"
                  : "The %s settings of %s have unsaved changes.\n"
                    "Do you want to save them before switching to %s?";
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
        return hu ? "Felügyeleti konzol %s\nA Központi Értesítő beállításaihoz.\n\n"
                    "Tároló: %s\nBeállítófájl: %s"
                  : "Management console %s\nFor the settings of Central alert.\n\n"
                    "Store: %s\nConfiguration file: %s";
    case Text::HelpTitle:
        return hu ? "A konzol súgója" : "The console's help";
    case Text::AddMachineTitle:
        return hu ? "Gép felvétele" : "Add machine";
    case Text::MachineNameLabel:
        return hu ? "&Gép neve:" : "&Machine name:";
    case Text::MachineDomainLabel:
        return hu ? "&Tartomány vagy munkacsoport:" : "&Domain or workgroup:";
    case Text::BadMachineName:
        return hu ? "A(z) „%s” nem gépnév: pontokkal elválasztott, 1–63 betűből, számjegyből "
                    "vagy kötőjelből álló részek, kötőjel nélkül az elejükön és a végükön."
                  : "'%s' is not a machine name: use parts of 1 to 63 letters, digits or hyphens "
                    "joined by dots, none beginning or ending with a hyphen.";
    case Text::BadDomainName:
        return hu ? "A(z) „%s” nem tartomány- vagy munkacsoportnév: betű, számjegy, "
                    "pont, kötőjel vagy aláhúzás lehet, ponttal nem kezdődhet és nem végződhet."
                  : "'%s' is not a domain or workgroup name: use letters, digits, dots, hyphens "
                    "or underscores, not beginning or ending with a dot.";
    case Text::DuplicateMachine:
        return hu ? "A konzol már kezeli ezt a gépet: %s." : "The console already manages %s.";
    case Text::RemoveQuestion:
        return hu ? "Eltávolítja a konzolból ezt a gépet: %s?\nA tárolt beállításai megmaradnak."
                  : "Remove %s from the console?\nIts stored settings are kept.";
    case Text::NothingToRemove:
        return hu ? "Ez a gép nem távolítható el; válasszon egy távoli gépet."
                  : "This machine cannot be removed; select a remote machine.";
    case Text::ConfigNotSaved:
        return hu ? "A beállítófájl nem írható: %s"
                  : "The configuration file cannot be written: %s";
    }
    return "";
}

std::string Fill(const char* pattern, std::initializer_list<std::string> values) {
    std::string out;
    auto next = values.begin();
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            if (next != values.end())
                out += *next++;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace qx::console
