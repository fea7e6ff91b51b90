// Splitting and checking of the page's addresses.
#include "Addresses.h"

#include <cctype>

namespace qx::alert {

// Cuts address text into pieces and tells why a piece is not a mailbox; the splitter does not call
// the checker, so its pieces come back unchecked. MailboxProblem tests the whole text first, then
// the local part, then the domain, and the first test that fails gives the answer. Neither
// function keeps any state.
std::vector<std::string> SplitAddresses(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0, n = s.size();
    while (true) {
        while (i < n && (s[i] == ' ' || s[i] == ';'))
            ++i;
        if (i >= n)
            break;
        size_t j = s.find(';', i);
        if (j == std::string_view::npos)
            j = n;
        // s[i] is not a blank here, so the backward walk ends at i at the latest. In "a@x ; b@y",
        // j is 4, e goes from 3 to 2, and the piece is "a@x".
        size_t e = j - 1;
        while (s[e] == ' ')
            --e;
        out.emplace_back(s.substr(i, e - i + 1));
        i = j + 1;
    }
    return out;
}

namespace {

bool AtomChar(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) !=
                                  std::string_view::npos;
}

} // namespace

std::string MailboxProblem(std::string_view a) {
    if (a.size() > 254)
        return "longer than 254 characters";
    for (unsigned char c : a)
        if (c < 0x21 || c > 0x7E)
            return "holds a blank, a control or a non-ASCII character";
    // The last '@' divides the text; an earlier one lands in the local part, where AtomChar
    // refuses it.
    size_t at = a.rfind('@');
    if (at == std::string_view::npos)
        return "has no '@'";
    std::string_view local = a.substr(0, at), domain = a.substr(at + 1);
    if (local.empty() || local.size() > 64)
        return "the part before '@' is empty or longer than 64 characters";
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos)
        return "the part before '@' has a misplaced dot";
    for (unsigned char c : local)
        if (c != '.' && !AtomChar(c))
            return "the part before '@' holds a character a mailbox cannot";
    // The size test comes first because front() and back() need a view that is not empty.
    if (domain.size() >= 2 && domain.front() == '[' && domain.back() == ']') {
        for (unsigned char c : domain.substr(1, domain.size() - 2))
            if (!std::isxdigit(c) && c != '.' && c != ':')
                return "the address literal is not an IP address";
        return "";
    }
    if (domain.empty() || domain.find('.') == std::string_view::npos)
        return "the domain has no dot";
    size_t start = 0;
    // The <= lets the loop see an empty last label: "a.com." has size 6, start becomes 6 after the
    // second dot, and the empty label is refused.
    while (start <= domain.size()) {
        size_t dot = domain.find('.', start);
        std::string_view label = domain.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return "the domain has an empty, over-long or hyphen-edged part";
        for (unsigned char c : label)
            if (!std::isalnum(c) && c != '-')
                return "the domain holds a character a host name cannot";
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return "";
}

} // namespace qx::alert
