// A page's full load and save through the settings-form framework (a section of three numbers,
// one text and a rights item) against the same store calls made directly, in alternating rounds
// of one run; prints the ratio of the medians (goal at most 1.15).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <afxctl.h>
#include <afxwin.h>

#include <ModuleGlobals.h>
#include <QXViewForm.h>

namespace {

const char* const kSection = "Bench";
const char* const kPath = "Local:\\Bench";
const char* const kNumbers[3] = {"Enabled", "Message Type", "Detailed"};

// The console's answers the framework needs: a local console and a context handle.
int Handler(DWORD, WORD wCode, UINT_PTR p1, UINT_PTR p2) {
    // The connection mode is written through p2 and the context handle through p1, so the two
    // requests can't share a case. The answer is 1 for a request handled here and 0 for any other
    // code, which writes nothing.
    switch (wCode) {
    case HOSTREQ_GET_CONNECTION_MODE:
        *reinterpret_cast<DWORD*>(p2) = QXCONN_LOCAL;
        return 1;
    // The handle is the fixed number 7. Nothing is allocated for it, so releasing it only has to
    // zero the caller's variable.
    case HOSTREQ_GET_CONTEXT:
        *reinterpret_cast<DWORD*>(p1) = 7;
        return 1;
    case HOSTREQ_RELEASE_CONTEXT:
        *reinterpret_cast<DWORD*>(p1) = 0;
        return 1;
    case HOSTREQ_SET_MODIFIED:
        return 1;
    default:
        return 0;
    }
}

class CBenchPage : public CWnd, public CQXViewForm {
public:
    // The order matters: the page's window has to exist before the combo box can be created as its
    // child, and the combo box is filled before the form gets its address.
    CBenchPage() {
        CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr);
        m_cmbRights.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 80), this, 1);
        // The order of the entries is what the rounds rely on: FormRound selects by index, 0 or 1,
        // and DirectRound writes the same choice as bits of the rights item.
        for (const char* psz : {"Readable/editable", "Only readable", "Not readable"})
            m_cmbRights.AddString(psz);
        m_pRightsCombo = &m_cmbRights;
        Configure(COMPID_CENTRAL_ALERT, 0, WM_USER + 101, 6, 21, 4, nullptr, nullptr, &g_compMan,
                  nullptr);
        DWORDBINDING items[3];
        // Binding i ties one store item to two members of the page, the value as stored and the
        // value as edited, so the page must stay at its address while the form uses them.
        for (int i = 0; i < 3; ++i)
            items[i] = {kNumbers[i], TRUE,    &m_dwStored[i], &m_dwValue[i], nullptr,
                        nullptr,     nullptr, nullptr,        nullptr};
        STRINGBINDING text{"Address",   TRUE,    &m_strStored, 0,
                           &m_strValue, nullptr, nullptr,      nullptr};
        // Value-initialised, so the fields not assigned below are zero or null.
        SECTIONBINDING section{};
        section.strName = kSection;
        section.pItems = items;
        section.nItems = 3;
        section.pTexts = &text;
        section.nTexts = 1;
        section.strRightsName = "#rights";
        section.pdwRights = &m_dwRights;
        AddSection(section);
    }
    // The window goes in this destructor's body, while the combo box member and both bases are
    // still alive.
    ~CBenchPage() override { DestroyWindow(); }
    void Apply() override { SaveData(); }
    // FormRound sets the edited values directly in the members, so there is nothing to exchange
    // with controls and the answer is just success.
    BOOL UpdateData(BOOL) override { return TRUE; }
    // The CWnd:: qualifier is needed: without it the call would find this override again and
    // recurse without end.
    void ScreenToClient(LPRECT lpRect) override { CWnd::ScreenToClient(lpRect); }
    CWnd* GetWnd() override { return this; }

    CComboBox m_cmbRights;
    // m_dwStored and m_dwValue are kept apart so that a round can write the edited side and then
    // look at the stored side for the result.
    DWORD m_dwStored[3] = {};
    DWORD m_dwValue[3] = {};
    CString m_strStored, m_strValue;
    DWORD m_dwRights = 0;
};

