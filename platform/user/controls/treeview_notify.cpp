// The notifications a tree view sends to its parent.
#include "treeview_notify.h"

#include "commctrl_notify.h"

#include <cstring>

namespace qx::controls {

namespace {

// Builds the tree view's notification structures on the stack and hands their headers to
// SendNotify. The selection notification looks both items up in the model through Describe, which
// leaves an item zeroed when the model has no such handle; the others are given the item by the
// caller. The parent's answer is returned as it comes, except for deletion, where it is dropped,
// and for callback text, which is read back out of the structure.
void Describe(TVITEMA& out, const TreeModel& model, HTREEITEM handle) {
    const TreeItem* item = model.Find(handle);
    if (item == nullptr) {
        return;
    }
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    out.hItem = handle;
    out.state = item->state;
    out.stateMask = 0xFFFFFFFF;
    out.lParam = item->param;
}

} // namespace

LRESULT NotifyTreeSelection(HWND hwnd, UINT code, const TreeModel& model, HTREEITEM oldItem,
                            HTREEITEM newItem, UINT action) {
    NMTREEVIEWA nm{};
    nm.action = action;
    Describe(nm.itemOld, model, oldItem);
    Describe(nm.itemNew, model, newItem);
    return SendNotify(hwnd, code, &nm.hdr);
}

void NotifyTreeDelete(HWND hwnd, HTREEITEM handle, const TreeItem& item) {
    NMTREEVIEWA nm{};
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = handle;
    nm.itemOld.lParam = item.param;
    SendNotify(hwnd, TVN_DELETEITEMA, &nm.hdr);
}

LRESULT NotifyTreeKeyDown(HWND hwnd, WORD vk) {
    NMTVKEYDOWN nm{};
    nm.wVKey = vk;
    return SendNotify(hwnd, TVN_KEYDOWN, &nm.hdr);
}

LRESULT NotifyTreeExpand(HWND hwnd, UINT code, HTREEITEM handle, const TreeItem& item,
                         UINT action) {
    NMTREEVIEWA nm{};
    nm.action = action;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    nm.itemNew.hItem = handle;
    nm.itemNew.state = item.state;
    nm.itemNew.lParam = item.param;
    return SendNotify(hwnd, code, &nm.hdr);
}

std::string TreeCallbackText(HWND hwnd, HTREEITEM handle, const TreeItem& item) {
    char buffer[1024] = {};
    NMTVDISPINFOA nm{};
    nm.item.mask = TVIF_TEXT;
    nm.item.hItem = handle;
    nm.item.state = item.state;
    nm.item.lParam = item.param;
    nm.item.pszText = buffer;
    nm.item.cchTextMax = sizeof buffer;
    SendNotify(hwnd, TVN_GETDISPINFOA, &nm.hdr);
    // The parent may point pszText at its own text instead of filling the buffer.
    const char* text = nm.item.pszText;
    // Null and the callback marker both mean that no text was supplied. The marker is a reserved
    // pointer value, so it must be caught before anything reads through it.
    if (text == nullptr || text == LPSTR_TEXTCALLBACKA) {
        return {};
    }
    if (text == buffer) {
        // A parent that fills all 1024 bytes may leave out the terminator. Only the local buffer
        // is written to, because the parent's own text may be read-only.
        buffer[sizeof buffer - 1] = '\0';
    }
    return std::string(text, strnlen(text, sizeof buffer - 1));
}

} // namespace qx::controls
