// Store paths and item names: the input is a path, a line break and an item name. The quick
// key and the full parse agree, and folding is stable.
#include "FuzzCheck.h"
#include "QXCompM.h"
#include "StorePath.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\n');
    std::string path = input.substr(0, split);
    std::string item = split == std::string::npos ? std::string() : input.substr(split + 1);

    qx::store::MachineNames names;
    names.strHostKey = "host";
    names.strDomainKey = "domain";

    std::string key;
    bool local = false;
    int32_t quick = qx::store::PathKey(path.c_str(), names, key, local);
    qx::store::StorePath parsed;
    int32_t full = qx::store::ParsePath(path.c_str(), names, parsed);
    FUZZ_CHECK(quick == full);
    FUZZ_CHECK(full == 0 || full == COMP_E_BADPATH);
    if (full == 0) {
        FUZZ_CHECK(parsed.strKey == key && parsed.bLocal == local);
        FUZZ_CHECK(parsed.KeyAt(parsed.vecParts.size()) == parsed.strKey);
        for (const std::string& part : parsed.vecParts)
            FUZZ_CHECK(!part.empty() && part.find('\\') == std::string::npos);
    }

    std::string folded = qx::store::FoldName(input);
    FUZZ_CHECK(folded.size() == input.size());
    FUZZ_CHECK(qx::store::FoldName(folded) == folded);

    int32_t name = qx::store::CheckItemName(item.c_str());
    FUZZ_CHECK(name == 0 || name == COMP_E_BADNAME);
    return 0;
}
