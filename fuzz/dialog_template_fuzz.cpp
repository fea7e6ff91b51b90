// The dialog template reader: plain and extended templates of any bytes are read or refused
// without reading past their end; every text read is UTF-8.
#include "FuzzCheck.h"
#include "unicode_text.h"

#include <windows.h>
#include <qx/dlgtemplate.h>

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto copy = std::make_unique<uint8_t[]>(size);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    qx::DialogTemplate dlg;
    if (!qx::ParseDialogTemplate(copy.get(), size, dlg))
        return 0;
    using qx::kernel::IsValidUtf8;
    FUZZ_CHECK(IsValidUtf8(dlg.title) && IsValidUtf8(dlg.className) && IsValidUtf8(dlg.menuName) &&
               IsValidUtf8(dlg.faceName));
    for (const qx::DialogItemTemplate& item : dlg.items)
        FUZZ_CHECK(IsValidUtf8(item.className) && IsValidUtf8(item.text) &&
                   item.creationData.size() <= size);
    return 0;
}
