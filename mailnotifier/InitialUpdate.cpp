// CQXMailNotifierView: the initial update, the "MailNotifier" bindings and the address text.
#include "CQXMailNotifierView.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include <resource.h>

#include "CTextList.h"
#include "HostRequest.h"
#include "MailNotifierSection.h"
#include "StoreChangeCallback.h"

namespace {

// The console offers up to ten message-type names; entry 0 is never shown.
constexpr int kMsgTypeBuffers = 10;
constexpr DWORD kMsgTypeBufferSize = 1024;
// Typing into the address edit stops at this many characters.
constexpr int kAddressLimit = 254;

constexpr char kRightsItem[] = "#rights";
constexpr char kAddressSeparator[] = "; ";

// Both characters are skipped before an address, but only a semicolon ends one.
bool IsSeparator(char ch) {
    return ch == ' ' || ch == ';';
}

} // namespace

void CQXMailNotifierView::OnInitialUpdate() {
    // The base class runs the data exchange that attaches the control members to their windows, so
    // it has to come before any use of them below.
    CFormView::OnInitialUpdate();
    // The store's change callback posts the refresh message here, so that a change made
    // outside reaches the open page.
    m_hRefreshWnd = m_hWnd;

    const LABELITEM labels[] = {
        {TRUE, &m_chkEnabled, IDS_MAILNOTIFYING},
        {TRUE, &m_grpMsgTypes, IDS_MSGTYPES},
        {TRUE, &m_grpAddresses, IDS_NOTIFY_ADDRESSES},
        {TRUE, &m_lblAddress, IDS_EMAIL_ADDRESS},
        {TRUE, &m_chkDetailed, IDS_SEND_DETAILS},
        {TRUE, &m_btnBrowse, IDS_BROWSE},
        {TRUE, &m_btnRemove, IDS_REMOVE},
        {TRUE, &m_btnApply, IDS_APPLY},
    };
    const UINT rightsIds[] = {IDS_RIGHTS_READWRITE, IDS_RIGHTS_READONLY, IDS_RIGHTS_NONE};
    FillLabels(labels, static_cast<int>(std::size(labels)), &m_cmbRights, rightsIds,
               static_cast<int>(std::size(rightsIds)));

    m_editAddress.LimitText(kAddressLimit);
    InsertMessageTypes();
    CreateStateImages();
    // Enter applies until the address edit holds text.
    SetDefaultLook(m_btnApply, TRUE);
    RegisterBindings();
    // The first load comes last: it works through the bindings just registered and ticks the
    // message types, which must already be in the tree.
    CQXViewForm::InitialUpdate();
}

void CQXMailNotifierView::InsertMessageTypes() {
    CTextList names(kMsgTypeBuffers, kMsgTypeBufferSize);
    if (!names.IsValid()) {
        g_bMsgTypesUnavailable = 1;
        return;
    }
    // An answer of 0 means failure; the tree then stays without message types and the flag records
    // it.
    if (SendHostRequest(HOSTREQ_GET_MSGTYPE_NAMES, 0, reinterpret_cast<UINT_PTR>(names.List()),
                        m_dwComponentId) == 0) {
        g_bMsgTypesUnavailable = 1;
        return;
    }
    // Count() and Text() stay within the buffers offered, whatever count or terminators the
    // console left.
    for (int i = 1; i < names.Count(); ++i) {
        // The view carries no promise of a terminator, so a string copy supplies the
        // zero-terminated text that InsertItem takes.
        const std::string strName(names.Text(i));
        m_treeMsgTypes.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, strName.c_str(), 0,
                                  0, 0, 0, 0, TVI_ROOT, TVI_LAST);
    }
}

void CQXMailNotifierView::CreateStateImages() {
    m_imlStates.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    m_bmpStates.LoadBitmap(IDB_STATES);
    // White pixels of the bitmap become the transparent part of each image.
    m_imlStates.Add(&m_bmpStates, RGB(255, 255, 255));
    // The tree refers to the image list without owning it, which is why the list is a member and
    // not a local.
    m_treeMsgTypes.SetImageList(&m_imlStates, TVSIL_STATE);
}

