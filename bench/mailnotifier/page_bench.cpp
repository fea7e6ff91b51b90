// The Central alert page on the SQLite store, against the same store calls made directly, in
// alternating rounds of one run; prints the ratios of the medians.
//   open:  console event 6 to the end of the first load (frame, view and its controls, captions,
//          the console's message types, the bindings and the load), goal at most 2; and
//          against its floor, the same store calls with one frame window and dialog 8073 made
//          from the component's resources by a dialog procedure that does nothing, goal at
//          most 1.3;
//   apply: a click on Apply to the end of the reload that ends the save, goal at most 1.3.
#include <PageHost.h>

#include <resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The direct calls use a section of their own, so that the page never meets their writes.
const char* const kDirectPath = "Local:\\MailNotifierDirect";
const char* const kNumbers[] = {"Enabled", "Message Type", "Detailed"};

int32_t IgnoreChange(const char*, const char*, uint32_t, uint32_t, uint32_t, void*) {
    return 0;
}

struct Values {
    uint32_t adwNumbers[3] = {};
    std::string strAddress;
    uint32_t dwRights = 0;
};

// The store calls of one load of the page: its section read under a lock, its notification
// registered.
bool DirectLoad(CQxCompMan& store, Values& values, NFHANDLE*& hNotify) {
    bool bOk = store.LockComponent(kDirectPath, COMP_LOCK_READ, 0xFFFFFFFF) == 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t cb = 4;
        bOk = store.ReadItem(kDirectPath, kNumbers[i], COMP_TYPE_NUMBER, &values.adwNumbers[i],
                             &cb) == 0 &&
              bOk;
    }
    uint32_t cbText = 0;
    bOk = store.ReadItem(kDirectPath, "Address", COMP_TYPE_TEXT, nullptr, &cbText) == 0 && bOk;
    std::vector<char> text(cbText + 1);
    cbText += 1;
    bOk = store.ReadItem(kDirectPath, "Address", COMP_TYPE_TEXT, text.data(), &cbText) == 0 && bOk;
    values.strAddress = text.data();
    uint32_t cb = 4;
    bOk =
        store.ReadItem(kDirectPath, "#rights", COMP_TYPE_NUMBER, &values.dwRights, &cb) == 0 && bOk;
    store.UnlockComponent(kDirectPath);
    if (hNotify)
        store.DeRegisterNotification(hNotify);
    hNotify = store.RegisterNotification(kDirectPath, nullptr, 0x100100, &IgnoreChange, nullptr);
    return bOk && hNotify != nullptr;
}

// The store calls of one Apply: every bound item written against its loaded value under a lock,
// then the reload.
bool DirectApply(CQxCompMan& store, Values& values, NFHANDLE*& hNotify) {
    bool bOk = store.LockComponent(kDirectPath, COMP_LOCK_READ, 0xFFFFFFFF) == 0;
    uint32_t adwNew[3] = {values.adwNumbers[0], values.adwNumbers[1], values.adwNumbers[2] ^ 1};
    for (int i = 0; i < 3; ++i)
        bOk = store.ChkUpdateItem(kDirectPath, kNumbers[i], COMP_TYPE_NUMBER, &adwNew[i], 4,
                                  &values.adwNumbers[i], 4) == 0 &&
              bOk;
    const uint32_t cbAddress = static_cast<uint32_t>(values.strAddress.size() + 1);
    bOk = store.ChkUpdateItem(kDirectPath, "Address", COMP_TYPE_TEXT, values.strAddress.c_str(),
                              cbAddress, values.strAddress.c_str(), cbAddress) == 0 &&
          bOk;
    bOk = store.ChkUpdateItem(kDirectPath, "#rights", COMP_TYPE_NUMBER, &values.dwRights, 4,
                              &values.dwRights, 4) == 0 &&
          bOk;
    bOk = store.UnlockComponent(kDirectPath) == 0 && bOk;
    return DirectLoad(store, values, hNotify) && bOk;
}

// Opens the page as the console does, without showing it (showing is painting, not loading).
CFrameWnd* OpenPage(qx::test::PageHost& host) {
    UINT_PTR uClass = 0;
    host.Console().Event(QXEV_GET_VIEW_CLASS, 0, &uClass);
    CCreateContext context;
    context.m_pNewViewClass = reinterpret_cast<CRuntimeClass*>(uClass);
    auto* pFrame = new CFrameWnd;
    if (!pFrame->Create(nullptr, "Central alert", WS_OVERLAPPEDWINDOW, CRect(0, 0, 620, 380),
                        nullptr, nullptr, 0, &context))
        return nullptr;
    pFrame->InitialUpdateFrame(nullptr, FALSE);
    return pFrame;
}

