// What the alert daemon reads from others: its configuration file, a request line from the
// socket and the page's address text. Each is parsed without fault, and what it accepts keeps
// its promises: an accepted alert's subject holds no control character and its details stay
// within the cap; an encoded header holds only printable ASCII.
#include "Addresses.h"
#include "AlertConfig.h"
#include "FuzzCheck.h"
#include "MailFormat.h"
#include "Protocol.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string error;
    std::optional<qx::alert::AlertConfig> config = qx::alert::ParseConfig(input, "fuzz.ini", error);
    FUZZ_CHECK(config.has_value() == error.empty());

    if (qx::alert::IsUtf8(input)) {
        nlohmann::json request = nlohmann::json::parse(input, nullptr, false);
        if (!request.is_discarded() && request.is_object()) {
            qx::alert::TypeNameLists names;
            std::optional<qx::alert::Alert> alert =
                qx::alert::AlertFromRequest(request, names, error);
            if (alert) {
                FUZZ_CHECK(alert->type >= 1 && alert->type <= 9);
                for (unsigned char c : alert->subject + alert->source)
                    FUZZ_CHECK(c >= 0x20 && c != 0x7F);
                FUZZ_CHECK(alert->details.size() <= qx::alert::kMaxDetails + 64);
                FUZZ_CHECK(qx::alert::IsUtf8(alert->details));
                FUZZ_CHECK(alert->details.find('\r') == std::string::npos);
            }
        }
        for (unsigned char c : qx::alert::EncodeHeaderText(input, 9))
            FUZZ_CHECK((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n');
    }

    for (const std::string& address : qx::alert::SplitAddresses(input)) {
        FUZZ_CHECK(!address.empty() && address.front() != ' ' && address.back() != ' ');
        FUZZ_CHECK(address.find(';') == std::string::npos);
        if (qx::alert::MailboxProblem(address).empty())
            FUZZ_CHECK(address.find('@') != std::string::npos);
    }
    return 0;
}
