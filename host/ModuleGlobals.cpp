// The module-wide state. Only the store client needs building at load time; its priority puts
// it before every other static object of the library (the extension registration of
// ModuleEntry.cpp among them), and unloading destroys it after them. The other globals are
// constant-initialised.
#include "ModuleGlobals.h"

IfHandler g_pfnIfHandler = nullptr;
CQxCompMan g_compMan __attribute__((init_priority(200)));
constinit CUtilsLibrary g_utils;
std::atomic<CQXViewForm*> g_pLiveForm{nullptr};
