// The walk over the item names of one store component, shared by the list and tree sections.
#pragma once

#include <cstdint>

#include <QXCompM.h>

// Calls fnVisit(pszName) for each item name of pszPath while it answers 0, and closes the
// enumeration. Answers what ended the walk: COMP_E_NOMOREITEMS after the last name, the find's
// own failure, or fnVisit's non-zero answer.
template <typename FN> int32_t WalkItemNames(CQxCompMan& store, const char* pszPath, FN&& fnVisit) {
    QXFINDHANDLE hFind{};
    char szName[1024] = {};
    uint32_t cbName = sizeof szName;
    int32_t nStatus = store.FindFirstItem(pszPath, &hFind, szName, &cbName);
    while (nStatus == 0) {
        nStatus = fnVisit(static_cast<const char*>(szName));
        if (nStatus != 0)
            break;
        cbName = sizeof szName;
        nStatus = store.FindNextItem(&hFind, szName, &cbName);
    }
    store.FindCloseItem(&hFind);
    return nStatus;
}
