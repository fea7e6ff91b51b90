// CQXComp: construction, the method table and the interface handler.
#include "CQXComp.h"

#include <cstring>
#include <new>

#include "ModuleGlobals.h"

namespace {

// The code address of a non-virtual member function. A pointer to member function is two
// words in this ABI, the code address and the object adjustment (0 for a class without bases).
template <typename Method> UINT_PTR CodeAddress(Method pfnMethod) {
    static_assert(sizeof(Method) == 2 * sizeof(UINT_PTR), "pointer to member function layout");
    UINT_PTR words[2];
    std::memcpy(words, &pfnMethod, sizeof words);
    return words[0];
}

} // namespace

CQXComp::CQXComp() {
    g_utils.Load(UTILS_REGISTRY_KEY);
}

CQXComp::~CQXComp() {
    g_utils.Unload();
}

CQXComp& CQXComp::operator=(const CQXComp& /*other*/) {
    return *this;
}

void CQXComp::SetIfHandler(IfHandler pfnHandler) {
    g_pfnIfHandler = pfnHandler;
}

extern "C" CQXComp* CreateQXComp() {
    return new (std::nothrow) CQXComp;
}

extern "C" void DeleteQXComp(CQXComp* pComp) {
    delete pComp;
}

extern "C" QXCOMPMETHOD* GetQXCompMethods(QXCOMPMETHOD* pTable) {
    if (!pTable)
        return nullptr;
    pTable[0] = QXCOMPMETHOD{CodeAddress(&CQXComp::SetIfHandler), 0, 0, 0};
    pTable[1] = QXCOMPMETHOD{CodeAddress(&CQXComp::Notification), 0, 0, 0};
    return pTable + 1;
}
