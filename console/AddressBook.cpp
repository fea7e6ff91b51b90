// The address-book dialog: a report list of name and address with OK and Cancel, built from
// an in-memory template.
#include "AddressBook.h"

#include "ConsoleTexts.h"
#include "DialogParts.h"

#include <CQXReportList.h>

#include <commctrl.h>

namespace qx::console {

namespace {

// Runs a modal dialog over the caller's list of entries and gives back one address.
// ChooseAddresses keeps a DialogData on its stack and hands its pointer to the dialog, where
// WM_INITDIALOG stores it in DWLP_USER, creates the controls and fills the list. Enter, Escape and
// a double click are turned into the same WM_COMMAND the buttons send, so the selection is read in
// one place, before the dialog ends. The end code then decides between an address, an empty string
// and nullopt.
constexpr int kListId = 1000;
// What the dialog ends with when it cannot build itself.
constexpr INT_PTR kCannotShow = -1;

// The report list takes every key (it wants Enter and Escape for itself); in the book they
// answer the dialog, as in a list box.
class AddressList final : public CQXReportList {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Posted, not sent: the dialog acts on the command only after this handler has returned.
        // Other keys, such as the arrows, go on to the base class.
        if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            ::PostMessageA(::GetParent(m_hWnd), WM_COMMAND, wParam == VK_RETURN ? IDOK : IDCANCEL,
                           0);
            return 0;
        }
        return CQXReportList::WindowProc(message, wParam, lParam);
    }
};

struct DialogData {
    // Borrowed from the caller; it stays valid because ChooseAddresses does not return before the
    // dialog has ended.
    const std::vector<AddressBookEntry>* book;
    bool hungarian;
    // Written only on OK, and left empty when no row is selected.
    std::string chosen;
    AddressList list; // sorts by a clicked column, keeps its widths in the profile
};

void FillList(HWND list, const DialogData& data) {
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT r;
    GetClientRect(list, &r);
    const char* heads[] = {Say(Text::ColumnName, data.hungarian),
                           Say(Text::ColumnAddress, data.hungarian)};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = const_cast<LPSTR>(heads[i]);
        // A client width of 500 gives 200 and 300 - 4 = 296 pixels, so both columns together stay
        // 4 pixels narrower than the list.
        col.cx = i == 0 ? (r.right - r.left) * 2 / 5 : (r.right - r.left) * 3 / 5 - 4;
        col.iSubItem = i;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&col));
    }
    int row = 0;
    for (const AddressBookEntry& e : *data.book) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<LPSTR>(e.name.c_str());
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // The insertion above made the row with its name; only then can the address be set as
        // subitem 1 of that same row.
        item.iSubItem = 1;
        item.pszText = const_cast<LPSTR>(e.address.c_str());
        SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        ++row;
    }
}

// The address of the selected row, or "" when none is.
std::string Selected(HWND list) {
    std::string out;
    // Starting at -1 searches from the first row. The answer is -1 when nothing is selected, and
    // the result then stays empty.
    int i = static_cast<int>(
        SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (i >= 0) {
        // Holds 1023 characters and the terminating zero; a longer address comes back cut.
        char address[1024] = "";
        LVITEMA item{};
        item.iSubItem = 1;
        item.pszText = address;
        item.cchTextMax = sizeof address;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
        out = address;
    }
    return out;
}

INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer, hence the check
    // of `data` on OK.
    auto* data = reinterpret_cast<DialogData*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        data = reinterpret_cast<DialogData*>(lParam);
        SetWindowLongPtrA(dlg, DWLP_USER, lParam);
        SetWindowTextA(dlg, Say(Text::AddressBook, data->hungarian));
        // The list ends at 7 + 246 = 253, in line with the Cancel button's 203 + 50, which leaves
        // a margin of 7 in the template's width of 260.
        RECT r = DialogUnits(dlg, 7, 7, 246, 112);
        if (!data->list.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT |
                                     LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                                 r, CWnd::FromHandle(dlg), kListId)) {
            // The caller gets kCannotShow as the dialog's result and turns it into nullopt.
            EndDialog(dlg, kCannotShow);
            return FALSE;
        }
        HWND list = data->list.GetSafeHwnd();
        // A control created by hand starts with the system font, so it is given the dialog's.
        SendMessageA(list, WM_SETFONT, SendMessageA(dlg, WM_GETFONT, 0, 0), FALSE);
        data->list.SetWidthsKey("Address book", "Columns");
        AddControl(dlg, 0, "Button", Say(Text::Ok, data->hungarian), WS_TABSTOP | BS_DEFPUSHBUTTON,
                   DialogUnits(dlg, 149, 126, 50, 14), IDOK);
        AddControl(dlg, 0, "Button", Say(Text::Cancel, data->hungarian), WS_TABSTOP | BS_PUSHBUTTON,
                   DialogUnits(dlg, 203, 126, 50, 14), IDCANCEL);
        FillList(list, *data);
        SetFocus(list);
        // FALSE keeps the focus just set on the list; TRUE would let the dialog manager move it to
        // its own choice.
        return FALSE;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->idFrom == kListId && hdr->code == NM_DBLCLK)
            PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && data) {
            // Read while the list still exists: the caller sees only `chosen` once the dialog is
            // gone.
            data->chosen = Selected(GetDlgItem(dlg, kListId));
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        // The close box ends here too, as the dialog manager turns it into IDCANCEL.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

std::optional<std::string> ChooseAddresses(HWND owner, const std::vector<AddressBookEntry>& book,
                                           bool hungarian) {
    std::vector<WORD> tpl = EmptyDialogTemplate(260, 150);
    DialogData data{&book, hungarian, {}, {}};
    INT_PTR rc = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(tpl.data()),
                                         owner, DialogProc, reinterpret_cast<LPARAM>(&data));
    if (rc == IDOK)
        return data.chosen;
    if (rc == IDCANCEL)
        return std::string();
    // Reached with kCannotShow and also when the system could not create the dialog at all.
    return std::nullopt;
}

} // namespace qx::console
