/* The platform's API: types, system services, GDI and windows, with the platform's names. */
#pragma once
#include "qx/windef.h"
#include "qx/winerror.h"
#include "qx/winbase.h"
#include "qx/winreg.h"
#include "qx/winres.h"
#include "qx/wingdi.h"
#include "qx/winuser.h"
#include "qx/winmenu.h"
#include "qx/winctrl.h"
#include "qx/winnetwk.h"
