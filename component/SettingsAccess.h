// CanReadSettings: whether the component's settings may be read, from their rights item.
#pragma once

#include <qx/windef.h>

// TRUE on a remote connection (the store is not asked); on the local machine TRUE when the
// "#rights" item of "Local:\MailNotifier" lacks bit 2 (the "Not readable" state). FALSE when
// the component cannot be locked or the item cannot be read.
BOOL CanReadSettings();
