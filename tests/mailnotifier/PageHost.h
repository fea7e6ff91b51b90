// PageHost: the settings page opened as the console opens it, in a frame of its own, with the
// real store, a message loop, and a hand that answers the page's message boxes.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <QXCompM.h>

#include <TestConsole.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qx::test {

// The section the page edits, as this machine's own root names it.
inline constexpr char kSectionPath[] = "Local:\\MailNotifier";

// What a test puts into the store before the page opens. A section without its rights item
// reads as not editable (and reports a read error), so the rights are always written.
struct StoredSettings {
    uint32_t dwEnabled = 1;
    uint32_t dwMsgTypes = 0;
    uint32_t dwDetailed = 0;
    std::string strAddress;
    uint32_t dwRights = 0; // "Readable/editable"
};

// A message box the page showed, and how the hand answered it.
struct SeenBox {
    std::string strCaption;
    std::string strText;
};

// The nine message-type names the console hands out after entry 0, which the page never shows.
extern const char* const kMsgTypeNames[9];

// One page at a time (the test console is one per process). The console answers request 61
// with the nine names, requests 63 and 64 as a local console, 69 to 71 with one context;
// everything else as the test scripts it through Console().
class PageHost {
public:
    // wLanguage goes to the component with console event 1 (1033 English, 1038 Hungarian).
    // pszStoreFile: the store another process's page uses, instead of a store of its own.
    explicit PageHost(WORD wLanguage = 1033, const char* pszStoreFile = nullptr);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    TestConsole& Console() { return m_console; }
    // A store party of the test's own, on the page's store file.
    CQxCompMan& Store() { return *m_pStore; }
    const std::string& StoreFile() const { return m_strStoreFile; }

    // Writes the settings unconditionally (outside any page), committed at once.
    void Seed(const StoredSettings& settings, const char* pszPath = kSectionPath);
    // The stored number or text; nullopt when it cannot be read.
    std::optional<uint32_t> Number(const char* pszItem, const char* pszPath = kSectionPath);
    std::optional<std::string> Text(const char* pszItem);

    // Console event 6, a frame with the view created from the class it hands out, the frame's
    // initial update, then the message loop until nothing is left. False when any step failed.
    bool Open();
    // Destroys the frame and with it the page.
    void Close();
    bool IsOpen() const { return m_pFrame != nullptr; }

    HWND Frame() const;
    HWND View() const { return m_hView; }
    HWND Control(int nId) const { return ::GetDlgItem(m_hView, nId); }

    // ---- The message loop, as the console's (the class library's pre-translation first) ----
    void Pump();
    // Pumps until pred holds or the time is up; answers pred's last value.
    bool PumpUntil(const std::function<bool()>& pred,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

    // ---- Input, injected as a user gives it, then pumped ----
    void Click(int x, int y);
    void ClickControl(int nId);
    void Key(UINT vk);
    void Type(const char* pszUtf8);

    // ---- Reading the page ----
    std::string WindowText(HWND hWnd) const;
    std::string ControlText(int nId) const { return WindowText(Control(nId)); }
    bool Enabled(int nId) const { return ::IsWindowEnabled(Control(nId)) != FALSE; }
    bool Visible(int nId) const { return ::IsWindowVisible(Control(nId)) != FALSE; }
    bool Checked(int nId) const;
    // The root items of a tree, in order.
    std::vector<HTREEITEM> TreeItems(int nTreeId) const;
    std::vector<std::string> TreeTexts(int nTreeId) const;
    std::string ItemText(int nTreeId, HTREEITEM hItem) const;
    // The state image index of an item (1 unchecked, 2 checked).
    int StateImage(int nTreeId, HTREEITEM hItem) const;
    // The screen point of an item's state image or of its label.
    POINT StateIconPoint(int nTreeId, HTREEITEM hItem) const;
    POINT LabelPoint(int nTreeId, HTREEITEM hItem) const;
    HTREEITEM Selected(int nTreeId) const;
    bool HasDefaultLook(int nId) const;

    // ---- Message boxes ----
    // From now on every message box the page shows is recorded and answered with a click on
    // button nButtonId (IDOK, IDYES, IDNO, IDCANCEL).
    void AnswerBoxesWith(int nButtonId) { m_nAnswer = nButtonId; }
    const std::vector<SeenBox>& Boxes() const { return m_boxes; }
    void ClearBoxes() { m_boxes.clear(); }

private:
    static void CALLBACK OnBoxTimer(HWND, UINT, UINT_PTR, DWORD);

    CWinApp m_app;
    TestConsole m_console;
    std::string m_strStoreFile;
    std::unique_ptr<CQxCompMan> m_pStore;
    CFrameWnd* m_pFrame = nullptr; // deletes itself with its window
    HWND m_hView = nullptr;
    UINT_PTR m_nBoxTimer = 0;
    int m_nAnswer = IDOK;
    std::vector<SeenBox> m_boxes;
};

} // namespace qx::test
