// The class library's core: strings, run-time classes, module handles and the resource chain.
#pragma once

#include <windows.h>

#include <new>
#include <stdio.h>

#include "afxstr.h"
#include "afxobj.h"
#include "afxmod.h"
