// The address book behind host request 59: a modal dialog listing names and addresses.
#pragma once

#include "ConsoleConfig.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace qx::console {

// Shows the book owned by `owner`; the one address chosen (by a double click, Enter or OK),
// "" when the user chose none (OK without a selection, Cancel, the close box, Escape), nullopt
// when the book cannot be shown.
std::optional<std::string> ChooseAddresses(HWND owner, const std::vector<AddressBookEntry>& book,
                                           bool hungarian);

} // namespace qx::console
