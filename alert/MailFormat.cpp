// Composing alert mails and test mails.
#include "MailFormat.h"

#include <ctime>

namespace qx::alert {

namespace {

// Builds complete mails as text, headers and body, in English or Hungarian. ComposeAlertMail and
// ComposeTestMail pick a word table, write the body with plain '\n' line ends and join Headers
// with the body passed through QuotedPrintable, which makes the line ends CRLF. The subject goes
// through EncodeHeaderText, so text outside ASCII can stand in a header. The functions share no
// changing state; the time shown and the ids come from the arguments.
struct Words {
    const char* mailHead; // "%d alerts of type %s on %s"
    const char* source;
    const char* user;
    const char* details;
    const char* more;      // "and %lld more."
    const char* moreShort; // subject suffix
    const char* testSubject;
    const char* testBody;
};

// The entries are positional and are used as printf patterns, so both tables must keep the order
// of the fields and the same conversions in the same order. The head line gets type name, machine
// and count; a changed order would make snprintf read a wrong argument.
const Words kEnglish = {"%s on %s: %lld alert(s).",
                        "Source",
                        "user",
                        "Details",
                        "and %lld more.",
                        " (+%lld more)",
                        "Test alert",
                        "This is a test alert from the alert daemon on %s.\nMail to this "
                        "address arrives as configured."};
const Words kHungarian = {"%s, %s: %lld értesítés.",
                          "Forrás",
                          "felhasználó",
                          "Részletek",
                          "és még %lld.",
                          " (+%lld további)",
                          "Próbaértesítés",
                          "Ez a(z) %s gép értesítő szolgáltatásának próbaüzenete.\nA levelek "
                          "erre a címre a beállítások szerint megérkeznek."};

std::string Format(const char* pattern, const std::string& a, const std::string& b, long long n) {
    char buf[1024];
    // A result longer than the buffer is cut at 1023 bytes and still ends with a null.
    std::snprintf(buf, sizeof buf, pattern, a.c_str(), b.c_str(), n);
    return buf;
}

// Gives the machine's local time with its offset for the mail's body, whereas MailDate writes UTC
// for the header.
std::string LocalTime(int64_t ms) {
    time_t t = static_cast<time_t>(ms / 1000);
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %z", &tm);
    return buf;
}

// Three bytes become four characters: "Man" gives "TWFu". A rest of one or two bytes is padded
// with '=', so "M" gives "TQ==" and "Ma" gives "TWE=".
std::string Base64(std::string_view in) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts keep bytes over 0x7F from being sign-extended and spilling ones into the
        // higher bits.
        unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                     static_cast<unsigned char>(in[i + 1]) << 8 |
                     static_cast<unsigned char>(in[i + 2]);
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += table[v >> 6 & 63];
        out += table[v & 63];
    }
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size())
            v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += table[v >> 18 & 63];
        out += table[v >> 12 & 63];
        out += i + 1 < in.size() ? table[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Header(const char* name, std::string_view value, bool encode) {
    std::string line = std::string(name) + ": ";
    // The length of the name and colon is passed on, as it takes up room on the line. After
    // "Subject: " with its 9 characters, 69 characters of ASCII stay plain and 70 are encoded.
    line += encode ? EncodeHeaderText(value, line.size()) : std::string(value);
    return line + "\r\n";
}

// Ends with the empty line that closes the headers, so the caller appends the body directly. That
// body must be quoted-printable, as the headers declare.
std::string Headers(const MailContext& ctx, const std::string& to, const std::string& subject,
                    int64_t nowMs, const std::string& messageId) {
    return Header("From", ctx.from, false) + Header("To", to, false) +
           Header("Subject", subject, true) + Header("Date", MailDate(nowMs), false) +
           Header("Message-ID", messageId, false) + "MIME-Version: 1.0\r\n" +
           "Content-Type: text/plain; charset=UTF-8\r\n" +
           "Content-Transfer-Encoding: quoted-printable\r\n" +
           "Auto-Submitted: auto-generated\r\n" + "\r\n";
}

void Indent(std::string& out, std::string_view text, const char* prefix) {
    size_t start = 0;
    // The end of the text counts as a start too: empty text gives one line holding just the
    // prefix, and text that ends in '\n' gets such a line at its end.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        out += prefix;
        out += text.substr(start,
                           end == std::string_view::npos ? std::string_view::npos : end - start);
        out += '\n';
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

} // namespace

// The same alert and mail numbers give the same id, so a retried mail keeps its Message-ID and a
// receiver can recognise a duplicate.
std::string MessageId(const MailContext& ctx, int64_t firstAlert, int64_t mail) {
    return "<alert." + std::to_string(firstAlert) + "." + std::to_string(mail) + "." + ctx.uid +
           "@" + ctx.machine + ">";
}

std::string MailDate(int64_t ms) {
    time_t t = static_cast<time_t>(ms / 1000);
    struct tm tm;
    gmtime_r(&t, &tm);
    // Mail dates need English names whatever the locale, so they come from tables and not from
    // strftime. Zero gives "Thu, 01 Jan 1970 00:00:00 +0000".
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday],
                  tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buf;
}

