// StoreChangeCallback: the store's change callback of the settings page's section.
#pragma once

#include <cstdint>

// Posts the live form's refresh message when a committed change (p3 with QXNF_ITEM, p4 with
// QXNF_VALUE) concerns a path whose last component is exactly "MailNotifier" (with case); a
// path without a backslash, or without a live form, posts nothing. Runs on a thread of the
// store's: it reads only the live-form pointer and posts. pszItem, dwP5 and pContext are not
// read. Answers 0.
int32_t StoreChangeCallback(const char* pszPath, const char* pszItem, uint32_t dwP3, uint32_t dwP4,
                            uint32_t dwP5, void* pContext);
