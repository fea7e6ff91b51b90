// The utility library's two exports.
#include <new>

#include <qx/winbase.h>

#include "CQXUtils.h"

// The module that calls this serves the strings: a component asks for its own string table.
extern "C" QX_EXPORT QXUtilsIf* GetQXUtilsIf(DWORD /*dwReserved*/) {
    HMODULE hCaller = qxModuleFromAddress(__builtin_return_address(0));
    return new (std::nothrow) CQXUtils(hCaller);
}

extern "C" QX_EXPORT void DeleteQXUtilsIf(QXUtilsIf* pIf) {
    delete static_cast<CQXUtils*>(pIf);
}