std::string EncodeHeaderText(std::string_view text, size_t used) {
    bool plain = used + text.size() <= 78;
    // Control characters rule out plain text as well, so a line break in the text is encoded and
    // does not start a new header line.
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E)
            plain = false;
    if (plain)
        return std::string(text);
    // Chunks of at most 45 bytes give words of at most 75 characters; a chunk ends before a
    // UTF-8 continuation byte so that every word decodes on its own.
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t n = std::min<size_t>(45, text.size() - i);
        // If the next chunk would begin with a continuation byte, this one shrinks from 45 to 44
        // bytes or fewer. Keeping n at 1 or more makes sure the loop moves on.
        while (n > 1 && i + n < text.size() &&
               (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            --n;
        // The break and blank fold the header. Mail readers drop white space between neighbouring
        // encoded words, so the text joins without a gap.
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(text.substr(i, n)) + "?=";
        i += n;
    }
    return out;
}

std::string QuotedPrintable(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t lineLen = 0;
    auto put = [&](const std::string& piece) {
        // 75 characters and the '=' of a soft break make 76, the longest line quoted-printable
        // allows. A piece such as "=C3" is placed whole and is never split.
        if (lineLen + piece.size() > 75) {
            out += "=\r\n";
            lineLen = 0;
        }
        out += piece;
        lineLen += piece.size();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\r\n";
            lineLen = 0;
            continue;
        }
        // A blank at a line end could be lost on the way, so "a=b " becomes "a=3Db=20".
        const bool atEnd = i + 1 == text.size() || text[i + 1] == '\n';
        // A blank before a line end, '=', a control and every byte over 0x7E are encoded; a
        // dot that begins a line is too, so no transport ever mistakes it for the mail's end.
        if (c == '=' || c < 0x20 || c > 0x7E || ((c == ' ' || c == '\t') && atEnd) ||
            (c == '.' && lineLen == 0))
            put(std::string{'=', hex[c >> 4], hex[c & 15]});
        else
            put(std::string(1, static_cast<char>(c)));
    }
    // Text without a final newline gets one, while empty text stays empty.
    if (!text.empty() && text.back() != '\n')
        out += "\r\n";
    return out;
}

std::string ComposeAlertMail(const MailContext& ctx, const MailRow& mail,
                             const std::vector<StoredAlert>& listed, int64_t nowMs) {
    const Words& w = ctx.hungarian ? kHungarian : kEnglish;
    // A type outside 1 to 9 takes the name at index 0, so a stray number does not index past the
    // names.
    const std::string& typeName = ctx.names[mail.type >= 1 && mail.type <= 9 ? mail.type : 0];
    std::string subject = "[" + typeName + "] " + ctx.machine + ": " +
                          (listed.empty() ? std::string() : listed.front().alert.subject);
    // The subject names just the first listed alert; a mail of 5 alerts adds " (+4 more)".
    if (mail.count > 1) {
        char buf[64];
        std::snprintf(buf, sizeof buf, w.moreShort, static_cast<long long>(mail.count - 1));
        subject += buf;
    }
    std::string body = Format(w.mailHead, typeName, ctx.machine, mail.count) + "\n\n";
    int n = 0;
    for (const StoredAlert& s : listed) {
        body += std::to_string(++n) + ". " + LocalTime(s.alert.createdMs) + "  " + s.alert.subject +
                "\n";
        body += std::string("   ") + w.source + ": " + s.alert.source;
        if (!s.alert.user.empty())
            body += std::string(", ") + w.user + " " + s.alert.user;
        body += "\n";
        if (s.detailed && !s.alert.details.empty()) {
            body += std::string("   ") + w.details + ":\n";
            Indent(body, s.alert.details, "     ");
        }
        body += "\n";
    }
    // listed may be capped by the caller: with 30 alerts and 20 listed the mail ends with "and 10
    // more." The test also keeps the unsigned subtraction below from wrapping.
    if (mail.count > static_cast<int64_t>(listed.size())) {
        char buf[128];
        std::snprintf(buf, sizeof buf, w.more, static_cast<long long>(mail.count - listed.size()));
        body += std::string(buf) + "\n";
    }
    return Headers(ctx, mail.address, subject, nowMs, MessageId(ctx, mail.firstAlert, mail.id)) +
           QuotedPrintable(body);
}

// A test mail has no mail or alert number, so stamp takes their place in the Message-ID and must
// differ between tests for the ids to differ.
std::string ComposeTestMail(const MailContext& ctx, const std::string& to, int64_t nowMs,
                            const std::string& stamp) {
    const Words& w = ctx.hungarian ? kHungarian : kEnglish;
    std::string subject = std::string("[") + w.testSubject + "] " + ctx.machine;
    char body[1024];
    std::snprintf(body, sizeof body, w.testBody, ctx.machine.c_str());
    std::string id = "<test." + stamp + "." + ctx.uid + "@" + ctx.machine + ">";
    return Headers(ctx, to, subject, nowMs, id) + QuotedPrintable(std::string(body) + "\n");
}

} // namespace qx::alert
