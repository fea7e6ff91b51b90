// The address book behind host request 59: a modal dialog listing names and addresses.
#pragma once

#include "ConsoleConfig.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace qxconsole {

// Shows the book owned by `owner`; the addresses chosen, in list order, joined with "; ".
// nullopt when the user cancels.
std::optional<std::string> ChooseAddresses(HWND owner, const std::vector<AddressBookEntry>& book,
                                           bool hungarian);

} // namespace qxconsole
