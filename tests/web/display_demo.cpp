// A small window-system program on the web display: a frame holding the page's dialog 8073
// (check boxes, the message-type tree with bitmap 7000's state images, the address tree, an
// edit, the rights combo box, buttons), a report list, and message boxes on Apply and
// Remove. The browser tests and the benchmark drive it as they would the console.
//   qx_display_demo [--listen ADDR] [--port N] [--tls-cert FILE --tls-key FILE]
//                   [--screenshot FILE]
#include "web_display.h"

#include <resource.h>

#include <commctrl.h>
#include <qx/display.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Builds a frame with a dialog page and a report list, then either writes one picture of the
// screen and exits or serves the screen through the web display until the frame is destroyed. main
// creates the frame first because the page and the list are both created with it as parent, and
// FillPage and AddList then fill the controls by messages. The message loop offers input to the
// page before ordinary dispatch, and PageProc passes it on to ToggleStateImage, AddAddress or a
// message box. g_frame and g_page are set in main before the loop runs, and FrameProc ends that
// loop by posting the quit message.
constexpr int kListId = 5000;
HWND g_frame = nullptr;
HWND g_page = nullptr;

// Appends a root-level item and answers its handle. With stateImage 0 the TVIF_STATE bit is left
// out, so the tree ignores the state fields and the item gets no state image.
HTREEITEM AddTreeItem(HWND tree, const char* text, int stateImage) {
    TVINSERTSTRUCTA is{};
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | (stateImage ? TVIF_STATE : 0);
    is.item.pszText = const_cast<char*>(text);
    is.item.stateMask = TVIS_STATEIMAGEMASK;
    // The state image index is one-based and sits in bits 12 to 15: index 1 becomes 0x1000, index
    // 2 becomes 0x2000.
    is.item.state = INDEXTOSTATEIMAGEMASK(stateImage);
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
}

void FillPage(HWND page) {
    HINSTANCE self = GetModuleHandleA(nullptr);
    SetDlgItemTextA(page, IDC_ENABLED, "&Mail notifying");
    SetDlgItemTextA(page, IDC_GRP_MSGTYPES, "Message types");
    SetDlgItemTextA(page, IDC_DETAILED, "&Detailed message");
    SetDlgItemTextA(page, IDC_GRP_ADDRESSES, "Notify addresses");
    SetDlgItemTextA(page, IDC_LBL_ADDRESS, "E-mail address:");
    SetDlgItemTextA(page, IDC_BROWSE, "&Browse...");
    SetDlgItemTextA(page, IDC_ADD, "A&dd");
    SetDlgItemTextA(page, IDC_REMOVE, "&Remove");
    SetDlgItemTextA(page, IDC_APPLY, "&Apply");

    HWND types = GetDlgItem(page, IDC_TREE_MSGTYPES);
    HBITMAP states = LoadBitmapA(self, MAKEINTRESOURCEA(IDB_STATES));
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
    ImageList_AddMasked(images, states, RGB(255, 255, 255));
    // ImageList_AddMasked copied the pixels, with white turned transparent, so the bitmap can go
    // at once.
    DeleteObject(states);
    SendMessageA(types, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(images));
    for (const char* t : {"Error", "Warning", "Information", "Audit success", "Audit failure",
                          "Startup", "Shutdown", "Security", "Application"})
        AddTreeItem(types, t, 1);

    AddTreeItem(GetDlgItem(page, IDC_TREE_ADDRESSES), "admin@example.org", 0);

    HWND rights = GetDlgItem(page, IDC_RIGHTS);
    for (const char* r : {"Readable and editable", "Readable only", "Not readable"})
        SendMessageA(rights, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r));
    // Adding strings selects none of them; without this the combo box would start with no choice
    // shown.
    SendMessageA(rights, CB_SETCURSEL, 0, 0);
    ShowWindow(rights, SW_SHOW);
}

