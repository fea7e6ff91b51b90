// The console's own texts in its two languages.
#pragma once

namespace qxconsole {

enum class Text {
    MenuFile,
    MenuExit,
    MenuView,
    MenuRefresh,
    MenuHelp,
    MenuAbout,
    ThisMachine, // "This machine (%s)"
    TitleApp,    // the console's name in its title
    StatusReady,
    StatusModified,
    CannotRead,  // event 5 refused: "%s" the target
    NoPage,      // event 6 gave no page
    AddressBook, // the dialog's caption
    ColumnName,
    ColumnAddress,
    Ok,
    Cancel,
    AboutText,
};

// The text in the given language (true: Hungarian).
const char* Say(Text text, bool hungarian);

} // namespace qxconsole
