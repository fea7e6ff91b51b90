// CQXComp: the component object the console creates, and the library's plain exports.
#pragma once

#include <qx/windef.h>

#include "ConsoleEvents.h"

// The component object. It holds no data: all component state is module-wide, so the library
// serves one component object at a time. Its members are exported under their compiler names.
class QX_EXPORT CQXComp {
public:
    // Loads the utility library (CUtilsLibrary::Load with UTILS_REGISTRY_KEY); a failure is
    // not reported, the component then works without localized texts.
    CQXComp();
    // Unloads the utility library.
    ~CQXComp();
    // Nothing to copy; answers *this.
    CQXComp& operator=(const CQXComp& other);

    // Handles console event wCode (the QXEV_ codes) with its parameter and out word.
    // Answers 1 for a handled event and 0 for any other code, which writes nothing.
    int Notification(WORD wCode, DWORD dwParam, UINT_PTR* pOut);

    // Keeps the console's interface handler for every later request, replacing an earlier one.
    void SetIfHandler(IfHandler pfnHandler);
};

// Allocates and constructs a component object; null when memory is exhausted.
extern "C" QX_EXPORT CQXComp* CreateQXComp();

// Destroys and frees a component object; null is ignored.
extern "C" QX_EXPORT void DeleteQXComp(CQXComp* pComp);

// Fills the console's two-entry table: entry 0 CQXComp::SetIfHandler, entry 1
// CQXComp::Notification, each with zero adjustments. Answers the address of entry 1, or
// null for a null table, which is then not written.
extern "C" QX_EXPORT QXCOMPMETHOD* GetQXCompMethods(QXCOMPMETHOD* pTable);
