// The history window: a modeless dialog built from an in-memory template, listing the
// section's entries newest first (When, Who, Machine, Program, Item, Old, New) in a report
// list that sorts by a clicked column and keeps its widths, with "Revert to here" and Close.
#include "HistoryWindow.h"

#include "DialogParts.h"

#include <CQXReportList.h>
#include <QXHistory.h>

#include <commctrl.h>

#include <ctime>
#include <memory>
#include <vector>

namespace qx::console {

namespace {

// Lists the change history of one section in a single modeless window and writes the section back
// to a chosen entry. ShowHistoryWindow creates the window or points the open one at another path,
// DialogProc builds the controls and routes the buttons, and Fill reads the store and rebuilds the
// rows. Each row carries the index of its entry in HistoryState::entries, so rows and entries have
// to be renewed together. The state lives on the heap, is reached through DWLP_USER and is deleted
// in WM_DESTROY.
enum class HText {
    Menu,
    Caption,
    When,
    Who,
    Machine,
    Program,
    Item,
    Old,
    New,
    Revert,
    Close,
    Ask,
    Conflict,
    Failed,
    Nothing
};

// Texts with %s serve as format strings for Format, so both languages must keep the same number
// and order of places: Ask takes the section path first, then the time.
const char* Say(HText text, bool hu) {
    switch (text) {
    case HText::Menu:
        return hu ? "&Előzmények" : "&History";
    case HText::Caption:
        return hu ? "Előzmények: %s" : "History: %s";
    case HText::When:
        return hu ? "Mikor" : "When";
    case HText::Who:
        return hu ? "Ki" : "Who";
    case HText::Machine:
        return hu ? "Gép" : "Machine";
    case HText::Program:
        return hu ? "Program" : "Program";
    case HText::Item:
        return hu ? "Elem" : "Item";
    case HText::Old:
        return hu ? "Régi" : "Old";
    case HText::New:
        return hu ? "Új" : "New";
    case HText::Revert:
        return hu ? "&Visszaállítás eddig" : "&Revert to here";
    case HText::Close:
        return hu ? "Bezárás" : "Close";
    case HText::Ask:
        return hu ? "Visszaállítja a(z) %s minden elemét a %s állapotra?"
                  : "Write every item of %s back to its value of %s?";
    case HText::Conflict:
        return hu ? "A(z) \"%s\" elemet közben módosították; semmi sem változott."
                  : "The item \"%s\" was changed meanwhile; nothing was reverted.";
    case HText::Failed:
        return hu ? "A visszaállítás nem sikerült: %s" : "The revert failed: %s";
    case HText::Nothing:
        return hu ? "Nincs mit visszaállítani." : "There is nothing to revert.";
    }
    return "";
}

// The format is not checked, so pass only texts from Say with at most two %s places. A text with
// one place simply leaves b unused, and a result longer than 2047 bytes is cut.
std::string Format(const char* pszFormat, const std::string& a, const std::string& b = "") {
    char sz[2048];
    std::snprintf(sz, sizeof sz, pszFormat, a.c_str(), b.c_str());
    return sz;
}

// Gives local time, such as 2024-03-05 09:07:00. With the year first and zeros filled in, the
// order of the texts follows the order of the local times.
std::string WhenText(int64_t nTime) {
    const std::time_t t = static_cast<std::time_t>(nTime);
    std::tm tm{};
    localtime_r(&t, &tm);
    char sz[32];
    std::strftime(sz, sizeof sz, "%Y-%m-%d %H:%M:%S", &tm);
    return sz;
}

// The window's state; it deletes itself when its window is destroyed.
struct HistoryState {
    std::string strPath;
    bool bHungarian = false;
    CQxCompMan store;
    // Kept in the order Read delivers, the newest last. Fill walks it backwards for its rows, and
    // RevertToSelected takes back() as the latest revision listed.
    std::vector<QxHistoryEntry> entries;
    CQXReportList list;
};

// The one open window, or null. It is set once creation has succeeded and cleared in WM_DESTROY.
HWND g_hWindow = nullptr;

void AddColumns(HWND list, bool hu) {
    // This array, the widths and the texts in Fill share one column order. A new column has to go
    // into all three at the same place, and both loops that stop at 7 have to grow with it.
    const HText heads[] = {HText::When, HText::Who, HText::Machine, HText::Program,
                           HText::Item, HText::Old, HText::New};
    const int widths[] = {115, 55, 70, 75, 90, 95, 95};
    for (int i = 0; i < 7; ++i) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = const_cast<LPSTR>(Say(heads[i], hu));
        col.cx = widths[i];
        col.iSubItem = i;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&col));
    }
}

