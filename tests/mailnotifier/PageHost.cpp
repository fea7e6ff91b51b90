// PageHost: opening the page as the console does, the message loop, input and message boxes.
#include "PageHost.h"

#include <qx/display.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace qx::test {

// Entry i of the console's list is element i - 1 here, because entry 0 is "(all)".
const char* const kMsgTypeNames[9] = {
    "System error", "Disk space",  "Service stopped", "Login failure", "Backup",
    "Virus found",  "Licence due", "Update ready",    "Information",
};

namespace {

PageHost* g_pHost = nullptr; // the live host, for the message-box timer

constexpr DWORD kContext = 7;
constexpr int kBoxTextId = -1; // the message box's text control

// Cuts the text to fit and always terminates it: "Backup" into 5 bytes gives "Back". cbBuffer must
// be at least 1, as one byte is kept for the terminator.
void CopyInto(LPSTR pszBuffer, DWORD cbBuffer, const char* pszText) {
    const size_t cbCopy = std::min<size_t>(strlen(pszText), cbBuffer - 1);
    memcpy(pszBuffer, pszText, cbCopy);
    pszBuffer[cbCopy] = '\0';
}

} // namespace

// The store path may come from m_console, so that member has to be declared before m_strStoreFile.
// The variable and the scripted answers are in place before Start, so the component finds them
// from its first request. A failed start is recorded as a test failure, the language event is
// skipped, and construction goes on.
PageHost::PageHost(WORD wLanguage, const char* pszStoreFile)
    : m_app("mailnotifier_tests"),
      m_strStoreFile(pszStoreFile ? pszStoreFile : m_console.StorePath().string()) {
    g_pHost = this;
    // The component's store client reads the variable when the library is loaded.
    setenv("QX_STORE", m_strStoreFile.c_str(), 1);
    m_pStore = std::make_unique<CQxCompMan>(m_strStoreFile.c_str());
    m_console.ScriptConnection(QXCONN_LOCAL);
    // nCount comes in as the room in the caller's list and goes out as the number written: 4 gives
    // "(all)" and three names, 20 gives 10 entries. The limit of 10 keeps i - 1 within the nine
    // names.
    m_console.Script(HOSTREQ_GET_MSGTYPE_NAMES, [](const HostCall& call) {
        auto* pList = reinterpret_cast<TEXTLIST*>(call.p2);
        int nWritten = 0;
        for (int i = 0; i < pList->nCount && i < 10; ++i, ++nWritten)
            CopyInto(pList->ppszTexts[i], pList->dwSize, i == 0 ? "(all)" : kMsgTypeNames[i - 1]);
        pList->nCount = nWritten;
        return 1;
    });
    m_console.Script(HOSTREQ_GET_CONTEXT, [](const HostCall& call) {
        *reinterpret_cast<DWORD*>(call.p1) = kContext;
        return 1;
    });
    m_console.Script(HOSTREQ_CHECK_CONTEXT, [](const HostCall&) { return 1; });
    // Zeroes the caller's context, so a released one no longer reads as kContext.
    m_console.Script(HOSTREQ_RELEASE_CONTEXT, [](const HostCall& call) {
        *reinterpret_cast<DWORD*>(call.p1) = 0;
        return 1;
    });
    m_console.Script(HOSTREQ_SET_MODIFIED, [](const HostCall&) { return 1; });
    if (!m_console.Start())
        ADD_FAILURE() << m_console.Error();
    else
        m_console.Event(QXEV_SET_LANGUAGE, wLanguage);
    // The timer belongs to no window, so whichever loop dispatches messages runs it, including the
    // modal loop of a message box while Pump is still waiting inside a dispatch.
    m_nBoxTimer = ::SetTimer(nullptr, 0, 20, &PageHost::OnBoxTimer);
}

// The page closes before the component is unloaded, because its view class comes from there.
// g_pHost is cleared last.
PageHost::~PageHost() {
    ::KillTimer(nullptr, m_nBoxTimer);
    Close();
    m_pStore.reset();
    m_console.Unload();
    g_pHost = nullptr;
}

// Numbers are stored as 4 bytes and the address with its terminator, so "ab" takes 3 bytes and an
// empty address 1. A failed write is reported and the remaining items are still written.
void PageHost::Seed(const StoredSettings& settings, const char* pszPath) {
    const std::pair<const char*, uint32_t> numbers[] = {
        {"Enabled", settings.dwEnabled},
        {"Message Type", settings.dwMsgTypes},
        {"Detailed", settings.dwDetailed},
        {"#rights", settings.dwRights},
    };
    for (const auto& [pszItem, dwValue] : numbers) {
        EXPECT_EQ(
            m_pStore->ChkUpdateItem(pszPath, pszItem, COMP_TYPE_NUMBER, &dwValue, 4, nullptr, 0), 0)
            << pszItem;
    }
    const std::string& strText = settings.strAddress;
    EXPECT_EQ(m_pStore->ChkUpdateItem(pszPath, "Address", COMP_TYPE_TEXT, strText.c_str(),
                                      static_cast<uint32_t>(strText.size() + 1), nullptr, 0),
              0);
}

