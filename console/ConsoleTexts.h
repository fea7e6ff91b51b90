// The console's own texts in its two languages.
#pragma once

#include <initializer_list>
#include <string>

namespace qx::console {

enum class Text {
    MenuFile,
    MenuAddMachine,
    MenuRemoveMachine,
    MenuExit,
    MenuView,
    MenuRefresh,
    MenuHelp,
    MenuHelpTopics,
    MenuAbout,
    ThisMachine, // "This machine (%s)"
    StoredHere,  // after a remote machine whose settings only this machine's store holds
    MachineTree, // the name of the target tree
    TitleApp,    // the console's name in its title
    StatusReady,
    StatusModified,
    StatusSaved,    // "%s" the time
    CannotRead,     // event 5 refused: "%s" the target
    SectionInUse,   // "%s" the target, "%s" the section's path
    NoPage,         // event 6 gave no page
    SwitchQuestion, // "%s" the component, "%s" the old target, "%s" the new one
    AddressBook,    // the dialog's caption
    ColumnName,
    ColumnAddress,
    Ok,
    Cancel,
    AboutText, // "%s" version, "%s" store, "%s" configuration file
    HelpTitle,
    AddMachineTitle,
    MachineNameLabel,
    MachineDomainLabel,
    BadMachineName,   // "%s" the name
    BadDomainName,    // "%s" the name
    DuplicateMachine, // "%s" the machine
    RemoveQuestion,   // "%s" the machine
    NothingToRemove,
    ConfigNotSaved, // "%s" the reason
};

// The text in the given language (true: Hungarian).
const char* Say(Text text, bool hungarian);

// `pattern` with each "%s" replaced by the next of `values`, in order ("%%" is a percent sign).
std::string Fill(const char* pattern, std::initializer_list<std::string> values);

} // namespace qx::console