// The framework's round: a load, then a save, which ends in a reload. The values change every
// round, so that every save commits.
bool FormRound(CBenchPage& page, DWORD dwRound) {
    page.LoadData();
    // Round 1000 gives 1000, 1001 and 1002. DirectRound derives its three numbers in the same way,
    // so both sides save the same kind of data.
    for (int i = 0; i < 3; ++i)
        page.m_dwValue[i] = dwRound + static_cast<DWORD>(i);
    page.m_strValue.Format("user%u@example.com; admin@example.com", dwRound);
    // The main loop passes even rounds here and odd ones to DirectRound, so this selects entry 0
    // each time while DirectRound sets bit 4; the rights choice thus differs between neighbouring
    // rounds.
    page.m_cmbRights.SetCurSel(static_cast<int>(dwRound % 2));
    page.SaveData();
    // Nothing in this function writes m_dwStored, so a match with dwRound has to come from the
    // form's own save and reload. The first number stands for the whole section.
    return page.m_dwStored[0] == dwRound && !page.m_bReadError;
}

// The direct store calls of one load.
struct DirectValues {
    DWORD adwNumbers[3] = {};
    std::string strText;
    DWORD dwRights = 0;
};

bool DirectLoad(DirectValues& values) {
    // A result of 0 is success. In the steps below the call stands to the left of bOk, so it runs
    // even after an earlier failure and a failed round still does the full work.
    bool bOk = g_compMan.LockComponent(kPath, COMP_LOCK_READ, 0xFFFFFFFF) == 0;
    for (int i = 0; i < 3; ++i) {
        // Set anew for each item, because the call gets its address and may change it.
        uint32_t cb = 4;
        bOk = g_compMan.ReadItem(kPath, kNumbers[i], COMP_TYPE_NUMBER, &values.adwNumbers[i], &cb,
                                 nullptr, 0) == 0 &&
              bOk;
    }
    // The first read passes no buffer and only fetches the size; the second fetches the text. The
    // vector is zero-filled and one byte longer than that size, so a size of 0 still leaves one
    // zero byte, which reads as the empty text.
    uint32_t cbText = 0;
    bOk = g_compMan.ReadItem(kPath, "Address", COMP_TYPE_TEXT, nullptr, &cbText, nullptr, 0) == 0 &&
          bOk;
    std::vector<char> text(cbText + 1);
    cbText += 1;
    bOk = g_compMan.ReadItem(kPath, "Address", COMP_TYPE_TEXT, text.data(), &cbText, nullptr, 0) ==
              0 &&
          bOk;
    // The assignment stops at the first zero byte, so the padding stays out of strText and size()
    // + 1 in DirectRound counts exactly one terminator.
    values.strText = text.data();
    uint32_t cb = 4;
    bOk = g_compMan.ReadItem(kPath, "#rights", COMP_TYPE_NUMBER, &values.dwRights, &cb, nullptr,
                             0) == 0 &&
          bOk;
    g_compMan.UnlockComponent(kPath);
    return bOk;
}

// The same calls made directly: load, save, reload.
bool DirectRound(DWORD dwRound) {
    // The loaded values are kept because each update below passes the old value along with the new
    // one.
    DirectValues old;
    bool bOk = DirectLoad(old);
    // DirectLoad has released its lock, so the component is locked again here and stays locked
    // over all five updates.
    bOk = g_compMan.LockComponent(kPath, COMP_LOCK_READ, 0xFFFFFFFF) == 0 && bOk;
    for (int i = 0; i < 3; ++i) {
        const DWORD dwNew = dwRound + static_cast<DWORD>(i);
        bOk = g_compMan.ChkUpdateItem(kPath, kNumbers[i], COMP_TYPE_NUMBER, &dwNew, 4,
                                      &old.adwNumbers[i], 4) == 0 &&
              bOk;
    }
    // Must use the same format as FormRound, so that both sides save texts of equal length. With a
    // ten-digit round the text takes 45 characters and a terminator, well within 128.
    char szText[128];
    std::snprintf(szText, sizeof szText, "user%u@example.com; admin@example.com", dwRound);
    bOk =
        g_compMan.ChkUpdateItem(kPath, "Address", COMP_TYPE_TEXT, szText,
                                static_cast<uint32_t>(std::strlen(szText) + 1), old.strText.c_str(),
                                static_cast<uint32_t>(old.strText.size() + 1)) == 0 &&
        bOk;
    // Clears the bits 2 and 4 and keeps the rest: from a stored 0x100 an odd round makes 0x104 and
    // an even round 0x100.
    const DWORD dwRights = (old.dwRights & ~6u) | (dwRound % 2 ? 4u : 0u);
    bOk = g_compMan.ChkUpdateItem(kPath, "#rights", COMP_TYPE_NUMBER, &dwRights, 4, &old.dwRights,
                                  4) == 0 &&
          bOk;
    bOk = g_compMan.UnlockComponent(kPath) == 0 && bOk;
    // A fresh structure, so the comparison can't succeed on values left from the first load.
    // DirectLoad comes first in the condition, so the reload is part of the timed work even when a
    // save failed.
    DirectValues now;
    return DirectLoad(now) && now.adwNumbers[0] == dwRound && bOk;
}

