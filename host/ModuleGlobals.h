// The module-wide state of the component: console handler, store client, utility library, live
// form.
#pragma once

#include <atomic>

#include <QXCompM.h>

#include "CUtilsLibrary.h"
#include "IfHandler.h"

class CQXViewForm;

// The console's interface handler, set by CQXComp::SetIfHandler; null until then.
extern IfHandler g_pfnIfHandler;

// The one settings-store client of the module, alive while the library is loaded.
extern CQxCompMan g_compMan;

// The utility library, loaded by the component object's construction.
extern CUtilsLibrary g_utils;

// The form part of the live settings page, or null. Written only by the form (it points this
// at itself when configured and clears it first when destroyed); also read by the store's
// change callback on the store's thread, hence atomic.
extern std::atomic<CQXViewForm*> g_pLiveForm;