void CQXMailNotifierView::RegisterBindings() {
    AddNotification(kMailNotifierSection, &StoreChangeCallback);

    // The two check-box values bind to the integers that DoDataExchange fills. The message types
    // bind to a mask instead, since their ticks live in the tree. Each entry also names a separate
    // member for the stored value.
    DWORDBINDING items[] = {
        {.pszName = "Enabled", .bSave = 1, .pdwStored = &m_dwOrigEnabled, .pnCheck = &m_bEnabled},
        {.pszName = "Message Type",
         .bSave = 1,
         .pdwStored = &m_dwOrigMsgTypes,
         .pdwValue = &m_dwMsgTypes},
        {.pszName = "Detailed",
         .bSave = 1,
         .pdwStored = &m_dwOrigDetailed,
         .pnCheck = &m_bDetailed},
    };
    // The addresses are shown in a tree, so this entry adds an exchange callback that converts
    // between the tree and m_strAddresses.
    STRINGBINDING texts[] = {
        {.pszName = "Address",
         .bSave = 1,
         .pstrStored = &m_strOrigAddresses,
         .pstrValue = &m_strAddresses,
         .pfnExchange = &CQXMailNotifierView::AddressesCallback},
    };
    SECTIONBINDING section{.strName = kMailNotifierSection,
                           .pItems = items,
                           .nItems = static_cast<UINT>(std::size(items)),
                           .pTexts = texts,
                           .nTexts = static_cast<UINT>(std::size(texts)),
                           .strRightsName = kRightsItem,
                           .pdwRights = &m_dwRights};
    AddSection(section);
}

// Loading only appends, so the tree must be emptied beforehand or its addresses appear twice;
// saving rebuilds the string from nothing.
void CQXMailNotifierView::ExchangeAddresses(BOOL bSave) {
    if (bSave) {
        m_strAddresses.Empty();
        for (HTREEITEM hItem = m_treeAddresses.GetChildItem(TVI_ROOT); hItem != nullptr;
             hItem = m_treeAddresses.GetNextSiblingItem(hItem)) {
            // The separator goes before each item but the first, so no trailing one is written.
            if (hItem != m_treeAddresses.GetChildItem(TVI_ROOT))
                m_strAddresses += kAddressSeparator;
            m_strAddresses += m_treeAddresses.GetItemText(hItem);
        }
        return;
    }
    const char* pszText = m_strAddresses;
    const int n = m_strAddresses.GetLength();
    int i = 0;
    // For " a b ; c" (n = 8) the first pass has i = 1, j = 5 and e = 3 and inserts "a b"; the
    // second has i = 7 and j = 8 and inserts "c". Then i is 9, past the end, and the loop stops.
    for (;;) {
        while (i < n && IsSeparator(pszText[i]))
            ++i;
        if (i >= n)
            break;
        // Searching for the semicolon alone keeps blanks inside an address; the last address may
        // have none after it and then runs to the end of the text.
        const char* pszEnd = static_cast<const char*>(memchr(pszText + i, ';', n - i));
        const int j = pszEnd ? static_cast<int>(pszEnd - pszText) : n;
        int e = j - 1;
        // This stops at i at the latest, because the character there is no separator, so nLength
        // is at least 1.
        while (pszText[e] == ' ')
            --e;
        const int nLength = e - i + 1;
        // The address goes through a zero-filled buffer of its own; without memory it is left
        // out.
        std::unique_ptr<char[]> pszAddress(new (std::nothrow) char[nLength + 1]());
        if (pszAddress) {
            memcpy(pszAddress.get(), pszText + i, static_cast<size_t>(nLength));
            m_treeAddresses.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE,
                                       pszAddress.get(), 0, 0, 0, 0, 0, TVI_ROOT, TVI_LAST);
        }
        i = j + 1;
    }
}

// Static because the binding takes a plain function pointer; the view is looked up on each call,
// and without a live one nothing is exchanged.
void CQXMailNotifierView::AddressesCallback(BOOL bSave) {
    if (CQXMailNotifierView* pView = LiveView())
        pView->ExchangeAddresses(bSave);
}
