/* The common controls: image lists, tree view, list view and header. */
#pragma once
#include <windows.h>
#include "qx/commctrl_common.h"
#include "qx/imagelist.h"
#include "qx/commctrl_tree.h"
#include "qx/commctrl_list.h"
#include "qx/commctrl_header.h"
