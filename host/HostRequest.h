// Sending a request to the console through its interface handler.
#pragma once

#include "IfHandler.h"

// Sends request wCode with COMPID_CENTRAL_ALERT unless another identifier is given.
// Answers the handler's result, or 0 (failure) while the console has set no handler.
int SendHostRequest(WORD wCode, UINT_PTR p1, UINT_PTR p2, DWORD dwCompId = COMPID_CENTRAL_ALERT);
