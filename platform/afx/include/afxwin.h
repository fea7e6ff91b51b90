// The class library's window classes: windows, message maps, GDI objects, controls, views and
// frames, data exchange, the application object and extension modules.
#pragma once

#include "afx.h"

#include "afxgeom.h"
#include "afxmsg.h"
#include "afxgdi.h"
#include "afxwnd.h"
#include "afxctl.h"
#include "afxdd.h"
#include "afxview.h"
#include "afxapp.h"
#include "afxdll.h"