// Works on a copy, so the caller's order is kept. For an even count it takes the upper of the two
// middle values: of 400 rounds, index 200 in sorted order.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int nRounds = argc > 1 ? std::atoi(argv[1]) : 400;
    std::string strDir = (std::filesystem::temp_directory_path() / "qxviewform-bench-XXXXXX");
    // mkdtemp replaces the X characters in place, so from here on strDir names the directory
    // really created.
    if (!mkdtemp(strDir.data()))
        return 1;
    // Set before the first store call of main, so that store, registry and mutex files land in the
    // temporary directory.
    setenv("QX_STORE", (strDir + "/store.db").c_str(), 1);
    setenv("QX_REGISTRY", (strDir + "/registry.reg").c_str(), 1);
    setenv("QX_MUTEX_DIR", (strDir + "/mutex").c_str(), 1);
    g_pfnIfHandler = &Handler;

    // Items that exist before the first round, as a page's section does.
    for (int i = 0; i < 3; ++i) {
        // These first writes have no earlier value to pass, hence the null pointer and size 0.
        const DWORD dw = 0;
        g_compMan.ChkUpdateItem(kPath, kNumbers[i], COMP_TYPE_NUMBER, &dw, 4, nullptr, 0);
    }
    g_compMan.ChkUpdateItem(kPath, "Address", COMP_TYPE_TEXT, "", 1, nullptr, 0);
    // 0x100 has neither of the two bits that DirectRound changes, so it also shows up unchanged in
    // every value that DirectRound derives from it.
    const DWORD dwRights = 0x100;
    g_compMan.ChkUpdateItem(kPath, "#rights", COMP_TYPE_NUMBER, &dwRights, 4, nullptr, 0);

    int nFailures = 0;
    std::vector<double> form, direct;
    {
        // The inner scope destroys the page and its window before the directory is removed.
        CBenchPage page;
        using Clock = std::chrono::steady_clock;
        for (int i = 0; i < nRounds; ++i) {
            // The first pass gives 1000 to the form and 1001 to the direct calls, the next one
            // 1002 and 1003, so no round finds its own numbers already stored.
            const DWORD dwRound = 1000 + 2 * static_cast<DWORD>(i);
            auto t0 = Clock::now();
            nFailures += FormRound(page, dwRound) ? 0 : 1;
            // One time point ends the form's round and starts the direct one, so slow phases of
            // the machine fall on both sides alike.
            auto t1 = Clock::now();
            nFailures += DirectRound(dwRound + 1) ? 0 : 1;
            auto t2 = Clock::now();
            form.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            direct.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        }
    }
    std::filesystem::remove_all(strDir);

    const double dForm = Median(form), dDirect = Median(direct);
    std::printf("load + save of 3 numbers, 1 text and a rights item, medians of %d alternating "
                "rounds:\n",
                nRounds);
    std::printf("  CQXViewForm::LoadData + SaveData (with its reload) %10.1f us\n", dForm);
    std::printf("  the same store calls made directly                 %10.1f us\n", dDirect);
    std::printf("ratio %.3f (goal at most 1.15)%s\n", dForm / dDirect,
                nFailures ? ", but some rounds failed" : "");
    // Only failed rounds change the exit code; a ratio above the goal is printed but still ends
    // with 0.
    return nFailures ? 1 : 0;
}
