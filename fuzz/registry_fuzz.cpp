// The registry file reader: any bytes are read or refused with a line; what is read is written
// back in its own form and reads back to the same registry.
#include "FuzzCheck.h"
#include "registry_format.h"

#include <cstdint>
#include <string>

using namespace qx::kernel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RegistryTree tree;
    RegFileForm form = kEditorForm;
    if (auto error = ParseRegistry(bytes, tree, &form)) {
        FUZZ_CHECK(!error->message.empty());
        return 0;
    }
    // Everything read is UTF-8, so it can always be written.
    std::string written;
    FUZZ_CHECK(!FormatRegistry(tree, form, &written));
    RegistryTree again;
    RegFileForm againForm = kUtf8Form;
    FUZZ_CHECK(!ParseRegistry(written, again, &againForm));
    FUZZ_CHECK(againForm == form);
    std::string rewritten;
    FUZZ_CHECK(!FormatRegistry(again, againForm, &rewritten));
    FUZZ_CHECK(rewritten == written);
    return 0;
}
