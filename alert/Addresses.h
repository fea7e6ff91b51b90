// The page's address list: its text split as the page reads it back, and which pieces are
// mailboxes a mail may go to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx::alert {

// Splits the "Address" text as the page does: runs of blanks (0x20) and semicolons separate
// addresses, an address ends at the next semicolon, blanks before it are dropped.
std::vector<std::string> SplitAddresses(std::string_view text);

// Whether text is a plain mailbox: local part of dot-separated atoms, '@', a domain of
// letter-digit-hyphen labels with at least one dot (or a bracketed address literal), at most 254
// bytes, ASCII only. Empty reason when valid; otherwise why it is not.
std::string MailboxProblem(std::string_view text);

} // namespace qx::alert
