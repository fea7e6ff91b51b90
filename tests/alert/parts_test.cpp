// The daemon's parts on their own: the page's address text, the configuration file, the mail's
// headers and body, and what a send request may hold.
#include "Addresses.h"
#include "AlertConfig.h"
#include "Dispatcher.h"
#include "MailFormat.h"
#include "Protocol.h"

#include "AlertHarness.h"

#include <gtest/gtest.h>

using namespace qx::alert;

namespace {

// `SplitAddresses` cuts the text at semicolons, trims blanks from both ends of each piece and
// drops the pieces that are then empty. "  alpha ;;  beta  " gives two addresses, because nothing
// stands between the two semicolons.
TEST(Addresses, SplitAsThePageReadsThemBack) {
    struct Case {
        const char* text;
        std::vector<std::string> addresses;
    };
    const Case cases[] = {
        {"", {}},
        {" ;; ; ", {}},
        {"alpha; beta; gamma", {"alpha", "beta", "gamma"}},
        {"alpha;beta", {"alpha", "beta"}},
        {"  alpha ;;  beta  ", {"alpha", "beta"}},
        {"alpha beta; gamma", {"alpha beta", "gamma"}}, // a blank inside an address stays
        {"alpha;\tbeta", {"alpha", "\tbeta"}},          // a tab is not a blank
    };
    // The text is printed in quotes so that blanks at its ends show in a failure message.
    for (const Case& c : cases)
        EXPECT_EQ(SplitAddresses(c.text), c.addresses) << "\"" << c.text << "\"";
}

// `MailboxProblem` answers with the reason an address is refused, and an empty answer means it is
// valid. The wording of the reasons is left open here.
TEST(Addresses, OnlyPlainMailboxesAreValid) {
    // These cover the less usual forms that must stay accepted: a plus sign, an apostrophe, an
    // address literal in brackets and a hyphen inside a domain label.
    const char* valid[] = {"ops@example.com", "first.last+tag@mail.example.org",
                           "o'brien@example.ie", "x@[192.0.2.1]", "a-b@sub-domain.example.com"};
    // Each entry breaks the form in its own way, such as a domain without a dot, an empty label, a
    // label that begins with a hyphen, or a letter outside ASCII. The trailing "\r" matters
    // because an address ends up in mail headers, where a line break would begin a new line.
    const char* invalid[] = {"ops",
                             "ops@localhost",
                             "@example.com",
                             "ops@",
                             "a..b@ex.com",
                             ".a@ex.com",
                             "a b@ex.com",
                             "ops@-ex.com",
                             "ops@ex..com",
                             "ops@ex.com\r",
                             "Ops <ops@ex.com>",
                             "ops@ex_ample.com",
                             "ádám@example.com"};
    for (const char* a : valid)
        EXPECT_EQ(MailboxProblem(a), "") << a;
    for (const char* a : invalid)
        EXPECT_NE(MailboxProblem(a), "") << a;
    // 250 letters and the 7 characters of "@ex.com" make 257. Both the part before the @ and the
    // whole address are overlong, so either limit may refuse it.
    EXPECT_NE(MailboxProblem(std::string(250, 'a') + "@ex.com"), "");
}

// The path lies in a subfolder that this test does not create, so `LoadConfig` has to make the
// folder as well as the file.
TEST(Config, DefaultsWorkAndTheFileIsWrittenWithThem) {
    qx::test::alert::TempFolder dir;
    const std::string path = dir.file("sub/qxalertd.ini");
    std::string error;
    std::optional<AlertConfig> c = LoadConfig(path, true, error);
    // The check must stop the test here, since everything below reads through `c`.
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(qx::test::alert::ReadText(path), DefaultConfigText());
    // An empty server is no load error: the untouched default file has to load.
    EXPECT_TRUE(c->server.empty());
    EXPECT_EQ(c->tls, TlsMode::Required);
    EXPECT_EQ(c->groupWindow, Millis(30000));
    EXPECT_EQ(c->rateInterval, Millis(60000));
    // 24 hours come to 86,400,000 ms.
    EXPECT_EQ(c->maxAge, Millis(24LL * 3600 * 1000));
    EXPECT_EQ(c->diskThreshold, 90u);
    // The count is asserted first because `back()` on an empty vector is undefined.
    ASSERT_EQ(c->journalRules.size(), 6u);
    EXPECT_EQ(c->journalRules.back().type, 2);
}

// A refused file gives no configuration and an error of the form "name:line: reason", with the
// name taken from the second argument of `ParseConfig`.
TEST(Config, AMalformedFileIsReportedWithItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[Mail]\nServer = http://x\n", "f.ini:2: the server is smtp://"},
        {"[Mail]\nTLS = maybe\n", "f.ini:2: TLS must be required or off"},
        {"[Delivery]\nGroup window = soon\n",
         "f.ini:2: 'soon' is not a valid value of Group window"},
        {"[Delivery]\nMax age = 2y\n", "f.ini:2:"},
        {"[Nothing]\n", "f.ini:1: unknown section [Nothing]"},
        {"Server = x\n", "f.ini:1: 'Server' stands before any section"},
        {"[Mail]\n\nFrom = a@b.c\nFrom = d@e.f\n", "f.ini:4: 'From' is set twice"},
        {"[Journal rules]\nWeather = PRIORITY=3\n", "f.ini:2: 'Weather' is not one of the nine"},
        {"[Journal rules]\nErrors = priority<=loud\n", "f.ini:2: 'loud' is not a priority"},
        {"[Journal rules]\nErrors = MESSAGE\n", "f.ini:2: a condition is"},
        {"[Disk]\nThreshold = 101\n", "f.ini:2:"},
        {"[Daemon]\njust text\n", "f.ini:2: expected NAME = VALUE"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps an earlier message from satisfying a later check.
        std::string error;
        EXPECT_FALSE(ParseConfig(c.text, "f.ini", error)) << c.text;
        // `rfind` with position 0 can match only at the very start, so this tests that the error
        // begins with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// Durations take a unit or none, and a bare number means seconds. A text that is no duration gives
// an empty optional.
TEST(Config, DurationsAndRules) {
    EXPECT_EQ(ParseDuration("250ms"), Millis(250));
    EXPECT_EQ(ParseDuration("30"), Millis(30000));
    EXPECT_EQ(ParseDuration("1.5s"), Millis(1500));
    EXPECT_EQ(ParseDuration("10m"), Millis(600000));
    // Zero is a valid duration and differs from a failure: an empty optional would not compare
    // equal to `Millis(0)`.
    EXPECT_EQ(ParseDuration("0"), Millis(0));
    EXPECT_FALSE(ParseDuration("-1s"));
    EXPECT_FALSE(ParseDuration("1.2.3"));
    std::string error;
    // The rule names are message types, one given in English and one in Hungarian, and both must
    // resolve to type numbers in the same file.
    std::optional<AlertConfig> c =
        ParseConfig("[Journal rules]\nBackup = SYSLOG_IDENTIFIER=backup and priority<=warning\n"
                    "Hibák = MESSAGE~failed\n",
                    "f", error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(c->journalRules.size(), 2u);
    ASSERT_EQ(c->journalRules[0].conditions.size(), 2u);
    EXPECT_EQ(c->journalRules[0].type, 6);
    // The field name is brought to upper case, and the level name "warning" becomes its syslog
    // number 4, kept as text. "priority<=warning" is thus stored with "PRIORITY" and "4".
    EXPECT_EQ(c->journalRules[0].conditions[1].field, "PRIORITY");
    EXPECT_EQ(c->journalRules[0].conditions[1].value, "4");
    EXPECT_EQ(c->journalRules[1].type, 1);
    EXPECT_EQ(c->journalRules[1].conditions[0].op, JournalCondition::Op::Contains);
}

TEST(MailFormat, HeaderTextIsEncodedWordsThatNeverSplitALetter) {
    // Short ASCII text passes through unchanged; encoding is for text that needs it.
    EXPECT_EQ(EncodeHeaderText("plain words", 9), "plain words");
    const std::string hungarian = "Árvíztűrő tükörfúrógép: a lemez megtelt a szerveren, ő";
    const std::string encoded = EncodeHeaderText(hungarian, 9);
    EXPECT_EQ(encoded.find_first_of("\x80\xFF"), std::string::npos);
    size_t start = 0;
    // Each round takes one encoded word, up to the next fold of CR, LF and a blank. At the last
    // word `end` is `npos`, which makes `substr` take the rest, and the loop then breaks.
    while (start < encoded.size()) {
        size_t end = encoded.find("\r\n ", start);
        std::string word = encoded.substr(start, end == std::string::npos ? end : end - start);
        // 75 characters is the limit the mail standard sets for one encoded word.
        EXPECT_LE(word.size(), 75u);
        const std::string decoded = qx::test::alert::DecodeHeader(word);
        // Each word decodes on its own to whole UTF-8 letters.
        EXPECT_TRUE(IsUtf8(decoded)) << word;
        if (end == std::string::npos)
            break;
        start = end + 3;
    }
    // Unfolding removes the line breaks but keeps the blank after each. The original comes back
    // only if the decoder drops the blanks that stand between two encoded words.
    std::string unfolded = encoded;
    for (size_t at; (at = unfolded.find("\r\n")) != std::string::npos;)
        unfolded.erase(at, 2);
    EXPECT_EQ(qx::test::alert::DecodeHeader(unfolded), hungarian);
    // A long ASCII text is folded as encoded words too, so no header line passes 78.
    EXPECT_NE(EncodeHeaderText(std::string(200, 'x'), 9).find("\r\n "), std::string::npos);
}

// The body gathers the awkward input: a letter outside ASCII, an equals sign, blanks before a line
// end, a line that begins with a dot and one of 300 characters.
TEST(MailFormat, QuotedPrintableKeepsLinesShortAndDecodesBack) {
    const std::string body =
        "é=1 \n.starts with a dot\n" + std::string(300, 'y') + "\ntrailing blank \n";
    const std::string qp = QuotedPrintable(body);
    size_t start = 0;
    while (start < qp.size()) {
        size_t end = qp.find("\r\n", start);
        // The length is taken without the CR LF; 76 is the limit for a quoted-printable line.
        EXPECT_LE(end - start, 76u);
        // SMTP ends a message at a line holding a single dot, so a leading dot has to be encoded.
        EXPECT_NE(qp[start], '.') << "a line begins with a dot";
        start = end + 2;
    }
    // The decoder is given bare line feeds, which is also how `body` was written, so the carriage
    // returns go first.
    std::string lf;
    for (char ch : qp)
        if (ch != '\r')
            lf += ch;
    EXPECT_EQ(qx::test::alert::DecodeQuotedPrintable(lf), body);
}

// The mail stands for 12 alerts but only two rows are passed in, so the text has to account for
// the rest by number.
TEST(MailFormat, AMailListsWhatItHoldsAndCountsTheRest) {
    MailContext ctx;
    ctx.from = "alerts@example.com";
    ctx.machine = "HOST1";
    ctx.names = qx::types::DefaultMessageTypes(false);
    ctx.uid = "u1";
    MailRow mail;
    mail.id = 7;
    mail.address = "ops@example.com";
    mail.type = 8;
    mail.firstAlert = 40;
    mail.count = 12;
    std::vector<StoredAlert> listed(2);
    // The last value of a row decides whether its details are shown: "97% used" must appear, while
    // "secret details" must not.
    listed[0] = {40, {8, "/var is full", "97% used", "disk", "", 0}, true};
    listed[1] = {41, {8, "/home is full", "secret details", "disk", "", 0}, false};
    const std::string text = ComposeAlertMail(ctx, mail, listed, 0);
    qx::test::alert::ReceivedMail m = qx::test::alert::ParseMail(text);
    // The subject quotes the first alert and counts the others: 12 - 1 = 11.
    EXPECT_EQ(m.headers["Subject"], "[Disk space] HOST1: /var is full (+11 more)");
    // The id is put together from the first alert 40, the mail's id 7, the uid and the machine.
    EXPECT_EQ(m.headers["Message-ID"], "<alert.40.7.u1@HOST1>");
    // The time passed in is 0, which is the start of 1970, written in UTC.
    EXPECT_EQ(m.headers["Date"], "Thu, 01 Jan 1970 00:00:00 +0000");
    EXPECT_NE(m.body.find("97% used"), std::string::npos);
    EXPECT_EQ(m.body.find("secret details"), std::string::npos);
    // The body lists two alerts, so 12 - 2 = 10 remain.
    EXPECT_NE(m.body.find("and 10 more."), std::string::npos);

    // The same mail in Hungarian: type name and fixed phrases change, while the alert's own
    // subject stays as it was reported.
    ctx.hungarian = true;
    ctx.names = qx::types::DefaultMessageTypes(true);
    m = qx::test::alert::ParseMail(ComposeAlertMail(ctx, mail, listed, 0));
    EXPECT_EQ(m.headers["Subject"], "[Lemezterület] HOST1: /var is full (+11 további)");
    EXPECT_NE(m.body.find("és még 10."), std::string::npos);
}

// A request may give its type as a name, as a number or as a number in text. `names` is left as
// constructed, so the name used here must be known without any configured list.
TEST(Protocol, RequestsBecomeAlertsOrAreRefused) {
    TypeNameLists names;
    std::string error;
    std::optional<Alert> a = AlertFromRequest(
        {{"type", "vírusriasztások"}, {"subject", "found"}, {"details", "a\r\nb\rc"}}, names,
        error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->type, 5);
    // Both CR LF and a lone CR become a single line feed.
    EXPECT_EQ(a->details, "a\nb\nc");
    // A request that names no source gets this one.
    EXPECT_EQ(a->source, "qxalert");
    EXPECT_TRUE(AlertFromRequest({{"type", "9"}, {"subject", "s"}}, names, error));
    // Type numbers begin at 1, so 0 is refused.
    EXPECT_FALSE(AlertFromRequest({{"type", 0}, {"subject", "s"}}, names, error));
    EXPECT_FALSE(AlertFromRequest({{"type", 1}, {"subject", std::string(999, 's')}}, names, error));
    // Unlike the line breaks in the details above, a tab in the subject is refused rather than
    // converted.
    EXPECT_FALSE(AlertFromRequest({{"type", 1}, {"subject", "tab\tok?"}}, names, error));
    EXPECT_NE(error.find("control characters"), std::string::npos);
}

TEST(Protocol, Utf8IsCheckedStrictly) {
    // The text holds letters of two, three and four bytes.
    EXPECT_TRUE(IsUtf8("Árvíz €  𝄞"));
    // In order: a continuation byte alone, a lead byte without its continuation, two overlong
    // forms, a surrogate, a value above U+10FFFF and a byte that UTF-8 does not use.
    for (const char* bad :
         {"\x80", "\xC3", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
        EXPECT_FALSE(IsUtf8(bad)) << bad;
}

// The wait is the first one doubled for each further attempt and cut at the ceiling: attempt 4
// gives 100 * 8 = 800, and attempt 5 would give 1600 and becomes 1000.
TEST(Dispatcher, BackoffDoublesUpToItsCeiling) {
    const Millis first(100), max(1000);
    EXPECT_EQ(Dispatcher::Backoff(1, first, max), Millis(100));
    EXPECT_EQ(Dispatcher::Backoff(2, first, max), Millis(200));
    EXPECT_EQ(Dispatcher::Backoff(4, first, max), Millis(800));
    EXPECT_EQ(Dispatcher::Backoff(5, first, max), Millis(1000));
    // Doubling 499 times would overflow the count, so a high attempt number must still end at the
    // ceiling.
    EXPECT_EQ(Dispatcher::Backoff(500, first, max), Millis(1000));
}

} // namespace
