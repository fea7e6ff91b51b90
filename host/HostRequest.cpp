// Sending a request to the console through its interface handler.
#include "HostRequest.h"

#include "ModuleGlobals.h"

int SendHostRequest(WORD wCode, UINT_PTR p1, UINT_PTR p2, DWORD dwCompId) {
    IfHandler pfnHandler = g_pfnIfHandler;
    return pfnHandler ? pfnHandler(dwCompId, wCode, p1, p2) : 0;
}
