// The notifications a tree view sends to its parent.
#pragma once

#include "treeview_model.h"

#include <string>

namespace qx::controls {

// TVN_SELCHANGINGA / TVN_SELCHANGEDA with the old and new item (handle, state and item data;
// NULL where there is none) and the TVC_* action. TVN_SELCHANGINGA answers nonzero when the
// parent forbids the change.
LRESULT NotifyTreeSelection(HWND hwnd, UINT code, const TreeModel& model, HTREEITEM oldItem,
                            HTREEITEM newItem, UINT action);

// TVN_DELETEITEMA for an item about to be removed, its handle and item data in itemOld.
void NotifyTreeDelete(HWND hwnd, HTREEITEM handle, const TreeItem& item);

// TVN_KEYDOWN with the virtual key. The answer only matters for incremental search.
LRESULT NotifyTreeKeyDown(HWND hwnd, WORD vk);

// TVN_ITEMEXPANDINGA / TVN_ITEMEXPANDEDA with the TVE_* action in `action`. For
// TVN_ITEMEXPANDINGA, nonzero forbids the change.
LRESULT NotifyTreeExpand(HWND hwnd, UINT code, HTREEITEM handle, const TreeItem& item, UINT action);

// The text of a callback item, asked for with TVN_GETDISPINFOA into a bounded buffer.
std::string TreeCallbackText(HWND hwnd, HTREEITEM handle, const TreeItem& item);

} // namespace qx::controls
