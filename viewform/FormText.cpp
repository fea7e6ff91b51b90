// Localized texts of the form, looked up through the utility library.
#include "FormText.h"

#include <afxwin.h>

#include "ModuleGlobals.h"

CString LoadFormString(UINT nId) {
    // Starting from zeros, a lookup that writes nothing gives the empty text. Longer strings are
    // cut to 1023 bytes.
    char szText[1024] = {};
    g_utils.GetString(nId, szText, sizeof szText);
    szText[sizeof szText - 1] = '\0';
    return CString(szText);
}

int ShowFormMessage(UINT nId, UINT nType) {
    return AfxMessageBox(LoadFormString(nId), nType);
}

int AskFormQuestion(UINT nCaptionId, UINT nTextId, UINT nType) {
    const CString strCaption = LoadFormString(nCaptionId);
    const CString strText = LoadFormString(nTextId);
    // With no owner, the box disables none of the form's windows.
    return MessageBoxA(nullptr, strText, strCaption, nType);
}
