// CQXComp::Notification: the table of console events.
#include "CQXComp.h"

#include <resource.h>

#include <CQXMailNotifierView.h>

#include "ConsoleMenu.h"
#include "HostRequest.h"
#include "ModuleGlobals.h"
#include "SettingsAccess.h"

namespace {

// Every bit of the out word set: the -1 of "no access".
constexpr UINT_PTR kOutNoAccess = ~UINT_PTR{0};

void WriteOut(UINT_PTR* pOut, UINT_PTR value) {
    if (pOut)
        *pOut = value;
}

// Event 12: the display name into the buffer the console's record names; a record, buffer
// word or buffer that is missing leaves everything as it was.
void FillDisplayName(UINT_PTR* pOut) {
    auto* pRequest = reinterpret_cast<QXDISPLAYNAMEREQUEST*>(pOut);
    if (!pRequest || !pRequest->ppszBuffer || !*pRequest->ppszBuffer)
        return;
    g_utils.GetString(IDS_DISPLAY_NAME, *pRequest->ppszBuffer, pRequest->cbBuffer);
}

} // namespace

int CQXComp::Notification(WORD wCode, DWORD dwParam, UINT_PTR* pOut) {
    switch (wCode) {
    case QXEV_SET_LANGUAGE:
        g_utils.SetParameter(QXUTILS_PARAM_LANGUAGE, dwParam);
        return 1;
    case QXEV_REGISTER_MENU:
        RegisterConsoleMenu();
        return 1;
    case QXEV_EVENT3:
        SendHostRequest(HOSTREQ_EVENT3_FIRST, 0, 0);
        SendHostRequest(HOSTREQ_EVENT3_SECOND, 0, 0);
        SendHostRequest(HOSTREQ_EVENT3_THIRD, 0, 0);
        return 1;
    case QXEV_EVENT4:
        WriteOut(pOut, 1);
        return 1;
    case QXEV_CAN_READ:
        WriteOut(pOut, CanReadSettings() ? 0 : kOutNoAccess);
        return 1;
    case QXEV_GET_VIEW_CLASS:
        WriteOut(pOut, reinterpret_cast<UINT_PTR>(RUNTIME_CLASS(CQXMailNotifierView)));
        return 1;
    case QXEV_RELOAD:
        if (CQXViewForm* pForm = g_pLiveForm.load())
            pForm->LoadData();
        return 1;
    case QXEV_QUERY_MODIFIED: {
        CQXViewForm* pForm = g_pLiveForm.load();
        return pForm ? pForm->QueryModified() : 0;
    }
    case QXEV_QUERY_CLOSE: {
        CQXViewForm* pForm = g_pLiveForm.load();
        return pForm ? pForm->QueryClose() : 1;
    }
    case QXEV_GET_DISPLAY_NAME:
        FillDisplayName(pOut);
        return 1;
    case QXEV_TARGET_CHANGED:
        if (CQXViewForm* pForm = g_pLiveForm.load())
            pForm->OnTargetChange();
        return 1;
    default:
        return 0;
    }
}