INT_PTR CALLBACK DoNothing(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// The floor of an open: one frame window and dialog 8073 made from the component's resources
// with a dialog procedure that does nothing, besides the store calls of the load.
bool FloorOpen(HMODULE hComponent, CQxCompMan& store, Values& values, NFHANDLE*& hNotify) {
    HWND hFrame = ::CreateWindowExA(0, "QxBenchFrame", "Central alert", WS_OVERLAPPEDWINDOW, 0, 0,
                                    620, 380, nullptr, nullptr, nullptr, nullptr);
    HWND hDialog = hFrame ? ::CreateDialogParamA(hComponent, MAKEINTRESOURCEA(IDD_MAILNOTIFIER),
                                                 hFrame, DoNothing, 0)
                          : nullptr;
    const bool bLoaded = DirectLoad(store, values, hNotify);
    if (hFrame)
        ::DestroyWindow(hFrame);
    return hDialog != nullptr && bLoaded;
}

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Report(const char* pszWhat, double dPage, double dDirect, double dGoal) {
    std::printf("%-6s page %9.1f us   direct store calls %9.1f us   ratio %.3f (goal at most "
                "%.1f)\n",
                pszWhat, dPage, dDirect, dPage / dDirect, dGoal);
}

void ReportFloor(double dPage, double dFloor, double dGoal) {
    std::printf("%-6s page %9.1f us   floor (store calls, dialog, frame) %9.1f us   ratio %.3f "
                "(goal at most %.1f)\n",
                "open", dPage, dFloor, dPage / dFloor, dGoal);
}

} // namespace

int main(int argc, char** argv) {
    // mailnotifier_bench [ROUNDS [open|apply]]: the second argument runs one part alone.
    const int nRounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string strOnly = argc > 2 ? argv[2] : "";
    qx::test::PageHost host;
    const qx::test::StoredSettings settings{1, 0x1FF, 0, "ops@example.com; admin@example.com"};
    host.Seed(settings);
    host.Seed(settings, kDirectPath);
    CQxCompMan& store = host.Store();
    NFHANDLE* hNotify = nullptr;
    Values values;
    int nFailures = 0;

    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.lpszClassName = "QxBenchFrame";
    ::RegisterClassA(&wc);
    const HMODULE hComponent = host.Console().Module();

    std::vector<double> openPage, openDirect, openFloor;
    for (int i = 0; strOnly != "apply" && i < nRounds; ++i) {
        auto t0 = Clock::now();
        CFrameWnd* pFrame = OpenPage(host);
        auto t1 = Clock::now();
        nFailures += DirectLoad(store, values, hNotify) ? 0 : 1;
        auto t2 = Clock::now();
        nFailures += FloorOpen(hComponent, store, values, hNotify) ? 0 : 1;
        auto t3 = Clock::now();
        openPage.push_back(Micros(t1 - t0));
        openDirect.push_back(Micros(t2 - t1));
        openFloor.push_back(Micros(t3 - t2));
        nFailures += pFrame ? 0 : 1;
        if (pFrame)
            pFrame->DestroyWindow();
        host.Pump();
        AfxDeleteTempMaps();
    }

    std::vector<double> applyPage, applyDirect;
    CFrameWnd* pFrame = OpenPage(host);
    HWND hView = pFrame ? ::GetDlgItem(pFrame->m_hWnd, AFX_IDW_PANE_FIRST) : nullptr;
    HWND hDetailed = ::GetDlgItem(hView, IDC_DETAILED);
    for (int i = 0; strOnly != "open" && hView && i < nRounds; ++i) {
        // A change to apply: the details box flips every round.
        ::SendMessageA(hDetailed, BM_SETCHECK, i % 2 ? BST_UNCHECKED : BST_CHECKED, 0);
        auto t0 = Clock::now();
        ::SendMessageA(hView, WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(hView, IDC_APPLY)));
        auto t1 = Clock::now();
        nFailures += DirectApply(store, values, hNotify) ? 0 : 1;
        auto t2 = Clock::now();
        applyPage.push_back(Micros(t1 - t0));
        applyDirect.push_back(Micros(t2 - t1));
        nFailures += host.Number("Detailed") == static_cast<uint32_t>(i % 2 ? 0 : 1) ? 0 : 1;
        host.Pump();
    }
    if (pFrame)
        pFrame->DestroyWindow();
    if (hNotify)
        store.DeRegisterNotificationSync(hNotify);

    std::printf("Central alert page on the SQLite store, medians of %d alternating rounds:\n",
                nRounds);
    if (!openPage.empty()) {
        Report("open", Median(openPage), Median(openDirect), 2.0);
        ReportFloor(Median(openPage), Median(openFloor), 1.3);
    }
    if (!applyPage.empty())
        Report("apply", Median(applyPage), Median(applyDirect), 1.3);
    if (nFailures)
        std::printf("%d rounds failed\n", nFailures);
    return nFailures || !hView ? 1 : 0;
}