std::optional<uint32_t> PageHost::Number(const char* pszItem, const char* pszPath) {
    uint32_t dwValue = 0, cbValue = 4;
    if (m_pStore->ReadItem(pszPath, pszItem, COMP_TYPE_NUMBER, &dwValue, &cbValue) != 0)
        return std::nullopt;
    return dwValue;
}

// The first read, without a buffer, asks for the size; the second fetches the bytes. The result is
// then cut at the first zero byte, so a stored "ab" of 3 bytes comes back with length 2.
std::optional<std::string> PageHost::Text(const char* pszItem) {
    uint32_t cbValue = 0;
    if (m_pStore->ReadItem(kSectionPath, pszItem, COMP_TYPE_TEXT, nullptr, &cbValue) != 0)
        return std::nullopt;
    std::string strValue(cbValue, '\0');
    if (m_pStore->ReadItem(kSectionPath, pszItem, COMP_TYPE_TEXT, strValue.data(), &cbValue) != 0)
        return std::nullopt;
    strValue.resize(strlen(strValue.c_str()));
    return strValue;
}

// The component hands its view class over as an integer, and the create context makes the frame
// build that view while it is being created.
bool PageHost::Open() {
    UINT_PTR uClass = 0;
    if (m_console.Event(QXEV_GET_VIEW_CLASS, 0, &uClass) != 1 || uClass == 0)
        return false;
    CCreateContext context;
    context.m_pNewViewClass = reinterpret_cast<CRuntimeClass*>(uClass);
    auto* pFrame = new CFrameWnd;
    if (!pFrame->Create(nullptr, "Central alert", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        CRect(0, 0, 620, 380), nullptr, nullptr, 0, &context)) {
        return false;
    }
    // Kept only once Create has succeeded, so after an earlier failure Close has nothing to
    // destroy.
    m_pFrame = pFrame;
    pFrame->InitialUpdateFrame(nullptr, TRUE);
    // The framework gives the view this pane id. If it is not found, Open answers false but the
    // frame stays until Close.
    m_hView = ::GetDlgItem(pFrame->m_hWnd, AFX_IDW_PANE_FIRST);
    Pump();
    return m_hView != nullptr;
}

// Does nothing without a frame, so the destructor can call it after a test already has. Both
// handles are reset because the frame object is gone after DestroyWindow; the pump then handles
// messages left behind.
void PageHost::Close() {
    if (m_pFrame == nullptr)
        return;
    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
    m_hView = nullptr;
    Pump();
    AfxDeleteTempMaps();
}

HWND PageHost::Frame() const {
    return m_pFrame ? m_pFrame->m_hWnd : nullptr;
}

// Returns once the queue is empty, without waiting for more. A message that pre-translation
// consumes is not dispatched a second time.
void PageHost::Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!m_app.PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    qxFlushDisplay();
}

// pred is tested after each pump and before the clock, so it runs at least once even with a zero
// timeout.
bool PageHost::PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Pump();
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PageHost::Click(int x, int y) {
    qxInjectMouse(QX_MOUSE_MOVE, x, y, 0);
    qxInjectMouse(QX_MOUSE_LEFTDOWN, x, y, 0);
    qxInjectMouse(QX_MOUSE_LEFTUP, x, y, 0);
    Pump();
}

