// StoreChangeCallback: from a committed change of the "MailNotifier" section to a posted refresh.
#include "StoreChangeCallback.h"

#include <cstring>

#include <QXCompM.h>
#include <QXViewForm.h>

#include "MailNotifierSection.h"
#include "ModuleGlobals.h"

int32_t StoreChangeCallback(const char* pszPath, const char*, uint32_t dwP3, uint32_t dwP4,
                            uint32_t, void*) {
    const char* pszLast = pszPath ? strrchr(pszPath, '\\') : nullptr;
    if (pszLast == nullptr)
        return 0;
    if (!(dwP4 & QXNF_VALUE) || !(dwP3 & QXNF_ITEM))
        return 0;
    if (strcmp(pszLast + 1, kMailNotifierSection) != 0)
        return 0;
    // The form clears the pointer before it removes its registrations, and the store waits for
    // a running callback before a synchronous removal returns, so the form outlives this call.
    if (CQXViewForm* pForm = g_pLiveForm.load())
        pForm->PostRefresh();
    return 0;
}
