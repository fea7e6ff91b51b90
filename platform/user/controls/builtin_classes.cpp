// Registers the window classes of the basic controls with the window system.
#include "builtin_classes.h"

#include "button.h"
#include "combo_list.h"
#include "combobox.h"
#include "edit.h"
#include "header.h"
#include "listview.h"
#include "static_control.h"
#include "treeview.h"

#include <commctrl.h>
#include <windows.h>

namespace qx {

void RegisterBuiltinControlClasses() {
    struct ClassEntry {
        const char* name;
        WNDPROC proc;
        UINT style;
        LPCSTR cursor;
    };
    // Every control paints all of its window itself, so none has a class brush, and none
    // draws through its parent's DC, so none can paint outside its own window.
    static const ClassEntry kClasses[] = {
        {WC_BUTTONA, controls::ButtonWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
        {WC_STATICA, controls::StaticWndProc, CS_DBLCLKS, IDC_ARROW},
        {WC_EDITA, controls::EditWndProc, CS_DBLCLKS, IDC_IBEAM},
        {WC_COMBOBOXA, controls::ComboBoxWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
        {WC_COMBOLBOXA, controls::ComboListWndProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
        {WC_TREEVIEWA, controls::TreeViewWndProc, CS_DBLCLKS, IDC_ARROW},
        {WC_HEADERA, controls::HeaderWndProc, CS_DBLCLKS, IDC_ARROW},
        {WC_LISTVIEWA, controls::ListViewWndProc, CS_DBLCLKS, IDC_ARROW},
    };
    for (const ClassEntry& entry : kClasses) {
        WNDCLASSA existing{};
        if (GetClassInfoA(nullptr, entry.name, &existing)) {
            continue;
        }
        WNDCLASSA wc{};
        wc.style = entry.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = entry.proc;
        wc.hCursor = LoadCursorA(nullptr, entry.cursor);
        wc.lpszClassName = entry.name;
        RegisterClassA(&wc);
    }
}

} // namespace qx