// Clicks the middle in screen coordinates: edges at 100 and 180 give x = 140.
void PageHost::ClickControl(int nId) {
    RECT rc;
    ::GetWindowRect(Control(nId), &rc);
    Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

void PageHost::Key(UINT vk) {
    qxInjectKey(vk, TRUE);
    qxInjectKey(vk, FALSE);
    Pump();
}

void PageHost::Type(const char* pszUtf8) {
    qxInjectText(pszUtf8);
    Pump();
}

std::string PageHost::WindowText(HWND hWnd) const {
    char szText[1024] = {};
    ::GetWindowTextA(hWnd, szText, sizeof(szText));
    return szText;
}

// A box in the indeterminate state counts as not checked.
bool PageHost::Checked(int nId) const {
    return ::SendMessageA(Control(nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Follows siblings from the first root item; children are not visited.
std::vector<HTREEITEM> PageHost::TreeItems(int nTreeId) const {
    std::vector<HTREEITEM> items;
    HWND hTree = Control(nTreeId);
    for (auto hItem =
             reinterpret_cast<HTREEITEM>(::SendMessageA(hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
         hItem != nullptr; hItem = reinterpret_cast<HTREEITEM>(::SendMessageA(
                               hTree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(hItem))))
        items.push_back(hItem);
    return items;
}

std::vector<std::string> PageHost::TreeTexts(int nTreeId) const {
    std::vector<std::string> texts;
    for (HTREEITEM hItem : TreeItems(nTreeId))
        texts.push_back(ItemText(nTreeId, hItem));
    return texts;
}

std::string PageHost::ItemText(int nTreeId, HTREEITEM hItem) const {
    char szText[1024] = {};
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = szText;
    item.cchTextMax = sizeof(szText);
    ::SendMessageA(Control(nTreeId), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return szText;
}

// The state image index sits in bits 12 to 15: a state of 0x2000 gives 2.
int PageHost::StateImage(int nTreeId, HTREEITEM hItem) const {
    const auto state = static_cast<UINT>(::SendMessageA(
        Control(nTreeId), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), TVIS_STATEIMAGEMASK));
    return static_cast<int>(state >> 12);
}

namespace {

// TRUE asks for the label alone, not the whole row. The item must be visible, or the control fills
// in no rectangle.
RECT LabelRect(HWND hTree, HTREEITEM hItem) {
    RECT rc{};
    memcpy(&rc, &hItem, sizeof(hItem)); // the item goes in, the rectangle comes out
    ::SendMessageA(hTree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc));
    return rc;
}

POINT OnScreen(HWND hTree, int x, int y) {
    POINT pt{x, y};
    ::ClientToScreen(hTree, &pt);
    return pt;
}

} // namespace

// With a label starting at x = 40 the image covers 24 to 40, and the point lies at 32.
POINT PageHost::StateIconPoint(int nTreeId, HTREEITEM hItem) const {
    const RECT rc = LabelRect(Control(nTreeId), hItem);
    // The state image ends where the label begins; it is 16 pixels wide.
    return OnScreen(Control(nTreeId), rc.left - 8, (rc.top + rc.bottom) / 2);
}

POINT PageHost::LabelPoint(int nTreeId, HTREEITEM hItem) const {
    const RECT rc = LabelRect(Control(nTreeId), hItem);
    return OnScreen(Control(nTreeId), rc.left + 4, (rc.top + rc.bottom) / 2);
}

HTREEITEM PageHost::Selected(int nTreeId) const {
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageA(Control(nTreeId), TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// Meaningful for push buttons only, since other button styles can contain the same bit.
bool PageHost::HasDefaultLook(int nId) const {
    return (::GetWindowLongA(Control(nId), GWL_STYLE) & BS_DEFPUSHBUTTON) != 0;
}

// The callback gets no context of its own, hence g_pHost. A box is recognised as an active window
// other than the frame that has the text control.
void CALLBACK PageHost::OnBoxTimer(HWND, UINT, UINT_PTR, DWORD) {
    PageHost* pHost = g_pHost;
    HWND hBox = ::GetActiveWindow();
    if (pHost == nullptr || hBox == nullptr || hBox == pHost->Frame() ||
        ::GetDlgItem(hBox, kBoxTextId) == nullptr)
        return;
    // A box without the chosen button is neither recorded nor answered, so it stays open.
    HWND hButton = ::GetDlgItem(hBox, pHost->m_nAnswer);
    if (hButton == nullptr || !::IsWindowVisible(hButton))
        return;
    // One answer per box: a box still showing at the next tick is not counted again.
    if (::GetPropA(hBox, "qxtest.answered") != nullptr)
        return;
    ::SetPropA(hBox, "qxtest.answered", reinterpret_cast<HANDLE>(1));
    // Recorded before the click, while the box and its text still exist.
    pHost->m_boxes.push_back(
        {pHost->WindowText(hBox), pHost->WindowText(::GetDlgItem(hBox, kBoxTextId))});
    RECT rc;
    ::GetWindowRect(hButton, &rc);
    const int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
    // The click is only injected here; the loop that dispatched this timer goes on to deliver it.
    qxInjectMouse(QX_MOUSE_MOVE, x, y, 0);
    qxInjectMouse(QX_MOUSE_LEFTDOWN, x, y, 0);
    qxInjectMouse(QX_MOUSE_LEFTUP, x, y, 0);
}

} // namespace qx::test
