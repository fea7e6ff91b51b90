// The built-in message-type names and the lookup of a type by number or name.
#include "MessageTypes.h"

#include <cctype>

namespace qx::types {

// Both lists are built once, on the first call, and live until the program ends, so the reference
// may be kept. They must hold the types in the same order, as the index is the type number: entry
// 6 is "Backup" in one and "Mentés" in the other.
const MessageTypeNames& DefaultMessageTypes(bool hungarian) {
    static const MessageTypeNames english = {
        "All message types", "Errors",       "Warnings", "Information",
        "Security audit",    "Virus alerts", "Backup",   "Service start and stop",
        "Disk space",        "Licences"};
    static const MessageTypeNames magyar = {"Minden üzenettípus",
                                            "Hibák",
                                            "Figyelmeztetések",
                                            "Tájékoztatás",
                                            "Biztonsági napló",
                                            "Vírusriasztások",
                                            "Mentés",
                                            "Szolgáltatások indítása és leállítása",
                                            "Lemezterület",
                                            "Licencek"};
    return hungarian ? magyar : english;
}

namespace {

// Lengths are compared in bytes, and the cast keeps bytes above 127 from reaching tolower as
// negative values, which is undefined. Accented UTF-8 letters must match exactly: "HIBáK" equals
// "Hibák", "HIBÁK" does not.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::optional<int> FindMessageType(std::string_view word, const MessageTypeNames& english,
                                   const MessageTypeNames& hungarian) {
    // Just one digit is taken as a number: "7" gives 7, while "0" and "12" go on to the names.
    if (word.size() == 1 && word[0] >= '1' && word[0] <= '9')
        return word[0] - '0';
    // Starts at 1, so the heading in entry 0 is not found as a type.
    for (int n = 1; n <= kTypeCount; ++n)
        if (SameWord(word, english[n]) || SameWord(word, hungarian[n]))
            return n;
    return std::nullopt;
}

} // namespace qx::types
