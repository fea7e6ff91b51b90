// Localized texts of the form, looked up through the utility library, and the messages and
// questions built from them.
#pragma once

#include <afxstr.h>

// What the password box shows while the user has typed no new password.
constexpr const char kPasswordMask[] = "********";

// String nId through the utility library; the empty text when it cannot be supplied.
CString LoadFormString(UINT nId);
// String nId in the class library's message box; answers the button chosen.
int ShowFormMessage(UINT nId, UINT nType);
// A question without owner window: text nTextId under caption nCaptionId.
int AskFormQuestion(UINT nCaptionId, UINT nTextId, UINT nType);