// A value as the list shows it: empty where the item did not exist.
std::string Shown(uint32_t dwType, const std::string& strValue) {
    // Type 0 marks a missing value, so an entry that created an item shows nothing under Old, and
    // one that deleted it shows nothing under New.
    return dwType == 0 ? std::string() : strValue;
}

// Reads the section's history again and lists it newest first; each row's item data is its
// entry's index.
void Fill(HistoryState& state) {
    HWND list = state.list.GetSafeHwnd();
    // The rows go before the entries, because their item data are indices into that vector.
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    state.entries.clear();
    CQxHistory(state.store).Read(state.strPath.c_str(), nullptr, 0, 0, state.entries);
    int row = 0;
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping and an
    // empty history adds no row. With three entries, rows 0, 1 and 2 show entries 2, 1 and 0.
    for (size_t i = state.entries.size(); i-- > 0; ++row) {
        const QxHistoryEntry& e = state.entries[i];
        const std::string texts[] = {WhenText(e.nTime),
                                     e.strUser,
                                     e.strMachine,
                                     e.strProgram,
                                     e.strItem,
                                     Shown(e.dwOldType, e.strOld),
                                     Shown(e.dwNewType, e.strNew)};
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = const_cast<LPSTR>(texts[0].c_str());
        item.lParam = static_cast<LPARAM>(i);
        // The row has to exist before its other columns can be set, so the first column is
        // inserted and columns 1 to 6 follow as subitem texts.
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        for (int col = 1; col < 7; ++col) {
            item.iSubItem = col;
            item.pszText = const_cast<LPSTR>(texts[col].c_str());
            SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item));
        }
    }
    // Refilling puts the rows back to newest first, so a sort that was in force is applied again;
    // a column below 0 means there is none.
    if (state.list.GetSortColumn() >= 0)
        state.list.SortRows(state.list.GetSortColumn(), state.list.IsSortAscending(), 0, -1);
}

