// The text of a mail: headers (RFC 5322, non-ASCII words encoded as RFC 2047 asks) and a
// quoted-printable UTF-8 body in the daemon's language. Lines end with CRLF.
#pragma once

#include "MessageTypes.h"
#include "Outbox.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::alert {

struct MailContext {
    std::string from;
    std::string machine;
    bool hungarian = false;
    qx::types::MessageTypeNames names; // in the daemon's language
    std::string uid;                   // the outbox's
};

// "<alert.FIRST.MAIL.UID@MACHINE>": the same for every attempt of one mail.
std::string MessageId(const MailContext& ctx, int64_t firstAlert, int64_t mail);
// "Mon, 04 Jan 2027 07:03:22 +0000"
std::string MailDate(int64_t ms);
// The text as it may stand in a header: itself when it is short printable ASCII, else
// encoded words of at most 75 characters on folded lines, never splitting a character.
std::string EncodeHeaderText(std::string_view text, size_t used);
// The body's LF lines as quoted-printable with CRLF line ends.
std::string QuotedPrintable(std::string_view text);

// A mail listing `listed` (the first alerts of the mail), and counting the others of its
// `count` as "and N more".
std::string ComposeAlertMail(const MailContext& ctx, const MailRow& mail,
                             const std::vector<StoredAlert>& listed, int64_t nowMs);
// The test mail to `to`; `stamp` tells test mails apart.
std::string ComposeTestMail(const MailContext& ctx, const std::string& to, int64_t nowMs,
                            const std::string& stamp);

} // namespace qx::alert