// A click on a state image toggles it between unchecked (1) and checked (2).
void ToggleStateImage(HWND tree) {
    TVHITTESTINFO hit{};
    // NM_CLICK brings only an NMHDR, which has no position, so the point comes from the cursor and
    // is converted to the tree's client coordinates for the hit test.
    GetCursorPos(&hit.pt);
    ScreenToClient(tree, &hit.pt);
    SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // A click on empty space has no item, and one on the label lacks the state-icon flag; both
    // leave the state alone.
    if (!hit.hItem || !(hit.flags & TVHT_ONITEMSTATEICON))
        return;
    TVITEMA item{};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = hit.hItem;
    // In the set below, this mask confines the change to the state image bits, so selection and
    // the other state bits survive.
    item.stateMask = TVIS_STATEIMAGEMASK;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // 0x2000 >> 12 is 2, so a checked item goes back to 1; an item showing another index becomes
    // 2.
    item.state = INDEXTOSTATEIMAGEMASK(((item.state >> 12) == 2) ? 1 : 2);
    SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// Adds the edit's text to the address tree and then empties the edit for the next one. Empty text
// adds nothing, and text beyond 255 characters is cut to fit the buffer with its terminator.
void AddAddress(HWND page) {
    char text[256];
    GetDlgItemTextA(page, IDC_EDIT_ADDRESS, text, sizeof text);
    if (!*text)
        return;
    AddTreeItem(GetDlgItem(page, IDC_TREE_ADDRESSES), text, 0);
    SetDlgItemTextA(page, IDC_EDIT_ADDRESS, "");
}

INT_PTR CALLBACK PageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (hdr->idFrom == IDC_TREE_MSGTYPES && hdr->code == NM_CLICK)
            ToggleStateImage(hdr->hwndFrom);
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wp)) {
    // Enter reaches the dialog as the identifier of its default button, or as IDOK when it has
    // none, so these share the Add button's path.
    case IDOK:
    case IDC_DEFAULTBUTTON: // Enter
    case IDC_ADD:
        AddAddress(page);
        return TRUE;
    case IDC_APPLY:
        // The box is modal to the frame and runs its own message loop; PageProc returns only after
        // it is closed.
        MessageBoxA(g_frame, "The settings were saved.", "Display test",
                    MB_OK | MB_ICONINFORMATION);
        return TRUE;
    case IDC_REMOVE:
        MessageBoxA(g_frame, "Remove the selected address?", "Display test",
                    MB_YESNO | MB_ICONQUESTION);
        return TRUE;
    default:
        return FALSE;
    }
}

void AddList(HWND frame) {
    HWND list =
        CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, 500,
                        10, 300, 120, frame, reinterpret_cast<HMENU>(kListId), nullptr, nullptr);
    const char* columns[2] = {"Name", "Address"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>(columns[c]);
        // Two columns of 140 take 280 of the list's 300 pixels, so both fit without scrolling.
        column.cx = 140;
        SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
    const char* rows[2][2] = {{"Administrator", "admin@example.org"},
                              {"Operations", "ops@example.org"}};
    for (int r = 0; r < 2; ++r) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = const_cast<char*>(rows[r][0]);
        // The row must exist before its second column can be set: this inserts it with the text of
        // column 0, and LVM_SETITEMTEXTA then addresses it by row number and iSubItem.
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 1;
        item.pszText = const_cast<char*>(rows[r][1]);
        SendMessageA(list, LVM_SETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
    }
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

} // namespace

// Exits with 2 on a bad command line, with 1 when the windows, the picture or the display fail,
// and otherwise with 0.
int main(int argc, char** argv) {
    qx::web::WebDisplayOptions options;
    const char* screenshot = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option counts only with a value after it, so a trailing "--port" falls through to the
        // usage text.
        if (!strcmp(argv[i], "--listen") && i + 1 < argc) {
            options.listen = argv[++i];
        } else if (!strcmp(argv[i], "--port") && i + 1 < argc) {
            options.port = static_cast<uint16_t>(atoi(argv[++i]));
        } else if (!strcmp(argv[i], "--tls-cert") && i + 1 < argc) {
            options.tlsCert = argv[++i];
        } else if (!strcmp(argv[i], "--tls-key") && i + 1 < argc) {
            options.tlsKey = argv[++i];
        } else if (!strcmp(argv[i], "--screenshot") && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            fprintf(stderr,
                    "usage: %s [--listen ADDR] [--port N] [--tls-cert FILE --tls-key FILE] "
                    "[--screenshot FILE]\n",
                    argv[0]);
            return 2;
        }
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    // A class brush may be a system colour index plus one; the offset keeps index 0 from looking
    // like no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "QxDisplayDemoFrame";
    RegisterClassA(&wc);
    const QXSURFACE* screen = qxGetScreenSurface();
    g_frame =
        CreateWindowExA(0, wc.lpszClassName, "Display test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                        screen->width, screen->height, nullptr, nullptr, nullptr, nullptr);
    g_page = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAILNOTIFIER),
                                g_frame, PageProc, 0);
    if (!g_frame || !g_page) {
        fprintf(stderr, "qx_display_demo: cannot create the windows\n");
        return 1;
    }
    FillPage(g_page);
    ShowWindow(g_page, SW_SHOW);
    AddList(g_frame);
    SetFocus(GetDlgItem(g_page, IDC_ENABLED));
    if (screenshot) {
        // Lets pending paint messages run first, so the picture shows the controls drawn.
        qxPumpMessages();
        return qxRenderScreenPng(nullptr, screenshot) ? 0 : 1;
    }

    // Set once the frame exists and before Start receives the options.
    options.closeOnInterrupt = g_frame;
    std::string error;
    auto display = qx::web::WebDisplay::Start(options, error);
    if (!display) {
        fprintf(stderr, "qx_display_demo: %s\n", error.c_str());
        return 1;
    }
    printf("qx_display_demo: ready at %s\n", display->Url().c_str());
    // Output to a pipe is buffered in full, so without the flush a parent waiting for this line
    // would not see it while the loop runs.
    fflush(stdout);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Takes the dialog's keys such as Tab, Enter and mnemonics; a message it has handled must
        // not be dispatched a second time.
        if (IsDialogMessageA(g_page, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