// "Revert to here": asks, then writes the section back to the selected entry's revision,
// compared against what the window lists; a change made since the window read the history
// reverts nothing and is named.
void RevertToSelected(HWND dlg, HistoryState& state) {
    HWND list = state.list.GetSafeHwnd();
    const int row = static_cast<int>(
        SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row < 0 || state.entries.empty())
        return;
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // The row is only a position on the screen, which sorting changes. The item data still gives
    // the entry's index: unsorted with three entries, row 0 leads to entry 2.
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    const QxHistoryEntry& chosen = state.entries.at(static_cast<size_t>(item.lParam));
    const bool hu = state.bHungarian;
    char caption[512] = "";
    GetWindowTextA(dlg, caption, sizeof caption);
    const std::string question = Format(Say(HText::Ask, hu), state.strPath, WhenText(chosen.nTime));
    if (MessageBoxA(dlg, question.c_str(), caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::vector<QxRevertStep> steps;
    std::string conflict;
    const int32_t rc = CQxHistory(state.store)
                           .Revert(state.strPath.c_str(), chosen.nRevision,
                                   state.entries.back().nRevision, false, steps, conflict);
    // A conflict that names no item falls through to the general failure message. When steps were
    // written no box appears, and the refilled list is the only sign.
    if (rc == COMP_E_CONFLICT && !conflict.empty())
        MessageBoxA(dlg, Format(Say(HText::Conflict, hu), conflict).c_str(), caption,
                    MB_OK | MB_ICONEXCLAMATION);
    else if (rc != 0)
        MessageBoxA(dlg, Format(Say(HText::Failed, hu), CQxCompMan::LastErrorText()).c_str(),
                    caption, MB_OK | MB_ICONEXCLAMATION);
    else if (steps.empty())
        MessageBoxA(dlg, Say(HText::Nothing, hu), caption, MB_OK | MB_ICONINFORMATION);
    Fill(state);
}

void Show(HWND dlg, HistoryState& state) {
    SetWindowTextA(dlg, Format(Say(HText::Caption, state.bHungarian), state.strPath).c_str());
    Fill(state);
}

INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer, and again once WM_DESTROY has cleared it,
    // so other messages must test it before use.
    auto* state = reinterpret_cast<HistoryState*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<HistoryState*>(lParam);
        SetWindowLongPtrA(dlg, DWLP_USER, lParam);
        const bool hu = state->bHungarian;
        if (!state->list.CreateEx(
                WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                DialogUnits(dlg, 7, 7, 406, 162), CWnd::FromHandle(dlg), kHistoryListId))
            return FALSE;
        HWND list = state->list.GetSafeHwnd();
        // A control made by hand does not take over the dialog's font by itself, so it is passed
        // on here.
        SendMessageA(list, WM_SETFONT, SendMessageA(dlg, WM_GETFONT, 0, 0), FALSE);
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                     LVS_EX_FULLROWSELECT);
        state->list.SetWidthsKey("History", "Columns");
        AddColumns(list, hu);
        AddControl(dlg, 0, "Button", Say(HText::Revert, hu), WS_TABSTOP | BS_PUSHBUTTON,
                   DialogUnits(dlg, 7, 178, 80, 14), kHistoryRevertId);
        AddControl(dlg, 0, "Button", Say(HText::Close, hu), WS_TABSTOP | BS_DEFPUSHBUTTON,
                   DialogUnits(dlg, 356, 178, 57, 14), IDCANCEL);
        Show(dlg, *state);
        SetFocus(list);
        // FALSE tells the dialog manager that the focus has been set already; TRUE would let it
        // choose the control.
        return FALSE;
    }
    case WM_COMMAND:
        if (!state)
            return FALSE;
        if (LOWORD(wParam) == kHistoryRevertId) {
            RevertToSelected(dlg, *state);
            return TRUE;
        }
        // The Close button carries IDCANCEL, the id the dialog manager also sends for Esc and the
        // title bar's close box, so one branch serves them all. A modeless dialog ends with
        // DestroyWindow, not EndDialog.
        if (LOWORD(wParam) == IDCANCEL) {
            DestroyWindow(dlg);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // The list goes with its state, while its window is still there to give its widths.
        SetWindowLongPtrA(dlg, DWLP_USER, 0);
        if (g_hWindow == dlg)
            g_hWindow = nullptr;
        delete state;
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

const char* HistoryMenuText(bool hungarian) {
    return Say(HText::Menu, hungarian);
}

HWND ShowHistoryWindow(HWND owner, const std::string& sectionPath, bool hungarian) {
    // An open window is reused with the new path and read again. It keeps its language and owner,
    // as those arguments count only when a window is created.
    if (g_hWindow && IsWindow(g_hWindow)) {
        auto* state = reinterpret_cast<HistoryState*>(GetWindowLongPtrA(g_hWindow, DWLP_USER));
        if (state) {
            state->strPath = sectionPath;
            Show(g_hWindow, *state);
        }
        SetActiveWindow(g_hWindow);
        return g_hWindow;
    }
    auto state = std::make_unique<HistoryState>();
    state->strPath = sectionPath;
    state->bHungarian = hungarian;
    // Modeless: visible at once, without the modal frame.
    std::vector<WORD> tpl = EmptyDialogTemplate(
        420, 200, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT | DS_CENTER);
    // WM_INITDIALOG runs inside this call with the state pointer as its lParam, so the controls
    // and rows are in place when it returns.
    HWND dlg = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(tpl.data()),
                                          owner, DialogProc, reinterpret_cast<LPARAM>(state.get()));
    if (!dlg)
        return nullptr;
    state.release(); // the window owns it now
    g_hWindow = dlg;
    return dlg;
}

} // namespace qx::console
