// The JSON of qxstore's export and import: any bytes taken as a store text come back as the same
// bytes; any text is parsed or refused with a message, and what is parsed is written back to a
// text that parses to the same value.
#include "FuzzCheck.h"
#include "JsonBytes.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace json = qx::store::json;
    const std::string text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(json::Bytes(json::Text(text)) == text);
    json::Json value;
    std::string error;
    if (!json::Parse(text, value, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const std::string written = json::Write(value);
    json::Json again;
    FUZZ_CHECK(json::Parse(written, again, error));
    FUZZ_CHECK(again == value);
    FUZZ_CHECK(json::Write(again) == written);
    return 0;
}
