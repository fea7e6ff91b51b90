// The JSON of qxstore's export and import: any text is parsed or refused with a message, and
// what is parsed is written back to a text that parses to the same value.
#include "FuzzCheck.h"
#include "Json.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    qxjson::Value value;
    std::string error;
    if (!qxjson::Parse(text, value, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    std::string written = value.Write();
    qxjson::Value again;
    FUZZ_CHECK(qxjson::Parse(written, again, error));
    FUZZ_CHECK(again.Write() == written);
    return 0;
}
