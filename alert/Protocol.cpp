// Checking what a sender hands the daemon before it is stored.
#include "Protocol.h"

namespace qx::alert {

bool IsUtf8(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else
            return false;
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (cc & 0x3F);
        }
        // Over-long forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string CutDetails(std::string details) {
    if (details.size() <= kMaxDetails)
        return details;
    size_t cut = kMaxDetails;
    while (cut > 0 && (static_cast<unsigned char>(details[cut]) & 0xC0) == 0x80)
        --cut;
    const size_t dropped = details.size() - cut;
    details.resize(cut);
    details += "\n[" + std::to_string(dropped) + " more bytes of details were cut]";
    return details;
}

namespace {

bool TextField(const nlohmann::json& request, const char* name, std::string& out,
               std::string& error) {
    auto it = request.find(name);
    if (it == request.end() || it->is_null())
        return true;
    if (!it->is_string()) {
        error = std::string("\"") + name + "\" must be text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool HeaderSafe(const std::string& text, const char* what, size_t max, std::string& error) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) {
            error = std::string("the ") + what +
                    (c == '\r' || c == '\n' ? " may not hold CR or LF"
                                            : " may not hold control characters");
            return false;
        }
    if (text.size() > max) {
        error = std::string("the ") + what + " is longer than " + std::to_string(max) + " bytes";
        return false;
    }
    return true;
}

} // namespace

std::optional<Alert> AlertFromRequest(const nlohmann::json& request, const TypeNameLists& names,
                                      std::string& error) {
    Alert alert;
    auto type = request.find("type");
    if (type == request.end()) {
        error = "the alert needs a type";
        return std::nullopt;
    }
    std::optional<int> number;
    if (type->is_number_integer()) {
        long long n = type->get<long long>();
        if (n >= 1 && n <= 9)
            number = static_cast<int>(n);
    } else if (type->is_string())
        number =
            qx::types::FindMessageType(type->get<std::string>(), names.english, names.hungarian);
    if (!number) {
        error = "unknown message type " + type->dump() +
                ": give 1 to 9 or one of the names qxalert types lists";
        return std::nullopt;
    }
    alert.type = *number;
    if (!TextField(request, "subject", alert.subject, error) ||
        !TextField(request, "details", alert.details, error) ||
        !TextField(request, "source", alert.source, error))
        return std::nullopt;
    if (alert.subject.empty()) {
        error = "the alert needs a subject";
        return std::nullopt;
    }
    if (!HeaderSafe(alert.subject, "subject", kMaxSubject, error) ||
        !HeaderSafe(alert.source, "source", kMaxSource, error))
        return std::nullopt;
    if (alert.source.empty())
        alert.source = "qxalert";
    // Details keep their lines; CRLF and lone CR become LF so the mail's own line ends hold.
    std::string details;
    details.reserve(alert.details.size());
    for (size_t i = 0; i < alert.details.size(); ++i) {
        char c = alert.details[i];
        if (c == '\r') {
            details += '\n';
            if (i + 1 < alert.details.size() && alert.details[i + 1] == '\n')
                ++i;
        } else
            details += c;
    }
    alert.details = CutDetails(std::move(details));
    return alert;
}

nlohmann::json ErrorReply(const std::string& error) {
    return {{"ok", false}, {"error", error}};
}

} // namespace qx::alert
