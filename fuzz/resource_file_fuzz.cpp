// The compiled resource file reader: entries lie inside the file; dialogs among them are read
// by the template reader without reading past them.
#include "FuzzCheck.h"
#include "resource_file.h"

#include <windows.h>
#include <qx/dlgtemplate.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that a read past it is caught.
    auto copy = std::make_unique<uint8_t[]>(size);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    std::vector<qx::ResourceEntry> entries;
    if (!qx::ParseResourceFile(copy.get(), size, entries)) {
        FUZZ_CHECK(entries.empty());
        return 0;
    }
    for (const qx::ResourceEntry& e : entries) {
        FUZZ_CHECK(e.data >= copy.get() && e.data + e.size <= copy.get() + size);
        if (e.type.isOrdinal && e.type.ordinal == 5) {
            qx::DialogTemplate dlg;
            qx::ParseDialogTemplate(e.data, e.size, dlg);
        }
    }
    return 0;
}
